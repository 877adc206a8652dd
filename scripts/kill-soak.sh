#!/usr/bin/env bash
# Kills the tool (SIGKILL) at random moments while it writes its settings and snapshot at close,
# COUNT times (default 200), and checks that each file is always the previous one or the new one,
# whole. Runs the built tool against the simulated unit on the offscreen platform:
#   scripts/kill-soak.sh [COUNT] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-200}
build=${2:-build}
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
sim_pid=""
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT

mkfifo "$work/sim.out"
"$build/fenrola04-sim" >"$work/sim.out" 2>/dev/null &
sim_pid=$!
read -r device <"$work/sim.out"
export FENROLA04_COM1="$device"

# The previous files: German, another port and an advance above the reference angle, so that the
# tool's own close writes different ones.
prev="$work/previous"
mkdir -p "$prev"
printf '[FORM_HLAV]\nLanguage=2\nComPort=1\n' >"$prev/Fenrola04.ini"
printf 'COM1=%s\n' "$device" >"$prev/ports.ini"
awk 'BEGIN { for (i = 0; i < 600; i++) print (i == 111 ? 250 : i % 200) }' >"$prev/_Fenrola04.ini"

run_tool() {  # config dir, then seconds before SIGTERM, then seconds from SIGTERM to SIGKILL
    FENROLA04_CONFIG_DIR="$1" FENROLA04_DATA_DIR="$1" "$build/fenrola04" ENGLISH >/dev/null 2>&1 &
    local pid=$!
    sleep "$2"
    kill -TERM "$pid" 2>/dev/null || true
    if [ -n "${3:-}" ]; then
        sleep "$3"
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

# The new files: what a close that is not interrupted writes.
new="$work/new"
cp -r "$prev" "$new"
run_tool "$new" 1.0
for f in Fenrola04.ini _Fenrola04.ini; do
    if cmp -s "$prev/$f" "$new/$f"; then echo "the tool's close did not change $f" >&2; exit 1; fi
done

previous=0 written=0 broken=0 strays=0 strays_kept=0
for i in $(seq 1 "$count"); do
    dir="$work/run"
    rm -rf "$dir"
    cp -r "$prev" "$dir"
    # SIGKILL from 0 to 40 ms after SIGTERM: before, during and after the writes.
    run_tool "$dir" 0.6 "0.0$(printf '%02d' $((RANDOM % 40)))"
    for f in Fenrola04.ini _Fenrola04.ini; do
        if cmp -s "$dir/$f" "$prev/$f"; then
            previous=$((previous + 1))
        elif cmp -s "$dir/$f" "$new/$f"; then
            written=$((written + 1))
        else
            broken=$((broken + 1))
            echo "run $i: $f is neither the previous nor the new file" >&2
        fi
    done
    extra=$( (ls -A "$dir" | grep -vxE 'Fenrola04\.ini|_Fenrola04\.ini|ports\.ini|logs' || true) | wc -l)
    strays=$((strays + extra))
    if [ "$extra" -gt 0 ]; then
        # The next start removes them.
        run_tool "$dir" 0.6
        left=$( (ls -A "$dir" | grep -vxE 'Fenrola04\.ini|_Fenrola04\.ini|ports\.ini|logs' || true) | wc -l)
        strays_kept=$((strays_kept + left))
    fi
done
echo "$count kills: files previous $previous, new $written, neither $broken; stray files left" \
     "$strays, still there after the next start $strays_kept"
[ "$broken" -eq 0 ] && [ "$strays_kept" -eq 0 ]
