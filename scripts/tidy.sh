#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy (and sim/.clang-tidy) over the sources of the tool
# and of the simulated unit, src and sim, as the build's compile database compiles them; prints
# the findings and exits non-zero when there is any. Changes nothing.
#   scripts/tidy.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v run-clang-tidy >/dev/null || { echo "clang-tidy is missing (scripts/deps.sh)" >&2; exit 2; }
# Configuring is enough: the database and the layers' include folders come from it, and no source
# includes what the build generates.
[ -f "$build/compile_commands.json" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
root=$(printf '%s' "$PWD" | sed 's/[][\.*^$+?(){}|]/\\&/g')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "^$root/(src|sim)/.*\.cpp\$" >"$log" 2>&1 || status=$?
files=$(grep -c -E '^clang-tidy(-[0-9]+)? ' "$log" || true)
# Only the findings: run-clang-tidy also names each file it starts and counts warnings in headers
# that are not ours.
grep -v -E '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings? generated\.$)' "$log" || true
if [ "$files" -eq 0 ]; then
  echo "clang-tidy found no sources of src or sim in $build/compile_commands.json" >&2
  exit 2
fi
if [ "$status" -ne 0 ]; then
  echo "clang-tidy: findings above, or it could not run (checked $files files; see .clang-tidy)" >&2
  exit 1
fi
echo "clang-tidy: $files files, no findings."
