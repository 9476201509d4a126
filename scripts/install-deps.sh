#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with, when any is missing.
set -euo pipefail
packages=(
  cmake g++ ninja-build ccache pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  qt6-l10n-tools # lrelease compiles the Italian captions Qt's own catalogue lacks
  libjpeg-dev
  libcups2-dev # a finished print document goes to the printer through CUPS
  fonts-liberation2 fontconfig
  fonts-dejavu-core # Arabic and emoji glyphs: tests draw characters the Liberation faces lack from it
  libgtest-dev libgmock-dev libbenchmark-dev
  emf2svg zxing-cpp-tools xvfb xauth
  poppler-utils # pdftotext reads printed sheets back from the PDF files the tests print
  clang libclang-rt-dev # the fuzz targets' build (NB_FUZZ): libFuzzer and the sanitizers
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
