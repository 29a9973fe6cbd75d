#!/usr/bin/env bash
# Builds quib_tar.exe, the tar tool that every packing job runs: bsdtar from
# Debian's libarchive source package with the patches in scripts/tool/
# (no-link-resolver.patch, utf8-names.patch, folders-stored-once.patch) and the
# manifest of scripts/tool/quib_tar.rc, as one static Windows console program.
#
#   scripts/build-tool.sh [i686|x86_64|native] [--force] [--unpatched]
#   scripts/build-tool.sh [i686|x86_64] [--force] --c-locale
#   scripts/build-tool.sh [i686|x86_64] [--force] --no-manifest
#   scripts/build-tool.sh [i686|x86_64] --verify-reproducible
#
# i686 is the build that ships, and the one the tests run wherever the machine
# executes 32-bit code; x86_64 is its twin, tested elsewhere. native is the same bsdtar built for
# Linux, for tests and measurements on Linux's own hard links, whatever Wine
# reports. --unpatched leaves the patches and the manifest out: bsdtar as it
# comes, for comparison. --c-locale, for tests only, is the shipped tool with
# bsdtar's setlocale(LC_ALL, "") made setlocale(LC_ALL, "C"): where Windows'
# msvcrt leaves it, since msvcrt accepts no UTF-8 locale, while Wine's may
# accept one. --no-manifest, for tests only, is the shipped tool without its
# manifest: as Windows 7 to 10 version 1809 run it, which ignore the manifest's
# code page. The result goes to $PLOVEX_TOOL_CACHE/<arch>/quib_tar.exe
# (native: .../native/bsdtar; unpatched: <arch>-unpatched/; <arch>-c-locale/;
# <arch>-no-manifest/)
# and is built once per machine: a stamp beside it names the source version,
# the patches, the manifest, the toolchain and this recipe, and while they
# match the script only prints the path. The path is always the last line of
# stdout; progress goes to stderr, build logs stay in the cache.
set -euo pipefail
self=$(readlink -f "${BASH_SOURCE[0]}")
here=$(cd "$(dirname "$self")/.." && pwd)
source "$here/scripts/env.sh"

arch=i686
mode=build
patch_files=("$here/scripts/tool/no-link-resolver.patch" "$here/scripts/tool/utf8-names.patch"
             "$here/scripts/tool/folders-stored-once.patch")
# The .rc names the manifest, which windres finds beside it.
resource_files=("$here/scripts/tool/quib_tar.rc" "$here/scripts/tool/quib_tar.manifest")
c_locale=0
no_manifest=0
for arg in "$@"; do
  case $arg in
    i686|x86_64|native) arch=$arg ;;
    --force) mode=force ;;
    --verify-reproducible) mode=verify ;;
    --unpatched) patch_files=() resource_files=() ;;
    --c-locale) c_locale=1 ;;
    --no-manifest) no_manifest=1 resource_files=() ;;
    *) echo "usage: $0 [i686|x86_64|native] [--force | --verify-reproducible] [--unpatched | --c-locale | --no-manifest]" >&2; exit 2 ;;
  esac
done
[ "$mode" = verify ] && [ "$arch" = native ] && { echo "$0: --verify-reproducible is for the Windows tool" >&2; exit 2; }
[ "$c_locale" = 1 ] && { [ "$arch" = native ] || [ ${#patch_files[@]} = 0 ]; } &&
  { echo "$0: --c-locale is a variant of the shipped Windows tool" >&2; exit 2; }
[ "$no_manifest" = 1 ] && { [ "$arch" = native ] || [ ${#patch_files[@]} = 0 ] || [ "$c_locale" = 1 ]; } &&
  { echo "$0: --no-manifest is a variant of the shipped Windows tool" >&2; exit 2; }
# The manifest is Windows'; the native build takes the same patches.
[ "$arch" = native ] && resource_files=()

triplet=$arch-w64-mingw32
cache=$PLOVEX_TOOL_CACHE
variant=$arch
[ ${#patch_files[@]} -gt 0 ] || variant=$arch-unpatched
[ "$c_locale" = 0 ] || variant=$arch-c-locale
[ "$no_manifest" = 0 ] || variant=$arch-no-manifest
out_dir=$cache/$variant
exe=$out_dir/quib_tar.exe
built=bsdtar.exe
if [ "$arch" = native ]; then exe=$out_dir/bsdtar built=bsdtar; fi
stamp=$exe.stamp

say() { echo "build-tool: $*" >&2; }
die() { say "$*"; exit 1; }

compilers=("$triplet-gcc-posix" "$triplet-objdump" "$triplet-strings" "$triplet-windres")
[ "$arch" = native ] && compilers=(gcc)
for tool in "${compilers[@]}" cmake ninja dpkg-source patch; do
  command -v "$tool" >/dev/null || die "$tool is missing; run scripts/setup.sh first"
done
mkdir -p "$out_dir" "$cache/source" || die "cannot create $cache"

# The newest libarchive that apt knows, unless pinned; apt-get source fetches
# the same one, and the stamp names it.
newest_source_version() {
  local best='' v
  for v in $(apt-cache showsrc libarchive 2>/dev/null | sed -n 's/^Version: //p'); do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  echo "$best"
}
version=${PLOVEX_LIBARCHIVE_VERSION:-$(newest_source_version)}
[ -n "$version" ] || die "apt has no libarchive source; it needs 'Types: deb deb-src' and apt-get update"

toolchain_versions() {
  local packages=("gcc-mingw-w64-${arch/_/-}-posix" "binutils-mingw-w64-${arch/_/-}" "mingw-w64-${arch/_/-}-dev")
  [ "$arch" = native ] && packages=(gcc binutils libc6-dev)
  dpkg-query -W -f='${Package} ${Version}\n' "${packages[@]}" cmake ninja-build 2>/dev/null
}
expected_stamp() {
  echo "libarchive $version"
  echo "arch $arch"
  local file
  [ ${#patch_files[@]} -gt 0 ] || echo "patch none"
  for file in "${patch_files[@]}"; do
    echo "patch $(basename "$file") $(sha256sum < "$file" | cut -d' ' -f1)"
  done
  [ ${#resource_files[@]} -gt 0 ] || echo "resource none"
  for file in "${resource_files[@]}"; do
    echo "resource $(basename "$file") $(sha256sum < "$file" | cut -d' ' -f1)"
  done
  [ "$c_locale" = 0 ] || echo "locale C"
  toolchain_versions
  echo "recipe $(sha256sum < "$self" | cut -d' ' -f1)"
}

up_to_date() {
  [ "$mode" = build ] && [ -f "$exe" ] && [ -f "$stamp" ] &&
    [ "$(cat "$stamp")" = "$(expected_stamp)" ]
}
if up_to_date; then echo "$exe"; exit 0; fi

# One build per cache at a time: helpers and test runs may start this
# together, and whoever waited finds the other's result.
exec 9>"$cache/.lock-$variant"
flock 9
if up_to_date; then echo "$exe"; exit 0; fi

dsc=$cache/source/libarchive_${version#*:}.dsc
fetch_source() {
  [ -f "$dsc" ] && return 0
  say "fetching libarchive $version source"
  (cd "$cache/source" && apt-get source -qq -d "libarchive=$version") \
    >"$cache/source/fetch.log" 2>&1 || {
    cat "$cache/source/fetch.log" >&2
    die "apt-get source libarchive=$version failed"
  }
  [ -f "$dsc" ] || die "apt-get source gave no $dsc"
}

write_toolchain_file() {
  cat >"$1" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $arch)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_AR $(command -v "$triplet-ar"))
set(CMAKE_RANLIB $(command -v "$triplet-ranlib"))
# Only the mingw-w64 sysroot: the build host's own libraries must never be found.
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# Builds bsdtar in the fresh folder $1 and copies it to $2.
build_into() {
  local work=$1 dest=$2 log=$1/build.log
  local src=$work/src obj=$work/obj
  (
    SECONDS=0
    # Locale and clock must not reach the binary.
    export LC_ALL=C TZ=UTC
    dpkg-source -x "$dsc" "$src"
    local file
    for file in "${patch_files[@]}"; do
      patch -d "$src" -p1 --no-backup-if-mismatch <"$file"
    done
    if [ "$c_locale" = 1 ]; then
      sed -i 's/setlocale(LC_ALL, "")/setlocale(LC_ALL, "C")/' "$src/tar/bsdtar.c"
      grep -q 'setlocale(LC_ALL, "C")' "$src/tar/bsdtar.c" || { echo "bsdtar.c: no setlocale(LC_ALL, \"\") to replace"; exit 1; }
    fi
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$src/debian/changelog" -STimestamp)
    export SOURCE_DATE_EPOCH
    local platform=()
    if [ "$arch" = native ]; then
      platform=(-DCMAKE_C_COMPILER=gcc)
    else
      write_toolchain_file "$work/toolchain.cmake"
      # The manifest goes in as a compiled resource object on the link line:
      # bsdtar's own CMake build has no place for one.
      local resources=
      if [ ${#resource_files[@]} -gt 0 ]; then
        "$triplet-windres" -O coff -I "$(dirname "${resource_files[0]}")" -i "${resource_files[0]}" -o "$work/resources.o"
        resources=" $work/resources.o"
      fi
      platform=(-DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake"
        -DCMAKE_EXE_LINKER_FLAGS="-static -s -Wl,--no-insert-timestamp$resources")
    fi

    # Everything optional off, bsdtar alone on: no compression or crypto
    # library, no iconv (Windows converts names itself through the code page),
    # no cpio/cat/tests. Taken from the source so a newer release's new
    # switches are off too. mingw-w64 has no POSIX regex and PCRE is one of
    # the libraries left out, so bsdtar comes without -s. The native build
    # takes the same switches, to be the same bsdtar.
    local options=() name
    for name in $(sed -n 's/^ *OPTION( *\(ENABLE_[A-Za-z0-9_]*\).*/\1/p' "$src/CMakeLists.txt" | sort -u); do
      options+=("-D$name=OFF")
    done
    options+=(-DENABLE_TAR=ON -DENABLE_TAR_SHARED=OFF -DPOSIX_REGEX_LIB=NONE)

    # The work folder differs between builds; map it away so no path leaks.
    local cflags="-ffile-prefix-map=$work=/plovex-tool"
    cmake -S "$src" -B "$obj" -G Ninja "${platform[@]}" \
      -DCMAKE_BUILD_TYPE=MinSizeRel \
      -DCMAKE_C_FLAGS="$cflags" \
      "${options[@]}"
    echo "configured after ${SECONDS}s"
    cmake --build "$obj" --target bsdtar -j2
    echo "compiled after ${SECONDS}s"
  ) >"$log" 2>&1 || { tail -n 40 "$log" >&2; die "build failed; log: $log"; }
  cp "$obj/bin/$built" "$dest"
}

# Refuses a binary that would need anything beyond Windows' own DLLs, or that
# carries the build's path or a compile date.
check_binary() {
  local bin=$1 work=$2 dll bad=0
  for dll in $("$triplet-objdump" -p "$bin" | sed -n 's/^\s*DLL Name: //p'); do
    case ${dll,,} in
      kernel32.dll|msvcrt.dll|advapi32.dll|user32.dll|bcrypt.dll) ;;
      *) say "$bin imports $dll, not one of the system DLLs allowed"; bad=1 ;;
    esac
  done
  # Held in a variable: grep -q closing a pipe early would fail it under pipefail.
  local text
  text=$("$triplet-strings" -a "$bin")
  if grep -qF "$work" <<<"$text"; then
    say "$bin contains the build path $work"; bad=1
  fi
  if grep -qE '(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9][0-9] (19|20)[0-9][0-9]' <<<"$text"; then
    say "$bin contains a date string"; bad=1
  fi
  if grep -qE '(^|[^0-9])[0-2][0-9]:[0-5][0-9]:[0-5][0-9]($|[^0-9])' <<<"$text"; then
    say "$bin contains a time of day"; bad=1
  fi
  return $bad
}

fetch_source

if [ "$mode" = verify ]; then
  # Two builds from scratch in folders of different names; the cached tool is
  # left alone. Differing binaries are kept beside it for a look with cmp -l.
  a=$(mktemp -d "$cache/repro-a.XXXXXX")
  b=$(mktemp -d "$cache/repro-b.XXXXXX")
  trap 'rm -rf "$a" "$b"' EXIT
  say "reproducibility: building $arch twice, in $a and $b"
  build_into "$a" "$a/quib_tar.exe"
  build_into "$b" "$b/quib_tar.exe"
  check_binary "$a/quib_tar.exe" "$a" || die "binary check failed"
  check_binary "$b/quib_tar.exe" "$b" || die "binary check failed"
  if ! cmp "$a/quib_tar.exe" "$b/quib_tar.exe" >&2; then
    cp "$a/quib_tar.exe" "$out_dir/repro-a.exe"
    cp "$b/quib_tar.exe" "$out_dir/repro-b.exe"
    die "NOT reproducible: see $out_dir/repro-a.exe and repro-b.exe"
  fi
  sum=$(sha256sum < "$a/quib_tar.exe" | cut -d' ' -f1)
  if [ -f "$exe" ]; then
    cmp -s "$a/quib_tar.exe" "$exe" && say "the cached $exe is the same" ||
      say "the cached $exe differs (older recipe or toolchain?)"
  fi
  echo "reproducible: $arch quib_tar.exe sha256 $sum"
  exit 0
fi

# Taken before the build: a patch or recipe changed meanwhile must not be
# named by a tool built without it.
stamp_text=$(expected_stamp)
work=$cache/build-$variant
rm -rf "$work" && mkdir -p "$work"
say "building $(basename "$exe") ($variant) from libarchive $version"
build_into "$work" "$work/$built"
if [ "$arch" != native ]; then
  check_binary "$work/$built" "$work" || die "binary check failed"
fi
# The stamp goes last, so no reader takes a half-replaced tool for current.
rm -f "$stamp"
mv -f "$work/$built" "$exe.new" && mv -f "$exe.new" "$exe"
echo "$stamp_text" >"$stamp"
mv -f "$work/build.log" "$out_dir/build.log"
rm -rf "$work"
say "built in ${SECONDS}s; log: $out_dir/build.log"
echo "$exe"
