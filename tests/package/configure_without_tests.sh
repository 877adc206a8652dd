#!/usr/bin/env bash
# Configuring with the tests off needs no test library: a fresh configure of the sources with
# BUILD_TESTING=OFF, GoogleTest hidden from CMake, must succeed and leave no test behind.
#   configure_without_tests.sh <source dir> <generator> <sanitizer build: ON|OFF>
# Skipped (77) in the sanitizer build: the configure does not depend on the build it runs from.
set -uo pipefail
source_dir=$1
generator=$2
[[ $3 == ON ]] && { echo "SKIPPED: checked in the normal build already"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cmake -S "$source_dir" -B "$work" -G "$generator" -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  echo "FAIL: configuring with BUILD_TESTING=OFF and without GoogleTest failed"
  exit 1
fi
if ctest --test-dir "$work" -N | grep -q 'Test *#'; then
  ctest --test-dir "$work" -N
  echo "FAIL: a build with BUILD_TESTING=OFF still has tests"
  exit 1
fi
echo "configured without tests and without GoogleTest"
