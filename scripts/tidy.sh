#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy (and sim/.clang-tidy) over the sources of the tool
# and of the simulated unit, src and sim, as the build's compile database compiles them; prints
# the findings and exits non-zero when there is any. Changes nothing in the sources. Sources whose
# preprocessed text, compile command and checks are those of an earlier clean pass are not checked
# again (scripts/tidy_cache.py; the keys are kept in ~/.cache/fenrola04-tidy, FENROLA_TIDY_CACHE=off
# checks everything).
#   scripts/tidy.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v run-clang-tidy >/dev/null || { echo "clang-tidy is missing (scripts/deps.sh)" >&2; exit 2; }
# Configuring is enough: the database and the layers' include folders come from it, and no source
# includes what the build generates.
[ -f "$build/compile_commands.json" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
escape() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g'; }
root=$(escape "$PWD")
log=$(mktemp)
keys=$(mktemp)
pending=$(mktemp)
trap 'rm -f "$log" "$keys" "$pending"' EXIT
cache=${XDG_CACHE_HOME:-$HOME/.cache}/fenrola04-tidy
patterns=("^$root/(src|sim)/.*\.cpp\$")
if [ "${FENROLA_TIDY_CACHE:-on}" != off ]; then
  python3 scripts/tidy_cache.py pending "$build" "$PWD" "$cache" "$keys" >"$pending"
  mapfile -t todo <"$pending"
  if [ "${#todo[@]}" -eq 0 ]; then
    echo "clang-tidy: every source as in an earlier clean pass, no findings."
    exit 0
  fi
  patterns=()
  for file in "${todo[@]}"; do patterns+=("^$(escape "$file")\$"); done
fi
status=0
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "${patterns[@]}" >"$log" 2>&1 || status=$?
# Sources without findings are not checked again, whatever the others showed; a run that failed
# without naming a finding (clang-tidy itself broke) keeps nothing.
if [ -s "$keys" ] && { [ "$status" -eq 0 ] || grep -q -E '(warning|error): ' "$log"; }; then
  python3 scripts/tidy_cache.py record "$keys" "$cache" "$log"
fi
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
