#!/bin/sh
# Started without a terminal (its error stream a file, as from a file
# manager), the viewer that must stop shows why in a desktop message box
# too: here a CNF that is not there. The box is found by its title (with
# xwininfo: xdotool does not read a title of type UTF8_STRING), closed with
# Return, and the viewer then ends with status 1.
#
#   xvfb_message.sh BINARY OUT_DIR
#
# Skipped with status 77 without Xvfb, xdotool or xwininfo.

if [ $# -ne 2 ]; then
  echo "usage: $0 BINARY OUT_DIR" >&2
  exit 2
fi
binary=$1
out_dir=$2
case $binary in /*) ;; *) binary=$(pwd)/$binary ;; esac

for tool in Xvfb xdotool xwininfo; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "xvfb_message: $tool is not installed; skipped"
    exit 77
  fi
done

rm -rf "$out_dir"
mkdir -p "$out_dir" || exit 2
here=$(cd "$(dirname "$0")" && pwd)
cd "$out_dir" || exit 2

# shellcheck source=tests/e2e/xvfb_server.sh
. "$here/xvfb_server.sh"
start_xvfb xvfb_message 170 1024x768x24

LANG=C SDL_AUDIODRIVER=dummy "$binary" "$out_dir/missing.cnf" > stdout 2> stderr < /dev/null &
viewer_pid=$!

box=
tries=0
while [ -z "$box" ]; do
  box=$(xwininfo -root -tree 2> /dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Pupaloo".*/\1/p' | head -n 1)
  tries=$((tries + 1))
  if [ -z "$box" ] && [ "$tries" -gt 100 ]; then
    echo "xvfb_message: no message box appeared" >&2
    cat stderr >&2
    exit 1
  fi
  [ -z "$box" ] && sleep 0.1
done
sleep 0.5
xdotool windowfocus "$box"
xdotool key Return
if ! wait_for_end 50; then
  echo "xvfb_message: the viewer did not end after the box was closed" >&2
  exit 1
fi
if [ "$status" -ne 1 ]; then
  echo "xvfb_message: the viewer ended with status $status, not 1" >&2
  cat stderr >&2
  exit 1
fi
echo "xvfb_message: passed"
