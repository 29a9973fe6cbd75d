#!/usr/bin/env bash
# The tar tool on files that have more than one name, as every file staged by
# link has: the Windows tool under Wine, and the native Linux build of the
# same bsdtar (same source, same patch), which sees the link counts of Linux
# itself whatever Wine reports. Each archive must hold every name listed
# with its data (and all a listed folder holds, that folder once however
# many staging folders it is spread over) and no hard-link entry, and
# extract with GNU tar and with Debian's bsdtar, exit 0 and the bytes intact.
#
#   scripts/tool/check-links.sh [path/to/native/bsdtar [path/to/quib_tar.exe]]
#
# Default: the native build of scripts/build-tool.sh (made once per machine)
# and the Windows tool of the bitness under test (scripts/env.sh).
# Prints one line per check and exits non-zero if any failed.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/env.sh"

arch=x86_64
[ "$PLOVEX_WIN_BITS" = 32 ] && arch=i686
if [ $# -ge 1 ]; then
  native=$1
else
  native=$(bash "$here/scripts/build-tool.sh" native | tail -n 1) || { echo "FAIL native bsdtar build"; exit 1; }
fi
windows=${2:-$PLOVEX_TOOL_CACHE/$arch/quib_tar.exe}
[ -x "$native" ] || { echo "FAIL no native bsdtar at $native"; exit 1; }
[ -f "$windows" ] || { echo "FAIL no tool at $windows; run scripts/build-tool.sh $arch"; exit 1; }
extractor=/usr/bin/bsdtar
[ -x "$extractor" ] || { echo "FAIL $extractor is missing; run scripts/setup.sh"; exit 1; }

tmp=$(mktemp -d /tmp/plovex-links-check.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
pass() { echo "ok   $1"; }
fail() { echo "FAIL $1${2:+: $2}"; failures=$((failures + 1)); }

# The user's files, as the job finds them: report.txt, a.bin with a second
# name b.bin of its own, and a folder "tree" with a folder "sub".
user=$tmp/user
mkdir -p "$user/tree/sub"
head -c 70000 /dev/urandom >"$user/report.txt"
head -c 3000 /dev/urandom >"$user/a.bin"
ln "$user/a.bin" "$user/b.bin"
head -c 500 /dev/urandom >"$user/tree/one.txt"
head -c 600 /dev/urandom >"$user/tree/sub/two.txt"
head -c 700 /dev/urandom >"$user/tree/sub/three.txt"

# name of the case | staged names (folder/name) | the names file, lines split
# by ";" | the members, in order, split by ";" (the names listed where empty)
cases=(
  "a name listed twice|0/report.txt|-C;files/0;report.txt;report.txt|"
  "a name listed again after another folder|0/report.txt 1/a.bin|-C;files/0;report.txt;-C;../1;a.bin;-C;../0;report.txt|"
  "two names of one file|0/a.bin 0/b.bin|-C;files/0;a.bin;b.bin|"
  "a folder spread over three staging folders|0/tree/one.txt 1/tree/sub/two.txt 2/tree/sub/three.txt 2/a.bin|-C;files/0;tree;-C;../1;tree;-C;../2;tree;a.bin|tree/;tree/one.txt;tree/sub/;tree/sub/two.txt;tree/sub/three.txt;a.bin"
)

# Runs the tool the way the job script does, in work folder $2.
run_tool() {
  local kind=$1 job=$2
  if [ "$kind" = native ]; then
    (cd "$job" && "$native" -cf out.tar -T names)
  else
    cp "$windows" "$job/quib_tar.exe"
    (cd "$job" && wine quib_tar.exe -cf out.tar -T names)
  fi
}

# Extracts archive $2 with command $1 into a fresh folder and compares every
# file named in the archive with the user's file of that name.
extracts_intact() {
  local extract=$1 archive=$2 into name
  into=$(mktemp -d "$tmp/x.XXXXXX")
  $extract -xf "$archive" -C "$into" 2>"$into.err" || { tr '\n' ' ' <"$into.err"; return 1; }
  while read -r name; do
    [ "${name%/}" = "$name" ] || continue
    cmp -s "$user/$name" "$into/$name" || { echo "$name differs"; return 1; }
  done < <(tar -tf "$archive" | sort -u)
}

n=0
for kind in native windows; do
  for row in "${cases[@]}"; do
    IFS='|' read -r label staged names members <<<"$row"
    label="$kind tool, $label"
    n=$((n + 1))
    job=$tmp/job$n
    for path in $staged; do
      mkdir -p "$job/files/${path%/*}"
      ln "$user/${path#*/}" "$job/files/$path"
    done
    tr ';' '\n' <<<"$names" >"$job/names"
    listed=$(grep -v -e '^-C$' -e '^files/' -e '^\.\./' "$job/names")
    [ -z "$members" ] || listed=$(tr ';' '\n' <<<"$members")

    # Without a second name the check would prove nothing.
    first=$job/files/${staged%% *}
    [ "$(stat -c %h "$first")" -gt 1 ] || fail "$label: staged file has more than one name" "link count $(stat -c %h "$first")"

    run_tool "$kind" "$job" >/dev/null 2>"$job/tool.err"; rc=$?
    [ "$rc" = 0 ] && pass "$label: exits 0" ||
      fail "$label: exits 0" "status $rc: $(tr '\n' ' ' <"$job/tool.err")"
    stored=$(tar -tf "$job/out.tar" 2>&1)
    [ "$stored" = "$listed" ] && pass "$label: the members, in order" ||
      fail "$label: the members, in order" "$(tr '\n' ' ' <<<"$stored")"
    links=$(tar -tvf "$job/out.tar" 2>&1 | grep '^h' | tr '\n' ' ')
    [ -z "$links" ] && pass "$label: no hard-link member" || fail "$label: no hard-link member" "$links"
    why=$(extracts_intact tar "$job/out.tar") && pass "$label: GNU tar extracts, bytes intact" ||
      fail "$label: GNU tar extracts, bytes intact" "$why"
    why=$(extracts_intact "$extractor" "$job/out.tar") && pass "$label: bsdtar extracts, bytes intact" ||
      fail "$label: bsdtar extracts, bytes intact" "$why"
  done
done

echo "$failures failed"
[ "$failures" = 0 ]
