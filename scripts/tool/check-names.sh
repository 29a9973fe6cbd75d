#!/usr/bin/env bash
# The tar tool on names beyond the ANSI code page, under Wine. Files named in
# Hangul, emoji, Arabic, Thai, Spanish and Chinese, with "!" and "%", and a
# folder nested so deep that the paths the tool opens pass 300 characters,
# are listed in a names file in UTF-8 as Plovex writes it and packed from
# the work folder. GNU tar and Python's tarfile must find every name exactly
# (in a pax path record where it is not ASCII) with its bytes, the tool must
# exit 0, and every row must write the same archive, byte for byte. The
# tools and the systems they run on:
#   - the shipped tool, in code pages 936 and 1252;
#   - its twin whose C runtime locale stays "C", as Windows' msvcrt leaves
#     it under the manifest (Wine's msvcrt may take a locale from LANG,
#     Windows' takes no UTF-8 one), in 936 and 1252;
#   - the tool without its manifest, as Windows 7 to 10 version 1809 run it,
#     in a prefix that reports Windows 7, with LC_ALL unset: code page 936
#     and 1252, and each system page with the other's formats. Wine takes
#     the system locale (the ANSI code page) from LC_CTYPE and the user's
#     (formats) locale from LC_MESSAGES, which msvcrt's setlocale(LC_ALL, "")
#     follows: so LANG=en_US.UTF-8 LC_CTYPE=zh_CN.UTF-8 is a Chinese system
#     with English formats, and the reverse an English one with Chinese.
#
#   scripts/tool/check-names.sh [path/to/quib_tar.exe ...]
#
# Default: the Windows tool of the bitness under test (scripts/env.sh) and
# its "C" locale and manifest-less builds (scripts/build-tool.sh, made once
# per machine). Tools given run in every row (a manifest-less one as well in
# the rows of the shipped tool). Wine runs in copies of the prefix, which a
# change of code page would otherwise rewrite.
# Prints one line per check and exits non-zero if any failed.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/env.sh"

arch=x86_64
[ "$PLOVEX_WIN_BITS" = 32 ] && arch=i686
if [ $# -ge 1 ]; then
  tools=("$@") older=("$@")
else
  shipped=$PLOVEX_TOOL_CACHE/$arch/quib_tar.exe
  [ -f "$shipped" ] || { echo "FAIL no tool at $shipped; run scripts/build-tool.sh $arch"; exit 1; }
  c_locale=$(bash "$here/scripts/build-tool.sh" "$arch" --c-locale | tail -n 1) ||
    { echo "FAIL \"C\" locale tool build"; exit 1; }
  no_manifest=$(bash "$here/scripts/build-tool.sh" "$arch" --no-manifest | tail -n 1) ||
    { echo "FAIL manifest-less tool build"; exit 1; }
  tools=("$shipped" "$c_locale") older=("$no_manifest")
fi
for tool in "${tools[@]}" "${older[@]}"; do
  [ -f "$tool" ] || { echo "FAIL no tool at $tool"; exit 1; }
done
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL no Wine prefix at $WINEPREFIX; run scripts/make-prefix.sh"; exit 1; }

tmp=$(mktemp -d /tmp/plovex-names-check.XXXXXX)
cleanup() {
  local prefix
  for prefix in "$tmp"/prefix*; do WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1; done
  rm -rf "$tmp"
}
trap cleanup EXIT
# Linked, not copied (the prefix is large), but for the registry, which Wine
# rewrites with each change of locale; a console program writes nothing else
# there. The second copy reports Windows 7, as Wine makes a 32-bit prefix.
for copy in prefix prefix7; do
  cp -al "$WINEPREFIX" "$tmp/$copy" || { echo "FAIL cannot copy the Wine prefix"; exit 1; }
  for reg in "$tmp/$copy"/*.reg; do
    cp --remove-destination "$WINEPREFIX/${reg##*/}" "$reg"
  done
done
sed -i 's/^"Version"="win10"$/"Version"="win7"/' "$tmp/prefix7/user.reg"
unset LC_ALL LANG

failures=0
pass() { echo "ok   $1"; }
fail() { echo "FAIL $1${2:+: $2}"; failures=$((failures + 1)); }

# A folder name of 56 characters; six of them nested, with the file at the
# bottom, make a name of 357 characters before the work folder's path.
deep="깊은 폴더 المجلد العميق ภาษาไทย Ñandú 中文目录 😀 !% 깊은 폴더 المجلد"
deep_names=() path=
for level in 1 2 3 4 5 6; do
  path=${path:+$path/}$deep
  deep_names+=("$path/")
done
deep_names+=("$path/끝 النهاية 😀.txt")
# Names in staging folder 0 ("/" ends a folder); the last is in folder 1.
names=(
  "한글 문서.txt"
  "😀 웃음 🎉.bin"
  "مرحبا بالعالم.txt"
  "ภาษาไทย.txt"
  "Ñandú.txt"
  "中文文件.txt"
  "100%!done%PATH%!.txt"
  "${deep_names[@]}"
  "1:第二个 문서 ✓.txt"
)
# The work folder's path, Z:\tmp\..., is as long as on Linux.
[ $((${#tmp} + 14 + ${#deep_names[-1]})) -gt 300 ] ||
  fail "the deepest path the tool opens is over 300 characters" "$((${#tmp} + 14 + ${#deep_names[-1]}))"

# Each row: prefix | environment (LC_ALL is unset) | the system it stands
# for | tool. The archive is "archive.tar", as Plovex names it: the command
# line reaches the tool through the C runtime's ANSI side, where only ASCII
# is sure to pass.
cases=()
for environment in "LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8|code page 936" "LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8|code page 1252"; do
  for tool in "${tools[@]}"; do cases+=("prefix|$environment|$tool"); done
done
for environment in "LANG=zh_CN.UTF-8|Windows 7, code page 936" "LANG=en_US.UTF-8|Windows 7, code page 1252" \
  "LANG=en_US.UTF-8 LC_CTYPE=zh_CN.UTF-8|Windows 7, code page 936, English formats" \
  "LANG=zh_CN.UTF-8 LC_CTYPE=en_US.UTF-8|Windows 7, code page 1252, Chinese formats"; do
  for tool in "${older[@]}"; do cases+=("prefix7|$environment|$tool"); done
done

# Python's tarfile reads the archive: the members in order, each name from
# its pax path record where it is not ASCII, and each file's bytes.
verify_with_python() {
  python3 - "$@" <<'EOF'
import os, sys, tarfile
archive, expected_file, root = sys.argv[1:4]
expected = open(expected_file, encoding="utf-8").read().split("\n")[:-1]
problems = []
with tarfile.open(archive, encoding="utf-8", errors="strict") as tar:
    members = tar.getmembers()
    got = [m.name.rstrip("/") + ("/" if m.isdir() else "") for m in members]
    if got != expected:
        problems.append("members %r, expected %r" % (got, expected))
    for m, name in zip(members, got):
        if not name.isascii() and m.pax_headers.get("path") != name:
            problems.append("%r has pax path %r" % (name, m.pax_headers.get("path")))
        if m.isfile():
            with open(os.path.join(root, m.name), "rb") as f:
                if tar.extractfile(m).read() != f.read():
                    problems.append("%r: bytes differ" % name)
print("; ".join(problems))
sys.exit(1 if problems else 0)
EOF
}

# What a program without a manifest is told, in the prefix and environment
# of a row: the Windows version, the ANSI code page, and the code page of the
# locale msvcrt's setlocale(LC_ALL, "") takes, which libarchive as it comes
# reads names in.
cat >"$tmp/system.c" <<'EOF'
#include <windows.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    typedef LONG(WINAPI * GetVersionCall)(OSVERSIONINFOW*);
    OSVERSIONINFOW version = {sizeof version};
    GetVersionCall get = (GetVersionCall)(void*)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    if (get) get(&version);
    const char* locale = setlocale(LC_ALL, "");
    const char* page = locale ? strrchr(locale, '.') : NULL;
    printf("%lu.%lu.%lu %u %s\n", version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber, GetACP(),
           page ? page + 1 : "none");
    return 0;
}
EOF
"$arch-w64-mingw32-gcc-posix" -O2 -o "$tmp/system.exe" "$tmp/system.c" ||
  { echo "FAIL cannot build the system probe"; exit 1; }
# Version, ANSI code page, the formats locale's code page.
declare -A expected_system=(
  ["code page 936"]="10.0.18362 936 936" ["code page 1252"]="10.0.18362 1252 1252"
  ["Windows 7, code page 936"]="6.1.7601 936 936" ["Windows 7, code page 1252"]="6.1.7601 1252 1252"
  ["Windows 7, code page 936, English formats"]="6.1.7601 936 1252"
  ["Windows 7, code page 1252, Chinese formats"]="6.1.7601 1252 936"
)

n=0
current=
for row in "${cases[@]}"; do
  IFS='|' read -r copy environment system tool <<<"$row"
  label="$(basename "$(dirname "$tool")") tool, $system"
  n=$((n + 1))
  job=$tmp/job$n
  user=$tmp/user$n
  mkdir -p "$job/files/0" "$job/files/1" "$user"

  # The staged files, each with bytes of its own, and the names file as
  # Plovex writes it: "-C" and the folder, then the top-level names in it. Every row
  # stages the same bytes with the same times, so every archive must be the
  # same.
  : >"$job/names"
  : >"$tmp/expected$n"
  folder= k=0
  for entry in "${names[@]}"; do
    k=$((k + 1))
    in=0 name=$entry
    case $entry in 1:*) in=1 name=${entry#1:} ;; esac
    if [ "$in" != "$folder" ]; then
      if [ -z "$folder" ]; then printf -- '-C\nfiles/%s\n' "$in"; else printf -- '-C\n../%s\n' "$in"; fi >>"$job/names"
      folder=$in
    fi
    printf '%s\n' "$name" >>"$tmp/expected$n"
    mkdir -p "$user/$(dirname "$name")"
    if [ "${name%/}" != "$name" ]; then
      mkdir -p "$job/files/$in/$name" "$user/$name"
      name=${name%/}
    else
      yes "$k $name" | head -c $((1000 + 997 * k)) >"$user/$name"
      cp "$user/$name" "$job/files/$in/$name"
    fi
    # Only what lies at the top is named: the tool walks the folders.
    case $name in */*) ;; *) printf '%s\n' "$name" >>"$job/names" ;; esac
  done
  find "$job/files" -exec touch -d @1700000000 {} +

  # A change of code page needs a new wineserver; the system is checked once
  # for each prefix and environment.
  if [ "$copy $environment" != "$current" ]; then
    if [ -n "$current" ]; then
      wineserver -k >/dev/null 2>&1
      wineserver -w >/dev/null 2>&1
    fi
    export WINEPREFIX=$tmp/$copy
    current="$copy $environment"
    said=$(env $environment wine "$tmp/system.exe" 2>/dev/null | tr -d '\r')
    want=${expected_system[$system]}
    [ "$said" = "$want" ] && pass "Wine is $system ($said)" || fail "Wine is $system" "says $said, expected $want"
  fi
  cp "$tool" "$job/quib_tar.exe"
  (cd "$job" && env $environment wine quib_tar.exe -cf archive.tar -T names) \
    >"$job/tool.out" 2>&1 </dev/null
  rc=$?
  [ "$rc" = 0 ] && pass "$label: exits 0" ||
    fail "$label: exits 0" "status $rc: $(tr '\n' ' ' <"$job/tool.out" | head -c 400)"
  archive=$job/archive.tar
  [ -f "$archive" ] || { fail "$label: writes the archive" "$(cd "$job" && ls | tr '\n' ' ')"; continue; }

  members=$(LC_ALL=C.UTF-8 tar --quoting-style=literal -tf "$archive" 2>&1)
  [ "$members" = "$(cat "$tmp/expected$n")" ] && pass "$label: GNU tar lists each name exactly" ||
    fail "$label: GNU tar lists each name exactly" "$(tr '\n' '|' <<<"$members" | head -c 600)"
  into=$tmp/x$n
  mkdir -p "$into"
  why=$(LC_ALL=C.UTF-8 tar -xf "$archive" -C "$into" 2>&1 && diff -r "$user" "$into" 2>&1)
  [ $? = 0 ] && pass "$label: GNU tar extracts, bytes intact" ||
    fail "$label: GNU tar extracts, bytes intact" "$(tr '\n' ' ' <<<"$why" | head -c 400)"
  why=$(verify_with_python "$archive" "$tmp/expected$n" "$user") &&
    pass "$label: tarfile finds each name (pax path) and its bytes" ||
    fail "$label: tarfile finds each name (pax path) and its bytes" "$(head -c 600 <<<"$why")"
  if [ -z "${first:-}" ]; then
    first=$archive
  else
    cmp -s "$first" "$archive" && pass "$label: the archive is byte for byte the first row's" ||
      fail "$label: the archive is byte for byte the first row's" "$(cmp "$first" "$archive" 2>&1)"
  fi
done

echo "$failures failed"
[ "$failures" = 0 ]
