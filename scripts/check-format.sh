#!/usr/bin/env bash
# Checks that every source file under src, sim, tests, bench and fuzz is laid out as
# .clang-format says;
# changes nothing. Lists the files that are not and exits non-zero when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing (scripts/deps.sh)" >&2; exit 2; }
offending=()
while IFS= read -r -d '' file; do
  clang-format --style=file --dry-run --Werror "$file" >/dev/null 2>&1 || offending+=("$file")
done < <(find src sim tests bench fuzz -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if [ ${#offending[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (clang-format -i FILE fixes one):"
  printf '  %s\n' "${offending[@]}"
  exit 1
fi
echo "All files formatted."
