#!/usr/bin/env bash
# Runs the built tar tool under Wine the way the packing job does and checks
# each archive with GNU tar on Linux: what the job relies on, nothing more.
#
#   scripts/tool/check-tool.sh [path/to/quib_tar.exe]
#
# Default: the build of the bitness under test (scripts/env.sh).
# Prints one line per check and exits non-zero if any failed.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/env.sh"

arch=x86_64
[ "$PLOVEX_WIN_BITS" = 32 ] && arch=i686
tool=${1:-$PLOVEX_TOOL_CACHE/$arch/quib_tar.exe}
[ -f "$tool" ] || { echo "no tool at $tool; run scripts/build-tool.sh $arch" >&2; exit 2; }
command -v wine >/dev/null || { echo "wine is missing; run scripts/setup.sh" >&2; exit 2; }

tmp=$(mktemp -d /tmp/plovex-tool-check.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
pass() { echo "ok   $1"; }
fail() { echo "FAIL $1${2:+: $2}"; failures=$((failures + 1)); }

# A fresh folder holding the tool, as the job's work folder does.
new_folder() {
  local dir=$tmp/$1
  mkdir -p "$dir" && cp "$tool" "$dir/quib_tar.exe"
  echo "$dir"
}
# The member names GNU tar lists, one a line.
members() { tar -tf "$1" 2>/dev/null; }
# Every file named in $2.. extracts from archive $1 with the bytes of its source in folder $src.
same_bytes() {
  local archive=$1 x; shift
  x=$(mktemp -d "$tmp/x.XXXXXX")
  tar -xf "$archive" -C "$x" 2>/dev/null || return 1
  for name in "$@"; do cmp -s "$src/$name" "$x/$name" || return 1; done
}
# A job script exactly as the job writes it: CR LF between the lines and none
# after the last, in code page 936 like every text of the program.
write_script() { printf '%s\r\n%s' "$2" 'echo complete > quib' | iconv -f UTF-8 -t GBK >"$1/tar.bat"; }

# --- plain creation: two files, listed and byte-identical after extraction
dir=$(new_folder plain); src=$dir
printf 'alpha\n' >"$dir/a"; head -c 70000 /dev/urandom >"$dir/b"
(cd "$dir" && wine quib_tar.exe -cvf out.tar a b >/dev/null 2>&1); rc=$?
[ "$rc" = 0 ] && pass "-cvf exits 0" || fail "-cvf exits 0" "status $rc"
[ "$(members "$dir/out.tar")" = $'a\nb' ] && pass "members a, b in order" ||
  fail "members a, b in order" "$(members "$dir/out.tar" | tr '\n' ' ')"
same_bytes "$dir/out.tar" a b && pass "extracted bytes equal the sources" || fail "extracted bytes equal the sources"
[ "$(dd if="$dir/out.tar" bs=1 skip=257 count=8 2>/dev/null | od -An -c | tr -s ' ')" = ' u s t a r \0 0 0' ] &&
  pass "ASCII names give plain ustar headers" || fail "ASCII names give plain ustar headers"

# --- the job script run by the command interpreter: quoting, percent, marker
dir=$(new_folder script); src=$dir
printf 'space\n' >"$dir/a b"; printf 'percent\n' >"$dir/100%.txt"; printf 'amp\n' >"$dir/x&(y).txt"
write_script "$dir" 'quib_tar -cvf "out 1.tar" "a b" "100%%.txt" "x&(y).txt"'
(cd "$dir" && wine cmd /c tar.bat >/dev/null 2>&1)
[ -f "$dir/quib" ] && pass "script writes the marker" || fail "script writes the marker"
[ "$(members "$dir/out 1.tar")" = $'a b\n100%.txt\nx&(y).txt' ] && pass "quoted names reach the tool as one argument each" ||
  fail "quoted names reach the tool as one argument each" "$(members "$dir/out 1.tar" | tr '\n' '|')"
same_bytes "$dir/out 1.tar" "a b" "100%.txt" "x&(y).txt" && pass "script archive bytes equal" || fail "script archive bytes equal"

# --- Chinese names: GBK in the script, UTF-8 on disk and in the archive
dir=$(new_folder chinese); src=$dir
printf '中文内容\n' >"$dir/测试文件.txt"; printf 'two\n' >"$dir/数据 1.txt"
write_script "$dir" 'quib_tar -cvf "归档.tar" "测试文件.txt" "数据 1.txt"'
(cd "$dir" && wine cmd /c tar.bat >/dev/null 2>&1)
[ -f "$dir/归档.tar" ] && pass "GBK archive name gives the UTF-8 file name" || fail "GBK archive name gives the UTF-8 file name"
[ "$(members "$dir/归档.tar")" = $'测试文件.txt\n数据 1.txt' ] && pass "GNU tar lists the Chinese names" ||
  fail "GNU tar lists the Chinese names" "$(members "$dir/归档.tar" | tr '\n' '|')"
same_bytes "$dir/归档.tar" "测试文件.txt" "数据 1.txt" && pass "Chinese-named files extract equal" || fail "Chinese-named files extract equal"

# --- a missing input: failure status, the others still stored
dir=$(new_folder missing); src=$dir
printf 'one\n' >"$dir/a"; printf 'two\n' >"$dir/z"
(cd "$dir" && wine quib_tar.exe -cvf out.tar a nosuch z >/dev/null 2>&1); rc=$?
[ "$rc" != 0 ] && pass "missing input gives a failure status" || fail "missing input gives a failure status"
[ "$(members "$dir/out.tar")" = $'a\nz' ] && pass "missing input: the others are stored" ||
  fail "missing input: the others are stored" "$(members "$dir/out.tar" | tr '\n' ' ')"

# --- names that look like options or archive references
dir=$(new_folder odd); src=$dir/sub
mkdir -p "$src"; for n in a -x -C @y; do printf '%s\n' "$n" >"$src/$n"; done
(cd "$dir" && wine quib_tar.exe -cvf out.tar -C sub a ./-x ./@y >/dev/null 2>&1)
[ "$(members "$dir/out.tar")" = $'a\n./-x\n./@y' ] && pass "./ prefixed names are stored with ./" ||
  fail "./ prefixed names are stored with ./" "$(members "$dir/out.tar" | tr '\n' ' ')"
(cd "$dir" && wine quib_tar.exe -cvf out2.tar -C sub a -x >/dev/null 2>&1)
[ "$(members "$dir/out2.tar")" = $'a\n-x' ] && pass "-x after the first name is a name" ||
  fail "-x after the first name is a name" "$(members "$dir/out2.tar" | tr '\n' ' ')"
printf 'a\0-C\0-x\0@y\0' >"$dir/names"
(cd "$dir" && wine quib_tar.exe -cvf out3.tar -C sub --null -T names >/dev/null 2>&1); rc=$?
[ "$rc" = 0 ] && [ "$(members "$dir/out3.tar")" = $'a\n-C\n-x\n@y' ] &&
  pass "--null -T: names read literally, list file relative to the start folder" ||
  fail "--null -T: names read literally, list file relative to the start folder" "status $rc; $(members "$dir/out3.tar" | tr '\n' ' ')"
same_bytes "$dir/out3.tar" a -C -x @y && pass "--null -T archive bytes equal" || fail "--null -T archive bytes equal"

echo "$failures failed"
[ "$failures" = 0 ]
