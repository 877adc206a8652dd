#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) and
# runs each on its committed seed corpus for the given seconds (default 60). New inputs go to a
# scratch folder, never into the committed corpus; a crash leaves its input in build-fuzz/findings.
#   scripts/fuzz.sh [seconds per target] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DFENROLA_FUZZ=ON -DBUILD_TESTING=OFF -DFENROLA_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(parameter_file settings_file snapshot test_file ports_file receive ride_log replay analysis
  block_text wideband target_file)
mkdir -p build-fuzz/findings
status=0
for t in "${targets[@]}"; do
  scratch=$(mktemp -d)
  log=build-fuzz/findings/$t.log
  if ASAN_OPTIONS=detect_leaks=1 build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix=build-fuzz/findings/$t- "$scratch" "fuzz/corpus/$t" \
      >"$log" 2>&1; then
    echo "$t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -1)"
  else
    echo "$t: FAILED, see $log"
    tail -20 "$log"
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
