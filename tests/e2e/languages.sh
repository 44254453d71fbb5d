#!/bin/sh
# The messages in the user's language: the program is run with LANG=C and
# with LANG=ja_JP.UTF-8, and one message of each kind is checked in each:
# the usage text on standard output, the work-directory error on the error
# stream, and the labels of the information window on the screen (pictures
# in languages/, info-C.png and info-ja.png). LC_ALL and LC_MESSAGES come
# first when set: LC_ALL=C with LANG=ja_JP.UTF-8 is English.
#
#   languages.sh BINARY SOURCE_DIR OUT_DIR

if [ $# -ne 3 ]; then
  echo "usage: $0 BINARY SOURCE_DIR OUT_DIR" >&2
  exit 2
fi
binary=$1
source_dir=$(cd "$2" && pwd) || exit 2
out_dir=$3
case $binary in /*) ;; *) binary=$(pwd)/$binary ;; esac
rm -rf "$out_dir"
mkdir -p "$out_dir" || exit 2
out_dir=$(cd "$out_dir" && pwd) || exit 2
unset LC_ALL LC_MESSAGES

failed=0
fail() {
  echo "languages: $*" >&2
  failed=1
}

# expect FILE TEXT WHAT: FILE holds TEXT.
expect() {
  grep -qF -- "$2" "$1" || { fail "$3: no '$2' in $1:"; cat "$1" >&2; }
}

for lang in C ja_JP.UTF-8; do
  name=${lang%%_*}
  LANG=$lang "$binary" --help > "$out_dir/usage-$name.txt" 2>&1
  LANG=$lang "$binary" "/w$out_dir/missing" "$source_dir/tests/e2e/sets/archives/odd4.zip" \
    > /dev/null 2> "$out_dir/error-$name.txt"
  (cd "$out_dir" && LANG=$lang SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    PUPALO_SCRIPT=$source_dir/tests/e2e/languages/info.script \
    "$binary" /nq "$source_dir/tests/e2e/info_set" > "info-$name.stdout" 2>&1 &&
    mv info.png "info-$name.png") || fail "the scripted run with LANG=$lang failed"
  cmp -s "$out_dir/info-$name.png" "$source_dir/tests/e2e/languages/info-$name.png" ||
    fail "the information window with LANG=$lang ($out_dir/info-$name.png) differs from $source_dir/tests/e2e/languages/info-$name.png"
done
expect "$out_dir/usage-C.txt" " /l	 scrolling needs the left button held" "usage in English"
expect "$out_dir/usage-ja.txt" " /l	 スクロール時に要左ボタン" "usage in Japanese"
expect "$out_dir/error-C.txt" "The temporary directory could not be made." "error in English"
expect "$out_dir/error-ja.txt" "テンポラリディレクトリの作成に失敗しました。" "error in Japanese"

LC_ALL=C LANG=ja_JP.UTF-8 "$binary" --help > "$out_dir/usage-lc-all.txt" 2>&1
expect "$out_dir/usage-lc-all.txt" "scrolling needs the left button held" "LC_ALL before LANG"
LC_MESSAGES=ja_JP.UTF-8 LANG=C "$binary" --help > "$out_dir/usage-lc-messages.txt" 2>&1
expect "$out_dir/usage-lc-messages.txt" "スクロール時に要左ボタン" "LC_MESSAGES before LANG"

[ "$failed" -eq 0 ] && echo "languages: passed"
exit "$failed"
