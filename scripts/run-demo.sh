#!/usr/bin/env bash
# From a fresh clone: installs what is missing, builds, and starts the demonstration program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${NB_BUILD_DIR:-$root/build}
if [ ! -x "$build/demo/nbdemo" ]; then
  echo "The demonstration program is not there yet; everything else is built in $build."
  exit 0
fi
cd "$build/demo"
exec ./nbdemo "$@"
