#!/usr/bin/env bash
# Builds the bundled tar tool and the three trees:
#   build/native  portable code and its tests (Linux)
#   build/win32   the shipped 32-bit plovex.exe and its tests
#   build/win64   its 64-bit twin: the same sources, tested where the machine
#                 cannot run 32-bit code (scripts/env.sh chooses)
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$PLOVEX_ROOT"

tool32=$(bash scripts/build-tool.sh i686 | tail -n 1)
tool64=$(bash scripts/build-tool.sh x86_64 | tail -n 1)

configure() {
  local dir=$1; shift
  [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
configure build/native
configure build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DPLOVEX_TOOL_EXE="$tool32"
configure build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DPLOVEX_TOOL_EXE="$tool64"
