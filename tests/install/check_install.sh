#!/bin/sh
# Installs the build into a fresh prefix and checks what a desktop needs of
# it: the program runs from there, the desktop entry passes
# desktop-file-validate and claims CNF and LZH files but not every text or
# ZIP file, the CNF type is told by content (real CNFs are, my.cnf and
# openssl.cnf are not), the icon is there in every size, and the manual
# page renders without a warning and names every option of the program.
#
#   check_install.sh CMAKE BUILD_DIR SOURCE_DIR OUT_DIR [SET_FOLDER ...]
#
# The LZH archives of each SET_FOLDER that exists are unpacked with 7z and
# every CNF in them must be recognised.

if [ $# -lt 4 ]; then
  echo "usage: $0 CMAKE BUILD_DIR SOURCE_DIR OUT_DIR [SET_FOLDER ...]" >&2
  exit 2
fi
cmake=$1
build=$2
source=$3
out=$4
shift 4

rm -rf "$out"
mkdir -p "$out" || exit 2
out=$(cd "$out" && pwd)
prefix=$out/prefix
failed=0
fail() {
  echo "install: $*" >&2
  failed=1
}

# update-mime-database notes a prefix the desktop does not search.
if ! XDG_DATA_DIRS=$prefix/share:/usr/share \
  "$cmake" --install "$build" --prefix "$prefix" > "$out/install.log" 2> "$out/install.err"; then
  fail "cmake --install failed ($out/install.log)"
fi
if [ -s "$out/install.err" ]; then
  fail "the install wrote to its error stream:"
  cat "$out/install.err" >&2
fi

desktop=$prefix/share/applications/pupalo.desktop
page=$prefix/share/man/man1/pupalo.1
for file in bin/pupalo share/applications/pupalo.desktop share/mime/packages/pupalo.xml \
  share/icons/hicolor/scalable/apps/pupalo.svg share/man/man1/pupalo.1; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done

# ------------------------------------------------------------ the program
if ! "$prefix/bin/pupalo" /? > "$out/usage.txt" 2>&1 || ! grep -q "Usage:" "$out/usage.txt"; then
  fail "the installed program does not print its usage ($out/usage.txt)"
fi

# --------------------------------------------------------------- the icon
for size in 48 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/pupalo.png
  if [ ! -f "$png" ]; then
    fail "the ${size}x${size} icon is not installed"
    continue
  fi
  # The width and height of the IHDR chunk, after the 8-byte signature.
  got=$(od -An -tu1 -j16 -N8 "$png" |
    awk '{ printf "%dx%d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$(head -c 4 "$png" | tail -c 3)" = PNG ] || fail "$png is no PNG"
  [ "$got" = "${size}x${size}" ] || fail "$png is $got, not ${size}x${size}"
done

# ------------------------------------------------------ the desktop entry
if [ -f "$desktop" ]; then
  if ! desktop-file-validate "$desktop" > "$out/validate.log" 2>&1 || [ -s "$out/validate.log" ]; then
    fail "desktop-file-validate does not accept $desktop:"
    cat "$out/validate.log" >&2
  fi
  grep -qx 'Exec=pupalo %f' "$desktop" || fail "the desktop entry does not run 'pupalo %f'"
  types=";$(sed -n 's/^MimeType=//p' "$desktop")"
  for wanted in application/x-kiss-cnf application/x-lha; do
    case $types in *";$wanted;"*) ;; *) fail "the desktop entry does not list $wanted" ;; esac
  done
  for unwanted in text/plain application/zip; do
    case $types in *";$unwanted;"*) fail "the desktop entry lists $unwanted" ;; esac
  done
fi

# -------------------------------------------------------- the manual page
if [ -f "$page" ]; then
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" > "$out/man.txt" 2> "$out/man.err"; then
    fail "man -l cannot render $page"
  fi
  if [ -s "$out/man.err" ]; then
    fail "man -l warns about $page:"
    cat "$out/man.err" >&2
  fi
  for heading in NAME SYNOPSIS OPTIONS "KEYS AND MOUSE" SAVING ARCHIVES FILES ENVIRONMENT; do
    grep -qx "$heading" "$out/man.txt" || fail "the manual page has no $heading section"
  done
  # Every row of the option table, as the user types it.
  for name in $(sed -n 's/^ *{"\([A-Z?]*\)", [A-Za-z]*, [^}]*},$/\1/p' "$source/src/startup/options.cpp"); do
    option=/$(echo "$name" | tr 'A-Z' 'a-z')
    grep -qF -- "$option" "$out/man.txt" || fail "the manual page does not describe $option"
  done
fi

# ----------------------------------------------------------- the CNF type
data_home=$out/data-home
mkdir -p "$data_home" "$out/files"
content_type() {
  XDG_DATA_HOME=$data_home XDG_DATA_DIRS=$prefix/share:/usr/share \
    gio info -a standard::content-type "$1" 2> /dev/null | sed -n 's/^ *standard::content-type: //p'
}
expect_type() {  # FILE yes|no
  got=$(content_type "$1")
  if [ "$2" = yes ] && [ "$got" != application/x-kiss-cnf ]; then
    fail "$1 is taken for '$got', not for a KiSS CNF"
  elif [ "$2" = no ] && [ "$got" = application/x-kiss-cnf ]; then
    fail "$1 is taken for a KiSS CNF"
  fi
}

printf '; a doll set\r\n(640,400)\r\n%%doll.kcf\r\n[0\r\n#1\tbody.cel\t*0 :0 1 2\r\n#2 Shirt.CEL :0\r\n$0 100,100 *\r\n' \
  > "$out/files/doll.cnf"
printf '#0 a.CEL :0\n$0 1,2\n' > "$out/files/first-line.cnf"
cat > "$out/files/my.cnf" << 'END'
# The MariaDB configuration file
#
# The MariaDB/MySQL tools read configuration files in the following order:
# 0. "/etc/mysql/my.cnf" symlinks to this file, reason why all the rest is read.
# 1. "/etc/mysql/mariadb.cnf" (this file) to set global defaults,
# 2. "/etc/mysql/conf.d/*.cnf" to set global options.
#
[client-server]
socket = /run/mysqld/mysqld.sock
#port = 3306

!includedir /etc/mysql/conf.d/
!includedir /etc/mysql/mariadb.conf.d/
END
cat > "$out/files/openssl.cnf" << 'END'
#
# OpenSSL example configuration file.
# See doc/man5/config.pod for more info.
#
HOME			= .
openssl_conf = openssl_init
[ req ]
default_bits		= 2048
default_keyfile 	= privkey.pem
distinguished_name	= req_distinguished_name
#1.organizationName = Second Organization Name (eg, company)
[ ca ]
default_ca	= CA_default		# The default ca section
certificate	= $dir/cacert.pem 	# The CA certificate
END
expect_type "$out/files/doll.cnf" yes
expect_type "$out/files/first-line.cnf" yes
expect_type "$source/demo/demo.cnf" yes
expect_type "$out/files/my.cnf" no
expect_type "$out/files/openssl.cnf" no
for system in /etc/ssl/openssl.cnf /etc/mysql/my.cnf; do
  [ -f "$system" ] && expect_type "$system" no
done

real=0
for folder in "$@"; do
  [ -d "$folder" ] || continue
  for archive in "$folder"/*.lzh; do
    [ -f "$archive" ] || continue
    into=$out/sets/$(basename "$archive" .lzh)
    mkdir -p "$into"
    7z e -y -bd "-o$into" "$archive" > "$out/7z.log" 2>&1 || continue
    find "$into" -iname '*.cnf' > "$out/cnfs.txt"
    while IFS= read -r cnf; do
      expect_type "$cnf" yes
      real=$((real + 1))
    done < "$out/cnfs.txt"
  done
done

if [ "$failed" -eq 0 ]; then
  echo "install: passed ($real CNFs of real sets recognised)"
fi
exit "$failed"
