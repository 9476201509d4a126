#!/usr/bin/env bash
# From a fresh clone: installs what is missing, builds, and runs every test. Non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
build=${NB_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
# The fuzz targets once more, built with clang and libFuzzer under the sanitizers, each run once
# over its seeds and the damaged inputs (no open-ended fuzzing here; see README).
if [ "${NB_SKIP_FUZZ_CHECK:-0}" != 1 ]; then
  "$root/scripts/fuzz-check.sh"
fi
