#!/usr/bin/env bash
# Builds the Debian package of the tool in build-package/ (the tests off, so no test library is
# needed), then names it; install it with
#   sudo apt install ./build-package/fenrola04_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DFENROLA_BENCHMARKS=OFF >/dev/null
cmake --build build-package -j "$(nproc)"
cpack --config build-package/CPackConfig.cmake -B build-package >/dev/null
ls build-package/fenrola04_*.deb
