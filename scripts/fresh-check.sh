#!/usr/bin/env bash
# Rehearses the README's test command on a truly fresh Debian 12: a new root
# made with debootstrap from the package source this machine uses, a clone
# of this repository's committed state in it, and `bash scripts/test.sh` run
# there as root. Prints the test command's closing line and exits with its
# status. The root is unmounted and removed afterwards, also after a failure
# or an interrupt. Not part of the tests: it takes a while (packages, the
# tar tool's two builds, every test).
#
# The full log goes to build/fresh-check.log. PLOVEX_WIN_BITS=64 rehearses a
# machine without 32-bit code here: setup then installs no wine32:i386 and
# the 64-bit twin is tested.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
log=$here/build/fresh-check.log
mkdir -p "$here/build"

command -v debootstrap >/dev/null || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
}

# The machine's own package source: "deb URI SUITE COMPONENTS" lines, taken
# from either form apt keeps them in. Binary packages only, as on a new
# machine; enabling sources is setup's job.
source_lines() {
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk '/^URIs:/ {u=$2} /^Suites:/ {$1=""; s=$0} /^Components:/ {$1=""; c=$0}
         /^$/ {if (u) for (i=split(s, a, " "); i>0; i--) print "deb " u " " a[i] c; u=""}
         END {if (u) for (i=split(s, a, " "); i>0; i--) print "deb " u " " a[i] c}' \
      /etc/apt/sources.list.d/debian.sources
  fi
  [ -f /etc/apt/sources.list ] && grep '^deb ' /etc/apt/sources.list || true
}
lines=$(source_lines | sort -u)
mirror=$(awk '$3 == "bookworm" {print $2; exit}' <<<"$lines")
[ -n "$mirror" ] || { echo "fresh-check: no bookworm source found in this machine's apt sources" >&2; exit 1; }

root=$(mktemp -d /var/tmp/plovex-fresh.XXXXXX)
mounts=()
cleanup() {
  local status=$? pid i
  trap - EXIT INT TERM
  # Whatever still runs inside the root (Xvfb, a wineserver) holds its mounts.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "$pid" 2>/dev/null
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null || true
  done
  if grep -q " $root" /proc/mounts; then
    echo "fresh-check: $root is still mounted; left in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "fresh-check: debootstrap bookworm from $mirror into $root" >&2
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 ||
  { echo "fresh-check: debootstrap failed (see $log)" >&2; exit 1; }
printf '%s\n' "$lines" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

bind() {
  mkdir -p "$root$1"
  mount --bind "$1" "$root$1"
  mounts+=("$root$1")
}
mount -t proc proc "$root/proc"; mounts+=("$root/proc")
bind /sys
bind /dev
bind /dev/pts
bind /dev/shm

git clone -q "$here" "$root/plovex"
echo "fresh-check: running scripts/test.sh in the fresh root (log: $log)" >&2
set +e
env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb CI=true \
  ${PLOVEX_WIN_BITS:+PLOVEX_WIN_BITS=$PLOVEX_WIN_BITS} \
  chroot "$root" bash -c 'cd /plovex && bash scripts/test.sh' >>"$log" 2>&1
status=$?
set -e
grep -E '^program under test: ' "$log" | tail -n 1
closing=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
echo "${closing:-no closing line (see $log)}"
exit "$status"
