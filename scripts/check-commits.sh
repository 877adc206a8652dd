#!/usr/bin/env bash
# Commit subjects stay at most 72 characters (the why goes in the body), so that one-line logs and
# mail subjects show them whole. Older commits are left as they are: the check starts after the
# commit below. Without the repository's history (an exported tree) there is nothing to check.
set -euo pipefail
cd "$(dirname "$0")/.."
readonly since=6b14676
limit=72
git rev-parse --verify -q "$since^{commit}" > /dev/null || exit 0
long=$(git log --format='%h%x09%s' "$since..HEAD" | awk -F '\t' -v n="$limit" 'length($2) > n')
if [[ -n "$long" ]]; then
  echo "Commit subjects longer than $limit characters:" >&2
  echo "$long" >&2
  exit 1
fi
