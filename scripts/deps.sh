#!/usr/bin/env bash
# Installs from Debian's packages whatever a fresh machine lacks to build, test and look at the tool.
#   scripts/deps.sh           everything: building, the tests, the package's test, looking at it
#   scripts/deps.sh package   only what building the Debian package needs (scripts/package.sh)
set -euo pipefail
build=(
  g++ cmake ninja-build pkg-config ccache
  # spreadsheets: ride logs, the history and the maps as .xlsx
  libxlsxwriter-dev
  qt6-base-dev libqt6sql6-sqlite qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev qt6-translations-l10n
  # the fuel maps' surfaces; CMake finds the package only with Qt Qml's files beside it
  qt6-datavisualization-dev qt6-declarative-dev
  # cpack's DEB generator: dpkg-shlibdeps finds the package's dependencies
  dpkg-dev
)
packages=("${build[@]}")
if [ "${1:-}" != package ]; then
  packages+=(
    clang-format clang-tidy clang libclang-rt-14-dev libqt6sql6-psql
    # the server that the tests of the shared history start for themselves
    postgresql
    libgtest-dev libgmock-dev libbenchmark-dev
    # what a screen reader is told: the tests switch Qt's accessibility on through its private API
    qt6-base-private-dev
    # the package's test: its contents, its metadata and lintian's verdict
    lintian file appstream desktop-file-utils shared-mime-info
    fonts-dejavu-core
    xvfb xauth imagemagick poppler-utils
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
