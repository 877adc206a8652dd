#!/usr/bin/env bash
# Builds the tool and starts it. Without a real port named (FENROLA04_COM1..10 or --port DEVICE),
# it starts the simulated unit on a pseudo-terminal and connects the tool's COM 1 to it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target fenrola04 fenrola04-sim

args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --port) export FENROLA04_COM1="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

if ! env | grep -q '^FENROLA04_COM[0-9]*='; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  build/fenrola04-sim --engine-demo >"$fifo" &
  sim=$!
  trap 'kill $sim 2>/dev/null || true; rm -f "$fifo"' EXIT
  read -r device <"$fifo"
  echo "Simulated unit on $device"
  export FENROLA04_COM1="$device"
fi
build/fenrola04 "${args[@]}"
