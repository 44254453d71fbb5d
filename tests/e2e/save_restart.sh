#!/bin/sh
# Saving and starting again: a copy of the demo set is opened, the dress is
# dragged onto the doll and "Save  " is chosen in the main menu; a second
# run on the same copy must show the dress where it was saved, and the
# previous CNF must be kept under the .bak name.
#
# With "archive" the copy is opened from a ZIP archive instead: Save writes
# demo.cnf into the current directory, and the second run, started as the
# README says (pupalo ./demo.cnf set.zip), must show the saved dressing.
# With "true-colour" both runs show the set on the true-colour screen
# (option TC), where the pictures are RGB.
#
#   save_restart.sh BINARY SOURCE_DIR OUT_DIR [archive | true-colour]

if [ $# -ne 3 ] && [ $# -ne 4 ]; then
  echo "usage: $0 BINARY SOURCE_DIR OUT_DIR [archive]" >&2
  exit 2
fi
binary=$1
source_dir=$(cd "$2" && pwd) || exit 2
out_dir=$3
mode=${4:-directory}
depth=
[ "$mode" = true-colour ] && depth=-tc
if [ "$mode" = archive ] && ! command -v 7z > /dev/null 2>&1; then
  echo "save_restart: 7z is not installed; skipped"
  exit 77
fi
rm -rf "$out_dir"
mkdir -p "$out_dir/set" || exit 2
out_dir=$(cd "$out_dir" && pwd) || exit 2
cp "$source_dir"/demo/* "$out_dir/set/" || exit 2

cat > "$out_dir/save.script" <<'SCRIPT'
wait 300
move 100 260
press left
wait 20
move 320 270
wait 20
release left
wait 20
move 417 8
wait 20
press left
wait 40
release left
wait 40
move 400 28
wait 40
press left
wait 40
release left
wait 40
move 600 450
wait 40
snap saved.png
quit
SCRIPT

cat > "$out_dir/restart.script" <<'SCRIPT'
wait 300
move 600 450
wait 40
snap restarted.png
quit
SCRIPT

failed=0
fail() {
  echo "save_restart: $*" >&2
  failed=1
}

# run SCRIPT ARGUMENT...: the program in OUT_DIR, FKiSS off.
run() {
  script=$1
  shift
  (cd "$out_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PUPALO_SCRIPT=$out_dir/$script \
    TMP=$out_dir/tmp "$binary" -f $depth "$@" > "$out_dir/$script.stdout" 2> "$out_dir/$script.stderr") ||
    fail "$script ended with status $?"
}
mkdir -p "$out_dir/tmp" || exit 2

if [ "$mode" = archive ]; then
  7z a -tzip "$out_dir/set.zip" "$out_dir"/set/* > "$out_dir/7z.log" 2>&1 || {
    echo "save_restart: 7z could not make the archive:" >&2
    cat "$out_dir/7z.log" >&2
    exit 1
  }
  run save.script set.zip
  [ -f "$out_dir/demo.cnf" ] || fail "Save did not write demo.cnf into the current directory"
  cmp -s "$source_dir/demo/demo.cnf" "$out_dir/demo.cnf" && fail "demo.cnf was not written"
  run restart.script ./demo.cnf set.zip
  cmp -s "$out_dir/saved.png" "$out_dir/restarted.png" ||
    fail "./demo.cnf set.zip differs from the saved set ($out_dir/saved.png, $out_dir/restarted.png)"
  [ "$failed" -eq 0 ] && echo "save_restart (archive): passed"
  exit "$failed"
fi

run save.script "$out_dir/set"
cmp -s "$source_dir/demo/demo.cnf" "$out_dir/set/demo.bak" ||
  fail "demo.bak does not hold the previous demo.cnf"
cmp -s "$source_dir/demo/demo.cnf" "$out_dir/set/demo.cnf" &&
  fail "demo.cnf was not written"
ls "$out_dir/set" | grep -q '#' && fail "a temporary file was left in the set"
run restart.script "$out_dir/set"
cmp -s "$out_dir/saved.png" "$out_dir/restarted.png" ||
  fail "the restarted set differs from the saved one ($out_dir/saved.png, $out_dir/restarted.png)"

[ "$failed" -eq 0 ] && echo "save_restart${depth:+ (true colour)}: passed"
exit "$failed"
