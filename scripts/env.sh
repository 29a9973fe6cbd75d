# Shared settings for the scripts; sourced, not run.
PLOVEX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PLOVEX_BUILD=${PLOVEX_BUILD:-$PLOVEX_ROOT/build}
export WINEPREFIX=${WINEPREFIX:-$PLOVEX_BUILD/wineprefix}
# 64-bit Wine: these machines cannot execute 32-bit x86 code at all.
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# The program runs with code page 936; Wine derives it from the locale.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
# Built once per machine, outside the source tree.
export PLOVEX_TOOL_CACHE=${PLOVEX_TOOL_CACHE:-/var/cache/plovex-tool}
