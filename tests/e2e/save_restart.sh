#!/bin/sh
# Saving and starting again: a copy of the demo set is opened, the dress is
# dragged onto the doll and "Save  " is chosen in the main menu; a second
# run on the same copy must show the dress where it was saved, and the
# previous CNF must be kept under the .bak name.
#
#   save_restart.sh BINARY SOURCE_DIR OUT_DIR

if [ $# -ne 3 ]; then
  echo "usage: $0 BINARY SOURCE_DIR OUT_DIR" >&2
  exit 2
fi
binary=$1
source_dir=$(cd "$2" && pwd) || exit 2
out_dir=$3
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

run() {
  (cd "$out_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PUPALO_SCRIPT=$out_dir/$1 \
    "$binary" -f "$out_dir/set" > "$out_dir/$1.stdout" 2> "$out_dir/$1.stderr") ||
    fail "$1 ended with status $?"
}

run save.script
cmp -s "$source_dir/demo/demo.cnf" "$out_dir/set/demo.bak" ||
  fail "demo.bak does not hold the previous demo.cnf"
cmp -s "$source_dir/demo/demo.cnf" "$out_dir/set/demo.cnf" &&
  fail "demo.cnf was not written"
ls "$out_dir/set" | grep -q '#' && fail "a temporary file was left in the set"
run restart.script
cmp -s "$out_dir/saved.png" "$out_dir/restarted.png" ||
  fail "the restarted set differs from the saved one ($out_dir/saved.png, $out_dir/restarted.png)"

[ "$failed" -eq 0 ] && echo "save_restart: passed"
exit "$failed"
