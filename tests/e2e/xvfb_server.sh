# shellcheck shell=sh
# Sourced by the real-window tests: the cleanup at exit and a private X
# server. The sourcing script sets viewer_pid when it starts the viewer.

xvfb_pid=
viewer_pid=
# shellcheck disable=SC2317  # called by the trap
finish() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

# start_xvfb NAME FIRST SIZE: an X server of SIZE (WxHxD) on the first
# display number from FIRST on that nobody uses, as its lock file tells;
# DISPLAY names it once it answers.
# -noreset: an X server resets whenever its last client leaves, and a client
# that connects meanwhile is dropped (XOpenDisplay fails: the viewer says no
# display could be opened and ends). Here the last client leaves all the
# time, as every xdotool call is a client of its own, and one looks for the
# window while the viewer is connecting; a loaded machine widens the gap.
start_xvfb() {
  display=
  number=$2
  while [ "$number" -lt $(($2 + 50)) ]; do
    if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ]; then
      display=:$number
      break
    fi
    number=$((number + 1))
  done
  [ -n "$display" ] || { echo "$1: no free display number" >&2; exit 1; }
  Xvfb "$display" -screen 0 "$3" -nolisten tcp -noreset > xvfb.log 2>&1 &
  xvfb_pid=$!
  DISPLAY=$display
  export DISPLAY
  tries=0
  until xdotool getmouselocation > /dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -gt 50 ] && { echo "$1: the X server did not start" >&2; exit 1; }
    sleep 0.1
  done
}

# find_window NAME TENTHS ERRORS: the viewer's visible window into $window,
# looked for every tenth of a second, at most TENTHS times; without one the
# test fails with the viewer's error output (the file ERRORS).
find_window() {
  window=
  tries=0
  while [ -z "$window" ]; do
    window=$(xdotool search --onlyvisible --name ' - Pupaloo$' 2> /dev/null | head -n 1)
    [ -n "$window" ] && return 0
    tries=$((tries + 1))
    if [ "$tries" -gt "$2" ]; then
      echo "$1: no window appeared" >&2
      cat "$3" >&2
      exit 1
    fi
    sleep 0.1
  done
}

# wait_for_end TENTHS: waits at most TENTHS tenths of a second for the viewer
# to end; false if it has not. When it has, its exit status is in $status.
wait_for_end() {
  tries=0
  while kill -0 "$viewer_pid" 2> /dev/null; do
    tries=$((tries + 1))
    [ "$tries" -gt "$1" ] && return 1
    sleep 0.1
  done
  wait "$viewer_pid"
  # shellcheck disable=SC2034  # read by the sourcing script
  status=$?
  viewer_pid=
  return 0
}
