#!/bin/sh
# The real window under a virtual X server: xdotool drags an object of a set
# with the mouse and back again, F12 writes the screen before and after,
# ESC closes the viewer through its normal closing sequence (/nq: without
# asking about the dragged object).
#
#   xvfb_drag.sh BINARY SET OUT_DIR [FROM_X FROM_Y TO_X TO_Y]
#
# SET is what the viewer is started with (a set directory, a CNF or an
# archive). FROM and TO are screen positions (the window is shown at scale
# 1, so they are window positions too); FROM must lie on a movable object.
# The defaults carry the blouse of the bundled demo set onto the doll.
# After the drag, xwd takes a screenshot of the window itself, and
# xwd_compare (beside BINARY, or named by XWD_COMPARE) checks that the
# window shows exactly the picture F12 wrote.
# The drag there goes in absolute steps, as a tablet, a remote desktop or a
# virtual machine's pointer moves, and the drag back in relative steps, as a
# hand moves a mouse; both must follow the pointer exactly, so the picture
# after the drag back is the one before the first drag.
# Passes when the viewer ends with status 0, the picture after the drag
# differs from the one before, the window shows the picture after it, and
# the drag back restores the picture before.
# Then, for each change XVFB_CHECKS names (palette group, pop-up, screen
# mode by default; also scroll), the window must show what F12 writes.
# Without Xvfb, xdotool or xwd the test is skipped with status 77.

if [ $# -ne 3 ] && [ $# -ne 7 ]; then
  echo "usage: $0 BINARY SET OUT_DIR [FROM_X FROM_Y TO_X TO_Y]" >&2
  exit 2
fi
binary=$1
set_path=$2
out_dir=$3
from_x=${4:-100}
from_y=${5:-120}
to_x=${6:-320}
to_y=${7:-190}

# The viewer runs inside OUT_DIR and F12 writes its pictures into
# OUT_DIR/pictures/pupalo, the pictures folder it is given: paths given
# relative to where we started must not lose their meaning.
case $binary in /*) ;; *) binary=$(pwd)/$binary ;; esac
case $set_path in /*) ;; *) set_path=$(pwd)/$set_path ;; esac
compare=${XWD_COMPARE:-$(dirname "$binary")/xwd_compare}
case $compare in /*) ;; *) compare=$(pwd)/$compare ;; esac

for tool in Xvfb xdotool xwd; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "xvfb_drag: $tool is not installed; skipped"
    exit 77
  fi
done

if [ ! -x "$compare" ]; then
  echo "xvfb_drag: $compare is not built" >&2
  exit 2
fi

rm -rf "$out_dir"
mkdir -p "$out_dir" || exit 2
here=$(cd "$(dirname "$0")" && pwd)
cd "$out_dir" || exit 2
out_dir=$(pwd)

# shellcheck source=tests/e2e/xvfb_server.sh
. "$here/xvfb_server.sh"
start_xvfb xvfb_drag 70 1024x768x24

mkdir -p pictures || exit 2
XDG_PICTURES_DIR=$out_dir/pictures PUPALO_SCALE=1 SDL_AUDIODRIVER=dummy \
  "$binary" /nq "$set_path" > stdout 2> stderr &
viewer_pid=$!

find_window xvfb_drag 100 stderr
sleep 1
title_before=$(xdotool getwindowname "$window" 2> /dev/null)

press_key() {
  xdotool key --window "$window" "$1"
  sleep 0.5
}

shots=$out_dir/pictures/pupalo
pictures=0
take_picture() {
  press_key F12
  pictures=$((pictures + 1))
  picture=$(printf '%s/pupalo%03d.png' "$shots" "$pictures")
}

# drag absolute|relative FROM_X FROM_Y TO_X TO_Y: eight steps with the left
# button held.
drag() {
  xdotool mousedown 1
  sleep 0.3
  steps=8
  step=1
  x=$2
  y=$3
  while [ "$step" -le "$steps" ]; do
    next_x=$(($2 + ($4 - $2) * step / steps))
    next_y=$(($3 + ($5 - $3) * step / steps))
    if [ "$1" = absolute ]; then
      xdotool mousemove --window "$window" "$next_x" "$next_y"
    else
      xdotool mousemove_relative -- "$((next_x - x))" "$((next_y - y))"
    fi
    x=$next_x
    y=$next_y
    sleep 0.1
    step=$((step + 1))
  done
  xdotool mouseup 1
  sleep 0.5
}

xdotool mousemove --window "$window" "$from_x" "$from_y"
sleep 0.3
take_picture
# For a moment the title names the picture.
title_after_f12=$(xdotool getwindowname "$window" 2> /dev/null)
drag absolute "$from_x" "$from_y" "$to_x" "$to_y"
# The set is named in the title, with the mark of unsaved work after the
# drag, once the note of the first F12 has gone.
tries=0
while :; do
  title_after_drag=$(xdotool getwindowname "$window" 2> /dev/null)
  case $title_after_drag in Snapshot*) ;; *) break ;; esac
  tries=$((tries + 1))
  [ "$tries" -gt 40 ] && break
  sleep 0.1
done
take_picture

# The window against the picture F12 just wrote. The cursor is no
# obstacle: the viewer draws its own into the screen memory, so the
# picture holds it too, and xwd leaves out the X pointer. The doll blinks,
# though, and a blink that falls between F12 and xwd makes them differ
# rightly: then both are taken again, a few times at most.
shown=
after=$picture
attempt=1
while :; do
  if xwd -silent -id "$window" -out window.xwd &&
    "$compare" window.xwd "$picture" > compare.log 2>&1; then
    shown=$picture
    break
  fi
  [ "$attempt" -ge 4 ] && break
  attempt=$((attempt + 1))
  take_picture
done
# A comparison that cannot tell two screens apart would pass anything.
before_matches=0
if [ -n "$shown" ] && "$compare" window.xwd "$shots/pupalo001.png" > compare-before.log 2>&1; then
  before_matches=1
fi

# Back again with the mouse: the picture before the first drag, unless a
# blink comes between.
drag relative "$to_x" "$to_y" "$from_x" "$from_y"
restored=
attempt=1
while [ "$attempt" -le 4 ]; do
  take_picture
  if cmp -s "$picture" "$shots/pupalo001.png"; then
    restored=$picture
    break
  fi
  attempt=$((attempt + 1))
done
# The window has to follow every kind of change, not only a drag, or a
# stale rectangle would hide in it: after each change of XVFB_CHECKS the
# window is compared with the picture F12 writes (again a few times, for
# the blinks).
stale=
window_follows() {
  attempt=1
  while [ "$attempt" -le 4 ]; do
    take_picture
    if xwd -silent -id "$window" -out window.xwd &&
      "$compare" window.xwd "$picture" > "compare-$1.log" 2>&1; then
      return
    fi
    attempt=$((attempt + 1))
  done
  stale="$stale $1"
}
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}
for check in ${XVFB_CHECKS-palette popup mode}; do
  case $check in
    palette)  # palette group 1
      xdotool keydown shift key 1 keyup shift
      sleep 0.5 ;;
    popup)    # the main menu from the panel's cross, closed with Cancel
      click 417 8
      click 400 60 ;;
    mode)     # the screen-mode menu: 640 x 400
      click 377 8
      click 360 32
      sleep 0.5 ;;
    scroll)   # the pointer against the right edge scrolls the view
      xdotool mousemove --window "$window" 639 300
      sleep 0.3
      xdotool mousemove --window "$window" 320 300
      sleep 0.3 ;;
  esac
  window_follows "$check"
done
press_key Escape

if ! wait_for_end 100; then
  echo "xvfb_drag: the viewer did not end after ESC" >&2
  exit 1
fi

failed=0
if [ "$status" -ne 0 ]; then
  echo "xvfb_drag: the viewer ended with status $status" >&2
  cat stderr >&2
  failed=1
fi
if [ ! -f "$shots/pupalo001.png" ] || [ ! -f "$after" ]; then
  echo "xvfb_drag: F12 did not write both pictures in $shots" >&2
  failed=1
elif [ -e pupalo001.png ]; then
  echo "xvfb_drag: F12 wrote into the current directory $out_dir" >&2
  failed=1
elif cmp -s "$shots/pupalo001.png" "$after"; then
  echo "xvfb_drag: the drag changed nothing on the screen ($shots/pupalo001.png)" >&2
  failed=1
elif ! grep -qF "Snapshot written: $shots/pupalo001.png" stdout; then
  echo "xvfb_drag: the name of the first picture was not printed ($out_dir/stdout)" >&2
  failed=1
fi
case $title_before in
  *" - Pupaloo") ;;
  *) echo "xvfb_drag: the title did not name the set: '$title_before'" >&2
     failed=1 ;;
esac
case $title_after_drag in
  "*$title_before") ;;
  *) echo "xvfb_drag: the title after the drag is '$title_after_drag', not '*$title_before'" >&2
     failed=1 ;;
esac
case $title_after_f12 in
  *"$shots/pupalo001.png"*) ;;
  *) echo "xvfb_drag: the title did not name the picture after F12: '$title_after_f12'" >&2
     failed=1 ;;
esac
if [ -z "$shown" ]; then
  echo "xvfb_drag: the window does not show the picture F12 wrote ($out_dir/window.xwd):" >&2
  cat compare.log >&2
  failed=1
elif [ "$before_matches" -eq 1 ]; then
  echo "xvfb_drag: the window matches the picture before the drag as well; the comparison sees nothing" >&2
  failed=1
fi
if [ -z "$restored" ]; then
  echo "xvfb_drag: the drag back did not restore the picture before ($shots/pupalo001.png, $picture)" >&2
  failed=1
fi
if [ -n "$stale" ]; then
  echo "xvfb_drag: the window did not show the picture F12 wrote after:$stale ($out_dir/compare-*.log)" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "xvfb_drag: passed"
exit "$failed"
