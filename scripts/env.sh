# Shared settings for the scripts; sourced, not run.
PLOVEX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PLOVEX_BUILD=${PLOVEX_BUILD:-$PLOVEX_ROOT/build}

# The shipped program is the 32-bit build, and it is the one tested wherever
# this machine executes 32-bit x86 code; elsewhere its 64-bit twin is. The
# choice is made once per shell and kept in PLOVEX_WIN_BITS.
if [ -z "${PLOVEX_WIN_BITS:-}" ]; then
  if bash "$PLOVEX_ROOT/scripts/runs-32bit-code.sh" 2>/dev/null; then
    PLOVEX_WIN_BITS=32
    PLOVEX_WIN_WHY="this machine executes 32-bit x86 code"
  else
    PLOVEX_WIN_BITS=64
    PLOVEX_WIN_WHY="this machine cannot execute 32-bit x86 code, so its 64-bit twin is tested"
  fi
fi
PLOVEX_WIN_WHY=${PLOVEX_WIN_WHY:-PLOVEX_WIN_BITS=$PLOVEX_WIN_BITS was given}
export PLOVEX_WIN_BITS PLOVEX_WIN_WHY
export PLOVEX_WIN_TREE=$PLOVEX_BUILD/win$PLOVEX_WIN_BITS
export WINEPREFIX=${WINEPREFIX:-$PLOVEX_BUILD/wineprefix$PLOVEX_WIN_BITS}
# The Wine loader is named explicitly: Debian's `wine` launcher picks the
# 32-bit loader whenever wine32 is installed, whatever the prefix and the
# program. scripts/wine-bin puts `wine` on PATH as this loader, for CTest
# and the test driver too.
if [ "$PLOVEX_WIN_BITS" = 32 ]; then
  export WINEARCH=win32 WINELOADER=/usr/lib/wine/wine
else
  export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64
fi
case ":$PATH:" in
  *":$PLOVEX_ROOT/scripts/wine-bin:"*) ;;
  *) export PATH=$PLOVEX_ROOT/scripts/wine-bin:$PATH ;;
esac
export WINEDEBUG=${WINEDEBUG:--all}
# The program runs with code page 936; Wine derives it from the locale.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
# Built once per machine, outside the source tree.
export PLOVEX_TOOL_CACHE=${PLOVEX_TOOL_CACHE:-/var/cache/plovex-tool}
