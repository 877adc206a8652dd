#!/bin/sh
# What recording costs a tick that carries a monitor frame, counted in instructions under
# callgrind: steady where wall time on a shared machine is not. Usage: bench/tick_instructions.sh
# [BUILD_DIR], after building bench_tick there.
set -eu
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for arm in 0 1; do
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/$arm" \
        --toggle-collect='fenrola::TFormHlav::Tick()' \
        "$build/bench/bench_tick" --benchmark_filter="TickDecodingMonitorFrame/$arm/300/" \
        >/dev/null 2>"$out/$arm.log"
done
ticks=3000  # the benchmark's fixed rounds
awk -v ticks=$ticks '/^totals:/ { ir[n++] = $2 }
    END {
        printf "recording off: %d instructions a tick\n", ir[0] / ticks
        printf "recording on:  %d instructions a tick (%+.1f %%)\n", ir[1] / ticks,
               (ir[1] - ir[0]) * 100 / ir[0]
    }' "$out/0" "$out/1"
