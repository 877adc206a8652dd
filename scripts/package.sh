#!/usr/bin/env bash
# Builds the Debian package of the tool in build-package/ (the tests off, so no test library is
# needed, and with Debian's hardening flags), then names it; install it with
#   sudo apt install ./build-package/fenrola04_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
# Built with Debian's hardening as dpkg-buildflags gives it to a package (fortify, stack protector,
# format checks, relro, bindnow). CMake reads no CPPFLAGS: the preprocessor's flags join the
# compiler's. -Wdate-time is left out: Help > About shows the build's date on purpose (and
# SOURCE_DATE_EPOCH fixes that date where a build must be reproducible).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cxxflags=${cxxflags//-Wdate-time/}
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DFENROLA_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-package -j "$(nproc)"
cpack --config build-package/CPackConfig.cmake -B build-package >/dev/null
ls build-package/fenrola04_*.deb
