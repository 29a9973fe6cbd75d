#!/usr/bin/env bash
# The tar tool's peak memory and time on many small files, each with one name
# and then each with a second name as staging by link gives it: the native
# build of the tool (same source, same patch) against the same bsdtar built
# without the patch. Run natively because Wine tells the Windows build that
# every file has a single name. Not part of the tests.
#
#   scripts/tool/link-memory.sh [COUNT]     (default 100000 files of 1 byte)
#
# The files lie in one folder "tree" spread over numbered folders of 64, as a
# packing job stages a dropped folder, and the names file gives "tree" in
# each, one -C line per folder, for the tool to walk.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/env.sh"
count=${1:-100000}
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing; run scripts/setup.sh" >&2; exit 1; }

patched=$(bash "$here/scripts/build-tool.sh" native | tail -n 1)
unpatched=$(bash "$here/scripts/build-tool.sh" native --unpatched | tail -n 1)

tmp=$(mktemp -d /tmp/plovex-link-memory.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
echo "making $count files of 1 byte in $tmp" >&2
python3 - "$tmp" "$count" <<'EOF'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
lines = []
for i in range(count):
    folder, name = str(i // 64), f"f{i:06d}.bin"
    if i % 64 == 0:
        os.makedirs(os.path.join(root, "files", folder, "tree"))
        lines += ["-C", "files/0" if i == 0 else f"../{folder}", "tree"]
    with open(os.path.join(root, "files", folder, "tree", name), "wb") as f:
        f.write(b"x")
with open(os.path.join(root, "names"), "w") as f:
    f.write("\n".join(lines) + "\n")
EOF

second_names() {
  python3 - "$tmp" <<'EOF'
import os, sys
root = sys.argv[1]
for folder in os.listdir(os.path.join(root, "files")):
    os.makedirs(os.path.join(root, "user", folder))
    for name in os.listdir(os.path.join(root, "files", folder, "tree")):
        os.link(os.path.join(root, "files", folder, "tree", name), os.path.join(root, "user", folder, name))
EOF
}

# One run: "peak-kB seconds members hard-links".
measure() {
  rm -f "$tmp/out.tar"
  sync
  (cd "$tmp" && /usr/bin/time -f '%M %e' -o "$tmp/time" "$1" -cf out.tar -T names) ||
    { echo "the tool failed: $1" >&2; exit 1; }
  echo "$(cat "$tmp/time") $(tar -tf "$tmp/out.tar" | wc -l) $(tar -tvf "$tmp/out.tar" | grep -c '^h' || true)"
}

printf '%-10s %-15s %12s %9s %9s %11s\n' build "names per file" "peak RSS" wall members hard-links
for names in 1 2; do
  [ "$names" = 2 ] && second_names
  for build in unpatched patched; do
    tool=$unpatched
    [ "$build" = patched ] && tool=$patched
    read -r kb seconds members links < <(measure "$tool")
    printf '%-10s %-15s %9.1f MB %7.2f s %9s %11s\n' "$build" "$names" "$(awk "BEGIN { print $kb / 1024 }")" \
      "$seconds" "$members" "$links"
  done
done
