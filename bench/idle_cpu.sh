#!/bin/sh
# How much processor an idle viewer uses: runs the demo set under a virtual
# X server for a while without any input and reports its CPU time as a
# share of one core.
#
#   bench/idle_cpu.sh [BINARY] [SECONDS]
set -e
binary=${1:-build/pupalo}
seconds=${2:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
command -v Xvfb >/dev/null || { echo "idle_cpu: Xvfb is not installed" >&2; exit 77; }

display=:$(( $$ % 200 + 300 ))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $viewer $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display SDL_AUDIODRIVER=dummy "$binary" "${SET:-$here/demo}" >/dev/null 2>&1 &
viewer=$!
sleep 2   # let it load and lay the set out
ticks=$(getconf CLK_TCK)
before=$(awk '{print $14 + $15}' /proc/$viewer/stat)
sleep "$seconds"
after=$(awk '{print $14 + $15}' /proc/$viewer/stat)
awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" \
  'BEGIN { printf "idle viewer: %.2f%% of one core over %d s\n", (a - b) * 100 / t / s, s }'
