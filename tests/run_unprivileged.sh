#!/usr/bin/env bash
# Runs the given tests of one test executable as a user without privileges.
#   run_unprivileged.sh <test executable> <gtest filter>
# Root reads and writes any file whatever its mode, so the tests of unreadable files and unwritable
# folders skip under root and prove nothing there. Under root (as in CI) this runs them as nobody,
# with a home and a temporary folder of its own; otherwise it runs them as the calling user.
# Fails when a test fails, is skipped, or the filter matches none, so a renamed test cannot
# silently drop out.
set -uo pipefail
exe=$(realpath "$1")
filter=$2

if [[ $(id -u) -eq 0 ]]; then
  user=nobody
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  chown "$user:" "$scratch"
  chmod 0700 "$scratch"
  # A checkout in a private folder (root's home) is closed to nobody: run a copy of the
  # executable, which needs nothing else from the build tree.
  if ! runuser -u "$user" -- test -x "$exe"; then
    cp "$exe" "$scratch/" && chown "$user:" "$scratch/$(basename "$exe")" || exit 1
    exe=$scratch/$(basename "$exe")
  fi
  output=$(cd "$scratch" && runuser -u "$user" -- env HOME="$scratch" TMPDIR="$scratch" \
    XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=offscreen "$exe" --gtest_filter="$filter" 2>&1)
  status=$?
else
  output=$(QT_QPA_PLATFORM=offscreen "$exe" --gtest_filter="$filter" 2>&1)
  status=$?
fi
printf '%s\n' "$output"

if [[ $status -ne 0 ]]; then
  exit "$status"
fi
if grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "a test was skipped although it runs without privileges" >&2
  exit 1
fi
if ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* test' <<<"$output"; then
  echo "no test matches $filter" >&2
  exit 1
fi
