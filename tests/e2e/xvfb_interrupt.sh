#!/bin/sh
# Ctrl-C closes an idle viewer as the window's close button does. On a set
# without FKiSS nothing is ever due, so the viewer sleeps without a bound:
# only the interrupt itself can wake it, and a viewer that has not ended
# long after the signal never would.
#
#   xvfb_interrupt.sh BINARY SET_CNF OUT_DIR
#
# Skipped with status 77 without Xvfb or xdotool, or without an env that
# can give the viewer the default action of SIGINT (a shell starts its
# background jobs with it ignored).

if [ $# -ne 3 ]; then
  echo "usage: $0 BINARY SET_CNF OUT_DIR" >&2
  exit 2
fi
binary=$1
set_path=$2
out_dir=$3
case $binary in /*) ;; *) binary=$(pwd)/$binary ;; esac
case $set_path in /*) ;; *) set_path=$(pwd)/$set_path ;; esac

for tool in Xvfb xdotool; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "xvfb_interrupt: $tool is not installed; skipped"
    exit 77
  fi
done
if ! env --default-signal=INT true > /dev/null 2>&1; then
  echo "xvfb_interrupt: env cannot reset SIGINT; skipped"
  exit 77
fi

rm -rf "$out_dir"
mkdir -p "$out_dir" || exit 2
here=$(cd "$(dirname "$0")" && pwd)
cd "$out_dir" || exit 2

# shellcheck source=tests/e2e/xvfb_server.sh
. "$here/xvfb_server.sh"
start_xvfb xvfb_interrupt 220 1024x768x24

LANG=C SDL_AUDIODRIVER=dummy env --default-signal=INT "$binary" /nq "$set_path" \
  > stdout 2> stderr < /dev/null &
viewer_pid=$!

find_window xvfb_interrupt 200 stderr
# Past the set's first look and the window's first presents, into the sleep
# without a bound.
sleep 2

kill -INT "$viewer_pid"
if ! wait_for_end 200; then
  echo "xvfb_interrupt: the idle viewer did not end within 20 s of Ctrl-C" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "xvfb_interrupt: the viewer ended with status $status, not 0" >&2
  cat stderr >&2
  exit 1
fi
echo "xvfb_interrupt: passed"
