#!/bin/sh
# Runs the tool under a real window manager (openbox on Xvfb) at a screen size and prints where
# its frame and client lie on the screen; with a third argument, saves a screenshot there.
# Usage: scripts/wm-fit.sh 1024x600 [BUILD_DIR] [SHOT.png]
set -eu
size=${1:-1024x600}
build=${2:-build}
shot=${3:-}
for tool in Xvfb openbox xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "skip: $tool missing"; exit 77; }
done
display=:$((90 + $$ % 9))
work=$(mktemp -d)
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
stop() {
    [ -n "${tool_pid:-}" ] && kill "$tool_pid" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work" 2>/dev/null || true
}
trap stop EXIT
export DISPLAY=$display
sleep 1
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
mkdir -p "$work/config" "$work/data"
[ -n "${FENROLA_WM_INI:-}" ] && cp "$FENROLA_WM_INI" "$work/config/Fenrola04.ini"
FENROLA04_CONFIG_DIR=$work/config FENROLA04_DATA_DIR=$work/data QT_QPA_PLATFORM=xcb \
    "$build/fenrola04" >"$work/out.log" 2>&1 &
tool_pid=$!
window=
for _ in $(seq 1 40); do
    window=$(xdotool search --onlyvisible --name 'Fenrola 04' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.25
done
[ -n "$window" ] || { echo "no window"; cat "$work/out.log"; exit 1; }
sleep 2
echo "screen $size"
xwininfo -id "$window" | grep -E 'Absolute|Width|Height'
xwininfo -id "$window" -frame | grep -E 'Absolute|Width|Height' | sed 's/^/frame /'
xprop -id "$window" _NET_FRAME_EXTENTS
[ -n "$shot" ] && import -window root "$shot"
exit 0

