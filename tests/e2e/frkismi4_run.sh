#!/bin/sh
# A real FKiSS set from the shared doll sets, run for 30 seconds of virtual
# time: its alarms must fire, no action list may be broken, and the program
# must end normally.
#
#   frkismi4_run.sh BINARY KISS_SETS_DIR OUT_DIR
#
# Exit 77 (skipped) when the doll sets or 7z are not there. The archive is
# unpacked into OUT_DIR/set, never into the source tree.
#
# What the set does, from its CNF: its BEGIN list starts timer 0 at 1000 ms,
# and alarms 0 to 3 map and unmap the winking eyes; pressing the right arrow
# (object #26, fixed with 100, so every press is a tug) starts timer 12,
# whose alarm moves the name plate (#23) one pixel to the right every
# 100 ms until the button is released. Object #2 (the slip, "#2.5") is fixed
# with 5 and has no actions of its own; it is tugged twice. Catching #13
# prints a DEBUG line, and the END list prints "See you again!\n".

if [ $# -ne 3 ]; then
  echo "usage: $0 BINARY KISS_SETS_DIR OUT_DIR" >&2
  exit 2
fi
binary=$1
archive=$2/frkismi4.lzh
out_dir=$3

if [ ! -f "$archive" ]; then
  echo "frkismi4_run: $archive is not there (configure with -DPUPALO_KISS_SETS=<folder of the sets' archives>); skipped"
  exit 77
fi
if ! command -v 7z > /dev/null 2>&1; then
  echo "frkismi4_run: 7z is not installed; skipped"
  exit 77
fi

rm -rf "$out_dir"
mkdir -p "$out_dir/set" "$out_dir/run" || exit 2
out_dir=$(cd "$out_dir" && pwd) || exit 2
if ! 7z e -y -o"$out_dir/set" "$archive" > "$out_dir/7z.log" 2>&1; then
  echo "frkismi4_run: 7z could not unpack $archive:" >&2
  cat "$out_dir/7z.log" >&2
  exit 1
fi

# Pointer positions are screen positions: the play area is 640 x 400 on a
# 640 x 480 screen, so scene y = screen y - 40. The pointer rests in the
# bottom-right corner for every snap, where nothing of the set lies, so that
# only the program's own timers can make two snaps differ.
cat > "$out_dir/run.script" <<'SCRIPT'
# t = 1020 ms: timer 0 has just fired and the eye is closing.
wait 1000
move 630 470
wait 20
snap wink-closing.png
# t = 1270 ms: alarm 1 has shut the eye.
wait 250
snap wink-shut.png
wait 500
snap plate-before.png
# Hold the right arrow for a second: alarm 12 moves the name plate.
move 580 373
wait 20
press left
wait 1000
release left
wait 20
move 630 470
wait 20
snap plate-after.png
# Tug the slip twice; it snaps back each time.
move 585 260
wait 20
press left
wait 20
move 586 260
wait 20
release left
wait 20
press left
wait 20
move 587 261
wait 20
release left
wait 20
move 630 470
wait 20
snap slip-tugged.png
# Press the face (the body, fixed with 100) and catch the blouse (#13).
move 130 150
wait 20
press left
wait 200
release left
wait 20
move 430 175
wait 20
press left
wait 20
move 440 180
wait 20
release left
wait 20
# Let the rest of the 30 seconds pass, then end with ESC.
wait 25000
move 630 470
wait 20
snap late.png
key ESC
wait 500
SCRIPT

cd "$out_dir/run" || exit 2
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PUPALO_SCRIPT=$out_dir/run.script \
  "$binary" /nq "$out_dir/set" > "$out_dir/run/stdout" 2> "$out_dir/run/stderr"
status=$?

failed=0
fail() {
  echo "frkismi4_run: $*" >&2
  failed=1
}
differ() {
  [ -f "$1" ] && [ -f "$2" ] && ! cmp -s "$1" "$2"
}

if [ "$status" -ne 0 ]; then
  fail "exit status $status, expected 0"
fi
if grep -q MacroError stdout; then
  fail "an action list was broken (MacroError in $out_dir/run/stdout)"
fi
for picture in wink-closing wink-shut plate-before plate-after slip-tugged late; do
  [ -f "$picture.png" ] || fail "$picture.png was not taken"
done
if ! differ wink-closing.png wink-shut.png; then
  fail "the winking alarms did not change the picture (wink-closing.png, wink-shut.png)"
fi
if ! differ plate-before.png plate-after.png; then
  fail "alarm 12 did not move the name plate while the arrow was held (plate-before.png, plate-after.png)"
fi
if ! grep -q 'See you again!' stdout; then
  fail "the END list's DEBUG line is missing from $out_dir/run/stdout"
fi

if [ "$failed" -ne 0 ]; then
  echo "--- standard output:" >&2
  cat stdout >&2
  echo "--- standard error:" >&2
  cat stderr >&2
  exit 1
fi
echo "frkismi4_run: passed"
exit 0
