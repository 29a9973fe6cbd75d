#!/usr/bin/env bash
# The tar tool on names beyond the ANSI code page, under Wine: the shipped
# tool, and its twin whose C runtime locale stays "C" as Windows' msvcrt
# leaves it (Wine's msvcrt may take a locale from LANG, Windows' takes no
# UTF-8 one). Files named in Hangul, emoji, Arabic, Thai, Spanish and
# Chinese, with "!" and "%", and a folder nested so deep that the paths the
# tool opens pass 300 characters, are listed in a names file in UTF-8 as
# Plovex writes it and packed from the work folder under code page 936 and
# under 1252. GNU tar and Python's tarfile must find every name exactly (in
# a pax path record where it is not ASCII) with its bytes, and the tool
# must exit 0. The tool without the manifest (bsdtar as it comes) must
# still pack a names file written in the ANSI page, for Windows before
# 10 1903.
#
#   scripts/tool/check-names.sh [path/to/quib_tar.exe ...]
#
# Default: the Windows tool of the bitness under test (scripts/env.sh) and
# its "C" locale and unpatched builds (scripts/build-tool.sh, made once per
# machine). Tools given run only the UTF-8 cases. Wine runs in a copy of the
# prefix, which a change of code page would otherwise rewrite.
# Prints one line per check and exits non-zero if any failed.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/env.sh"

arch=x86_64
[ "$PLOVEX_WIN_BITS" = 32 ] && arch=i686
legacy=
if [ $# -ge 1 ]; then
  tools=("$@")
else
  shipped=$PLOVEX_TOOL_CACHE/$arch/quib_tar.exe
  [ -f "$shipped" ] || { echo "FAIL no tool at $shipped; run scripts/build-tool.sh $arch"; exit 1; }
  c_locale=$(bash "$here/scripts/build-tool.sh" "$arch" --c-locale | tail -n 1) ||
    { echo "FAIL \"C\" locale tool build"; exit 1; }
  legacy=$(bash "$here/scripts/build-tool.sh" "$arch" --unpatched | tail -n 1) ||
    { echo "FAIL unpatched tool build"; exit 1; }
  tools=("$shipped" "$c_locale")
fi
for tool in "${tools[@]}" $legacy; do
  [ -f "$tool" ] || { echo "FAIL no tool at $tool"; exit 1; }
done
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL no Wine prefix at $WINEPREFIX; run scripts/make-prefix.sh"; exit 1; }

tmp=$(mktemp -d /tmp/plovex-names-check.XXXXXX)
prefix=$tmp/prefix
cleanup() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT
# Linked, not copied (the prefix is large), but for the registry, which Wine
# rewrites with each change of locale; a console program writes nothing else
# there.
cp -al "$WINEPREFIX" "$prefix" || { echo "FAIL cannot copy the Wine prefix"; exit 1; }
for reg in "$prefix"/*.reg; do
  cp --remove-destination "$WINEPREFIX/${reg##*/}" "$reg"
done
export WINEPREFIX=$prefix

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
utf8_names=(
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
# Names each ANSI page holds, for the tool in that page.
cp936_names=("中文文件.txt" "简体 文件夹/" "简体 文件夹/说明 ！%.txt" "1:第二份.txt")
cp1252_names=("Ñandú.txt" "Café crème/" "Café crème/brûlée 100%!.txt" "1:Übung.txt")

# The work folder's path, Z:\tmp\..., is as long as on Linux.
[ $((${#tmp} + 14 + ${#deep_names[-1]})) -gt 300 ] ||
  fail "the deepest path the tool opens is over 300 characters" "$((${#tmp} + 14 + ${#deep_names[-1]}))"

# The archive is written in the work folder under the destination's name.
# locale | tool | names file encoding | names (array name) | archive name
cases=()
for locale in zh_CN.UTF-8 en_US.UTF-8; do
  for tool in "${tools[@]}"; do
    cases+=("$locale|$tool|utf-8|utf8_names|보관함 归档 😀.tar")
  done
done
if [ -n "$legacy" ]; then
  cases+=("zh_CN.UTF-8|$legacy|cp936|cp936_names|归档.tar" "en_US.UTF-8|$legacy|cp1252|cp1252_names|Archivé.tar")
fi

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

n=0
current_locale=
for row in "${cases[@]}"; do
  IFS='|' read -r locale tool encoding list archive_name <<<"$row"
  eval "names=(\"\${$list[@]}\")"
  label="$(basename "$(dirname "$tool")") tool, $encoding names file, $locale"
  n=$((n + 1))
  job=$tmp/job$n
  user=$tmp/user$n
  mkdir -p "$job/files/0" "$job/files/1" "$user"

  # The staged files, each with bytes of its own, and the names file as
  # Plovex writes it: "-C" and the folder, then the names in it.
  : >"$job/names.utf8"
  : >"$tmp/expected$n"
  folder=
  for entry in "${names[@]}"; do
    in=0 name=$entry
    case $entry in 1:*) in=1 name=${entry#1:} ;; esac
    if [ "$in" != "$folder" ]; then
      if [ -z "$folder" ]; then printf -- '-C\nfiles/%s\n' "$in"; else printf -- '-C\n../%s\n' "$in"; fi >>"$job/names.utf8"
      folder=$in
    fi
    printf '%s\n' "$name" >>"$tmp/expected$n"
    mkdir -p "$user/$(dirname "$name")"
    if [ "${name%/}" != "$name" ]; then
      mkdir -p "$job/files/$in/$name" "$user/$name"
      name=${name%/}
    else
      head -c $((1000 + RANDOM)) /dev/urandom >"$user/$name"
      cp "$user/$name" "$job/files/$in/$name"
    fi
    printf '%s\n' "$name" >>"$job/names.utf8"
  done
  if [ "$encoding" = utf-8 ]; then
    mv "$job/names.utf8" "$job/names"
  else
    iconv -f UTF-8 -t "${encoding^^}" "$job/names.utf8" >"$job/names" || fail "$label: names file in $encoding"
    rm -f "$job/names.utf8"
  fi

  # A change of code page needs a new wineserver.
  if [ "$locale" != "$current_locale" ]; then
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    current_locale=$locale
  fi
  cp "$tool" "$job/quib_tar.exe"
  (cd "$job" && LANG=$locale LC_ALL=$locale wine quib_tar.exe -cf "$archive_name" -n -T names) \
    >"$job/tool.out" 2>&1 </dev/null
  rc=$?
  [ "$rc" = 0 ] && pass "$label: exits 0" ||
    fail "$label: exits 0" "status $rc: $(tr '\n' ' ' <"$job/tool.out" | head -c 400)"
  archive=$job/$archive_name
  if [ ! -f "$archive" ]; then
    fail "$label: writes the archive under its name" "$(cd "$job" && ls | tr '\n' ' ')"
    # An archive under another name still shows what became of the names.
    others=("$job"/*.tar)
    [ ${#others[@]} = 1 ] && [ -f "${others[0]}" ] || continue
    archive=${others[0]}
  fi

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
done

echo "$failures failed"
[ "$failures" = 0 ]
