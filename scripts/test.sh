#!/usr/bin/env bash
# Checks the sources' layout, builds the project twice (normal, then with AddressSanitizer and
# UndefinedBehaviorSanitizer), warnings as errors, runs every test in both builds and clang-tidy
# over the normal one, then builds the fuzz targets and runs each for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/check-format.sh
scripts/check-commits.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENROLA_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# About 7 minutes of processor time: three and a half on two cores.
scripts/tidy.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFENROLA_SANITIZE=ON -DFENROLA_WERROR=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
# The fuzz targets keep building and run a few seconds each on their seed corpora.
scripts/fuzz.sh 3
echo "All tests passed in both builds."
