#!/bin/sh
# The window itself under a virtual X server of 1280 x 1024 with no window
# manager, driven by xdotool:
#   - PUPALO_SCALE=3 does not fit: scale 2 is used, with one line saying so,
#     and the window is centred on the desktop;
#   - SHIFT with a keypad digit (NumLock on, so the key types no text)
#     switches the palette group and the next digit still switches the set;
#   - F11 covers the screen with the picture centred, and back;
#   - after 640 x 400 and back to 640 x 480 the window is centred again;
#   - after the window is resized, the next movement of the mouse moves the
#     pointer by that movement at the new scale.
# What the viewer shows is checked by F12 pictures against the pictures of a
# scripted run of the same steps, and by window dumps (xwd_compare).
#
#   xvfb_window.sh BINARY SET_CNF OUT_DIR
#
# SET_CNF must be a set without FKiSS, so that nothing on the screen moves
# by itself. Skipped with status 77 without Xvfb, xdotool or xwd.

if [ $# -ne 3 ]; then
  echo "usage: $0 BINARY SET_CNF OUT_DIR" >&2
  exit 2
fi
binary=$1
set_path=$2
out_dir=$3
case $binary in /*) ;; *) binary=$(pwd)/$binary ;; esac
case $set_path in /*) ;; *) set_path=$(pwd)/$set_path ;; esac
compare=${XWD_COMPARE:-$(dirname "$binary")/xwd_compare}
case $compare in /*) ;; *) compare=$(pwd)/$compare ;; esac

for tool in Xvfb xdotool xwd; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "xvfb_window: $tool is not installed; skipped"
    exit 77
  fi
done
if [ ! -x "$compare" ]; then
  echo "xvfb_window: $compare is not built" >&2
  exit 2
fi

rm -rf "$out_dir"
mkdir -p "$out_dir/expected" "$out_dir/pictures" || exit 2
here=$(cd "$(dirname "$0")" && pwd)
cd "$out_dir" || exit 2
out_dir=$(pwd)

failed=0
fail() {
  echo "xvfb_window: $*" >&2
  failed=1
}

# The pictures the steps must give, from scripted runs without a window.
# run_script NAME LINES...: one scripted run, then its picture NAME.png.
run_script() {
  name=$1
  shift
  printf '%s\n' "wait 100" "$@" "wait 20" "snap $name.png" "quit" > "expected/$name.script"
  (cd expected && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PUPALO_SCRIPT=$name.script \
    "$binary" /nq "$set_path" > "$name.stdout" 2> "$name.stderr") || fail "the scripted run $name failed"
}
run_script keypad "move 300 300" "wait 20" "hold shift" "key 1" "free shift" "key 1"
run_script resized "move 105 105"

# shellcheck source=tests/e2e/xvfb_server.sh
. "$here/xvfb_server.sh"
start_xvfb xvfb_window 120 1280x1024x24

# start_viewer SCALE: the viewer in a window; sets $window.
start_viewer() {
  XDG_PICTURES_DIR=$out_dir/pictures PUPALO_SCALE=$1 SDL_AUDIODRIVER=dummy \
    "$binary" /nq "$set_path" > "stdout-$1" 2> "stderr-$1" &
  viewer_pid=$!
  viewer_out=stdout-$1
  find_window xvfb_window 100 "stderr-$1"
  sleep 1
}

stop_viewer() {
  # The viewer may close its window on the press already; xdotool then
  # reports the window gone as it sends the release. Whether the viewer
  # ended, and how, is checked below.
  xdotool key --window "$window" Escape 2> /dev/null
  tries=0
  while kill -0 "$viewer_pid" 2> /dev/null; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && { fail "the viewer did not end after ESC"; kill "$viewer_pid"; break; }
    sleep 0.1
  done
  # To the window that has the focus xdotool presses the key on the server's
  # keyboard, and that release went nowhere: the key would stay down and
  # repeat into the next viewer.
  xdotool keyup Escape
  wait "$viewer_pid" || fail "the viewer ended with status $?"
  viewer_pid=
}

# geometry NAME: "X,Y WxH" of the window.
geometry() {
  xdotool getwindowgeometry "$window" |
    awk '/Position/ { split($2, p, " "); pos = p[1] } /Geometry/ { size = $2 } END { print pos " " size }'
}

# The window may take a while to get there on a loaded machine (a sanitizer
# build, a busy CI host): look again for up to ten seconds before failing.
expect_geometry() {
  tries=0
  sleep 0.3
  while :; do
    sleep 0.2
    got=$(geometry)
    [ "$got" = "$2" ] && return
    tries=$((tries + 1))
    [ "$tries" -ge 50 ] && break
  done
  fail "$1: the window is at $got, not $2"
}

key() {
  xdotool key --window "$window" "$@"
  sleep 0.4
}

# click X Y at scale 2.
click() {
  xdotool mousemove --window "$window" "$(($1 * 2 + 1))" "$(($2 * 2 + 1))"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.4
}

# snapshots: how many pictures the viewer has written.
snapshots() {
  grep -o 'Snapshot written:' "$viewer_out" | wc -l
}

# picture NAME: F12, kept as NAME.png (so the next F12 takes the first
# name again). The viewer says so once the picture is written, which on a
# loaded machine can be a while after the key.
picture() {
  written=$(snapshots)
  key F12
  tries=0
  while [ "$(snapshots)" -le "$written" ] && [ "$tries" -lt 50 ]; do
    tries=$((tries + 1))
    sleep 0.2
  done
  mv pictures/pupalo/pupalo001.png "$1.png" 2> /dev/null || fail "F12 wrote no picture for $1"
}

# shows NAME PICTURE: true once the window shows PICTURE, looking again for
# up to ten seconds (F12 is answered when it arrives, while the program may
# not yet have drawn what the keys and moves before it asked for, nor the
# window shown it). NAME.xwd and NAME.log keep the last look.
shows() {
  tries=0
  while :; do
    xwd -silent -id "$window" -out "$1.xwd" && "$compare" "$1.xwd" "$2" > "$1.log" 2>&1 && return 0
    tries=$((tries + 1))
    [ "$tries" -ge 50 ] && return 1
    sleep 0.2
  done
}

# pointer: "X Y" of the pointer on the desktop.
pointer() {
  xdotool getmouselocation | sed 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/'
}

start_viewer 3
if ! grep -q "^PUPALO_SCALE=3 does not fit the 1280 x 1024 desktop; scale 2 is used$" stderr-3; then
  fail "no note of the reduced scale: $(cat stderr-3)"
elif [ "$(grep -c PUPALO_SCALE stderr-3)" -ne 1 ]; then
  fail "the reduced scale is told more than once"
fi
expect_geometry "PUPALO_SCALE=3" "0,32 1280x960"

xdotool mousemove --window "$window" 601 601
sleep 0.3
xdotool key Num_Lock
key shift+KP_1
key 1
shows keypad-window expected/keypad.png
picture keypad
cmp -s keypad.png expected/keypad.png || fail "SHIFT+KP_1 then 1 is not palette group 1 of set 1 (keypad.png)"

key F11
expect_geometry "full screen" "0,0 1280x1024"
picture full
shows full full.png || fail "full screen: $(cat full.log)"
key F11
expect_geometry "back from full screen" "0,32 1280x960"

click 377 8
click 360 12
expect_geometry "640 x 400" "0,112 1280x800"
click 377 8
click 360 44
expect_geometry "640 x 480 again" "0,32 1280x960"
stop_viewer

start_viewer 1
expect_geometry "PUPALO_SCALE=1" "320,272 640x480"
xdotool mousemove --window "$window" 100 100
sleep 0.3
before=$(pointer)
xdotool windowsize "$window" 1280 960
# The viewer puts the pointer over its cursor at the new scale; a movement
# from before that would be undone by it.
tries=0
while [ "$(pointer)" = "$before" ] && [ "$tries" -lt 50 ]; do
  tries=$((tries + 1))
  sleep 0.2
done
# 10 points at scale 2 are 5 pixels.
xdotool mousemove_relative -- 10 10
sleep 0.3
# The window now reaches off the desktop, where no dump can show it; F12
# comes after the movement in the server's queue, so its picture holds it.
picture resized
cmp -s resized.png expected/resized.png || fail "after the resize the pointer did not move by 5 pixels (resized.png)"
stop_viewer

[ "$failed" -eq 0 ] && echo "xvfb_window: passed"
exit "$failed"
