#!/bin/sh
# What an idle viewer costs, under a virtual X server: processor time as a
# share of one core and wake-ups a second (voluntary context switches of all
# its threads), for
#   - a set without FKiSS, left alone;
#   - a set with FKiSS timers (the demo doll blinks), left alone;
#   - a set whose one timer hides or shows a cel every 100 ms, left alone;
#   - the set without FKiSS at scale 2 while the pointer moves continuously
#     over it (xdotool, about 100 moves a second).
#
#   bench/idle_cpu.sh [BINARY] [SECONDS]
#
# SET_PLAIN and SET_TIMERS name other sets. Goals: idle without timers at
# most 0.5% of a core and 10 wake-ups a second; with timers, wake-ups only at
# their deadlines: the lines of the timer sets say how many deadlines a
# second their timers have (the demo's eyes shut for 150 ms, then stay open
# 1.8 to 6 s: two deadlines in 4.05 s on average, about 0.49 a second).
# A deadline whose timer draws counts twice: the wake-up, and the wait for
# the X server's answer when the picture is presented (SDL syncs after
# each put).
set -e
binary=${1:-build/pupalo}
seconds=${2:-20}
here=$(cd "$(dirname "$0")/.." && pwd)
plain=${SET_PLAIN:-$here/tests/e2e/sets/pal8/pal8.cnf}
timers=${SET_TIMERS:-$here/demo}
timers_deadlines=0.49
[ -n "$SET_TIMERS" ] && timers_deadlines=unknown
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "idle_cpu: $tool is not installed" >&2; exit 77; }
done

# The ticking set: the block of the scripts' test sets, hidden and shown
# again by alarms re-armed from their own due times, so that its deadlines
# come exactly every 100 ms.
ticker=$(mktemp -d)
cp "$here/tests/e2e/sets/scripts/block.cel" "$here/tests/e2e/sets/scripts/pal.kcf" "$ticker/"
cat > "$ticker/ticker.cnf" << 'EOF'
%pal.kcf
(160,100)
[0
#0 block.cel :0
$0 70,40
;@EventHandler
;@begin() timer(1,100)
;@alarm(1) unmap("block.cel") timer(2,100)
;@alarm(2) map("block.cel") timer(1,100)
EOF

display=:$(($$ % 200 + 300))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
viewer=
mover=
trap 'kill $mover $viewer $xvfb 2> /dev/null || true; rm -rf "$ticker"' EXIT
export DISPLAY=$display
sleep 1
ticks=$(getconf CLK_TCK)

# Processor ticks, voluntary switches of every thread of process $1, and
# those of its main thread alone (the rest are the renderer's and the audio
# output's: under Xvfb the renderer is Mesa's software one, whose worker
# threads all wake for every frame presented).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2> /dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
main_switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status"; }

start() {
  PUPALO_SCALE=$1 SDL_AUDIODRIVER=dummy "$binary" "$2" > /dev/null 2>&1 &
  viewer=$!
  sleep 3   # let it load, lay the set out and settle
}

stop() {
  kill "$viewer" 2> /dev/null || true
  wait "$viewer" 2> /dev/null || true
  viewer=
}

# measure LABEL [DEADLINES]: over $seconds, as one line, with DEADLINES,
# the deadlines a second of the set's timers, after it.
measure() {
  cpu0=$(cpu_ticks "$viewer")
  sw0=$(switches "$viewer")
  main0=$(main_switches "$viewer")
  sleep "$seconds"
  cpu1=$(cpu_ticks "$viewer")
  sw1=$(switches "$viewer")
  main1=$(main_switches "$viewer")
  awk -v l="$1" -v c="$((cpu1 - cpu0))" -v w="$((sw1 - sw0))" -v m="$((main1 - main0))" \
    -v t="$ticks" -v s="$seconds" -v d="${2:-}" 'BEGIN {
      printf "%-30s %6.2f%% of one core %7.1f wake-ups/s (main thread %.1f) over %d s",
             l, c * 100 / t / s, w / s, m / s, s
      if (d != "") printf "; deadlines/s %s", d
      printf "\n" }'
}

start 1 "$plain"
measure "idle, set without FKiSS:"
stop

start 1 "$timers"
measure "idle, set with FKiSS timers:" "$timers_deadlines"
stop

start 1 "$ticker/ticker.cnf"
measure "idle, timer every 100 ms:" 10
stop

start 2 "$plain"
window=$(xdotool search --onlyvisible --name '^Pupaloo$' | head -n 1)
xdotool mousemove --window "$window" 400 400
# One xdotool for all the moves: 40 pixels to the right and back, in steps
# of 4, each after 10 ms.
moves=$((seconds * 100 + 300))
i=0
steps=
while [ "$i" -lt "$moves" ]; do
  if [ $((i / 10 % 2)) -eq 0 ]; then steps="$steps mousemove_relative -- 4 0 sleep 0.01"
  else steps="$steps mousemove_relative -- -4 0 sleep 0.01"; fi
  i=$((i + 1))
done
# shellcheck disable=SC2086  # the words of the chain
xdotool $steps &
mover=$!
sleep 1
measure "pointer moving, scale 2:"
kill "$mover" 2> /dev/null || true
mover=
stop
