#!/bin/sh
# One golden end-to-end case: replays CASE_DIR/run.script through the real
# program with SDL's dummy drivers and compares what it produced with what
# the case directory expects.
#
#   run_case.sh BINARY CASE_DIR OUT_DIR SOURCE_DIR
#
# The case directory holds
#   run.script        the input script (its snap commands name the pictures)
#   args              optional: the command-line arguments, one a line; an
#                     argument naming a file or directory under SOURCE_DIR
#                     (such as "demo") is passed as that path, and @OUT@ in
#                     one stands for the output directory
#   copy              optional: files or directories of SOURCE_DIR, one a
#                     line, copied into the output directory before the run
#                     (a set the run may change, such as by saving)
#   asks              optional, empty: the case is about the question asked
#                     before unsaved work is left; without it the harness
#                     passes /nq first, so that quitting never asks
#   check             optional: a shell script run in the output directory
#                     after the run (SOURCE_DIR as $1); the case fails when
#                     it fails
#   env               optional: NAME=VALUE lines exported for the run; in a
#                     value, @CASE@ stands for the case directory and @OUT@
#                     for the output directory
#   expected-stdout   optional: the standard output, compared exactly once
#                     the output directory has been written as @OUT@ and
#                     SOURCE_DIR as @SOURCE@ (in that order, as the output
#                     directory may lie inside the source tree)
#   expected-stderr   optional: the error stream, compared in the same way
#   expected-status   optional: the exit status (0 when absent)
#   *.png             every picture the run must produce in OUT_DIR, with the
#                     same name; compared byte for byte (the snapshot writer
#                     is deterministic, so equal pixels and palette give equal
#                     files)
# A picture the run produced that the case does not expect yet is reported
# with its path, for review and copying into the case directory.

if [ $# -ne 4 ]; then
  echo "usage: $0 BINARY CASE_DIR OUT_DIR SOURCE_DIR" >&2
  exit 2
fi
binary=$1
case $binary in /*) ;; */*) binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary") ;; esac
case_dir=$(cd "$2" && pwd) || exit 2
out_dir=$3
source_dir=$(cd "$4" && pwd) || exit 2
case_name=$(basename "$case_dir")

rm -rf "$out_dir"
mkdir -p "$out_dir" || exit 2
out_dir=$(cd "$out_dir" && pwd) || exit 2

# Paths go into sed expressions delimited by "|": as a pattern, every
# character that a basic regular expression treats specially is escaped; as
# a replacement, "&", "|" and the backslash.
sed_pattern() {
  printf '%s\n' "$1" | sed 's/[].[*^$|\\]/\\&/g'
}
sed_replacement() {
  printf '%s\n' "$1" | sed 's/[&|\\]/\\&/g'
}

if [ -f "$case_dir/copy" ]; then
  while IFS= read -r item || [ -n "$item" ]; do
    [ -z "$item" ] && continue
    cp -R "$source_dir/$item" "$out_dir/" || exit 2
  done < "$case_dir/copy"
fi

# The arguments become the positional parameters, so that one with spaces
# stays one argument.
set --
[ -f "$case_dir/asks" ] || set -- /nq
if [ -f "$case_dir/args" ]; then
  while IFS= read -r argument || [ -n "$argument" ]; do
    [ -z "$argument" ] && continue
    case $argument in
      *@OUT@*) argument=$(printf '%s\n' "$argument" | sed "s|@OUT@|$(sed_replacement "$out_dir")|g") ;;
      /*|-*) ;;
      *) [ -e "$source_dir/$argument" ] && argument=$source_dir/$argument ;;
    esac
    set -- "$@" "$argument"
  done < "$case_dir/args"
fi

# The environment of the case is exported in a subshell only. The messages
# are the Japanese ones unless the case says otherwise.
(
cd "$out_dir" || exit 2
LANG=ja_JP.UTF-8
export LANG
unset LC_ALL LC_MESSAGES
if [ -f "$case_dir/env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      ''|'#'*) continue ;;
      *=*) ;;
      *) echo "e2e.$case_name: bad env line: $line" >&2; exit 2 ;;
    esac
    name=${line%%=*}
    value=$(printf '%s\n' "${line#*=}" |
      sed "s|@CASE@|$(sed_replacement "$case_dir")|g; s|@OUT@|$(sed_replacement "$out_dir")|g")
    export "$name=$value" || exit 2
  done < "$case_dir/env"
fi
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PUPALO_SCRIPT=$case_dir/run.script \
  "$binary" "$@" > "$out_dir/stdout" 2> "$out_dir/stderr"
)
status=$?

failed=0
fail() {
  echo "e2e.$case_name: $*" >&2
  failed=1
}

expected_status=0
if [ -f "$case_dir/expected-status" ]; then
  expected_status=$(tr -d ' \t\r\n' < "$case_dir/expected-status")
fi
if [ "$status" != "$expected_status" ]; then
  fail "exit status $status, expected $expected_status"
  echo "--- standard error:" >&2
  cat "$out_dir/stderr" >&2
fi

for stream in stdout stderr; do
  [ -f "$case_dir/expected-$stream" ] || continue
  sed "s|$(sed_pattern "$out_dir")|@OUT@|g; s|$(sed_pattern "$source_dir")|@SOURCE@|g" \
    "$out_dir/$stream" > "$out_dir/$stream.cmp"
  if ! cmp -s "$case_dir/expected-$stream" "$out_dir/$stream.cmp"; then
    fail "$stream differs from $case_dir/expected-$stream:"
    diff "$case_dir/expected-$stream" "$out_dir/$stream.cmp" >&2
  fi
done

if [ -f "$case_dir/check" ] && ! (cd "$out_dir" && sh "$case_dir/check" "$source_dir") \
    > "$out_dir/check.log" 2>&1; then
  fail "check failed:"
  cat "$out_dir/check.log" >&2
fi

for expected in "$case_dir"/*.png; do
  [ -f "$expected" ] || continue
  name=$(basename "$expected")
  if [ ! -f "$out_dir/$name" ]; then
    fail "$name was not produced"
  elif ! cmp -s "$expected" "$out_dir/$name"; then
    fail "$out_dir/$name differs from $expected"
  fi
done

for produced in "$out_dir"/*.png; do
  [ -f "$produced" ] || continue
  name=$(basename "$produced")
  if [ ! -f "$case_dir/$name" ]; then
    fail "no expected picture for $produced; review it and copy it to $case_dir/$name"
  fi
done

if [ "$failed" -eq 0 ]; then
  echo "e2e.$case_name: passed"
fi
exit "$failed"
