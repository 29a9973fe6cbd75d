#!/usr/bin/env bash
# Installs everything Plovex needs to build and test on Debian 12, then makes
# the Wine prefix. Idempotent: a second run only checks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"

packages=(
  build-essential cmake ninja-build googletest libgtest-dev
  mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 fonts-wine xvfb xdotool x11-utils x11-apps imagemagick libx11-dev
  locales fonts-wqy-microhei dpkg-dev patch xz-utils tar file python3
  libarchive-tools time clang-14 libclang-rt-14-dev
)
# The 32-bit loader, where the machine can run it: the shipped program is
# tested with it.
[ "$PLOVEX_WIN_BITS" = 32 ] && packages+=(wine32:i386)

need_install=0
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || { need_install=1; break; }
done

# The tar tool is built from libarchive's source, from Debian's deb-src
# index: enable it in whichever form the machine lists its sources.
if [ -f /etc/apt/sources.list.d/debian.sources ] &&
   ! grep -q '^Types:.*deb-src' /etc/apt/sources.list.d/debian.sources; then
  sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  need_install=1
fi
if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list &&
   ! grep -q '^deb-src ' /etc/apt/sources.list; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >>/etc/apt/sources.list
  need_install=1
fi
if [ "$PLOVEX_WIN_BITS" = 32 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_install=1
fi

if [ "$need_install" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${packages[@]}"
fi

# Every file the scripts and the build call or copy, with the package that
# brings it: a package that installed without it fails here, by name.
required=(
  "/usr/lib/wine/wine64 wine64"
  "/usr/share/wine/fonts/marlett.ttf fonts-wine"
  "/usr/bin/wineserver wine"
  "/usr/bin/Xvfb xvfb"
  "/usr/bin/xdotool xdotool"
  "/usr/bin/import imagemagick"
  "/usr/include/X11/Xlib.h libx11-dev"
  "/usr/src/googletest/CMakeLists.txt googletest"
  "/usr/bin/cmake cmake"
  "/usr/bin/ninja ninja-build"
  "/usr/bin/i686-w64-mingw32-g++-posix g++-mingw-w64-i686-posix"
  "/usr/bin/i686-w64-mingw32-objdump binutils-mingw-w64-i686"
  "/usr/bin/x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix"
  "/usr/bin/x86_64-w64-mingw32-objdump binutils-mingw-w64-x86-64"
  "/usr/bin/dpkg-source dpkg-dev"
  "/usr/bin/patch patch"
  "/usr/bin/gcc gcc"
  "/usr/bin/bsdtar libarchive-tools"
  "/usr/bin/time time"
  "/usr/bin/xz xz-utils"
  "/usr/bin/file file"
  "/usr/bin/python3 python3"
  "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc fonts-wqy-microhei"
  "/usr/sbin/locale-gen locales"
  "/usr/bin/clang++-14 clang-14"
  "/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a libclang-rt-14-dev"
)
[ "$PLOVEX_WIN_BITS" = 32 ] && required+=("/usr/lib/wine/wine wine32:i386")
missing=0
for item in "${required[@]}"; do
  file=${item% *}
  if [ ! -e "$file" ]; then
    echo "setup: $file is missing; it comes from the package ${item##* }" >&2
    missing=1
  fi
done
[ "$missing" = 0 ] || exit 1

# Wine takes the ANSI code page from the locale, but only a generated one:
# 936 from zh_CN, the program's; 1252 from en_US, for the tar tool's check
# on names under another code page.
generate=0
for name in zh_CN en_US; do
  locale -a 2>/dev/null | grep -qi "^$name.utf8\$" && continue
  sed -i "s/^# *\($name.UTF-8 UTF-8\)/\1/" /etc/locale.gen
  grep -q "^$name.UTF-8 UTF-8" /etc/locale.gen || echo "$name.UTF-8 UTF-8" >> /etc/locale.gen
  generate=1
done
[ "$generate" = 0 ] || locale-gen >/dev/null

bash "$here/scripts/make-prefix.sh"
