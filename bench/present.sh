#!/bin/sh
# Runs the present benchmark under a virtual X server of its own.
#   bench/present.sh [BUILD_DIR]
build=${1:-build}
[ $# -gt 0 ] && shift
command -v Xvfb > /dev/null || { echo "present: Xvfb is not installed; skipped"; exit 0; }
[ -x "$build/present_bench" ] || { echo "present: $build/present_bench is not built" >&2; exit 1; }
display=:$(($$ % 200 + 520))
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true' EXIT
sleep 1
DISPLAY=$display SDL_AUDIODRIVER=dummy "$build/present_bench" "$@"
