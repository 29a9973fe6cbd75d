#!/usr/bin/env bash
# Sets up if needed, builds, and starts Plovex under Wine on $DISPLAY. With
# no display it starts the program in Xvfb, saves a screenshot of the window
# and prints where.
#
# The program started is the shipped 32-bit build where this machine runs
# 32-bit x86 code, else its 64-bit twin (see scripts/env.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/setup.sh"
source "$here/env.sh"
cd "$PLOVEX_ROOT"
bash scripts/build.sh >/dev/null
exe=$PLOVEX_WIN_TREE/plovex.exe
echo "program: ${exe#$PLOVEX_ROOT/}" >&2

if [ -n "${DISPLAY:-}" ]; then
  exec wine "$exe"
fi

read -r display xvfb < <(bash scripts/start-xvfb.sh)
export DISPLAY=$display
wine "$exe" >/dev/null 2>&1 &
program=$!
shot=$PLOVEX_BUILD/plovex-window.png
for _ in $(seq 100); do
  id=$(xdotool search --name '^Plovex V1.0$' 2>/dev/null | head -n 1 || true)
  [ -n "$id" ] && break
  sleep 0.2
done
if [ -z "${id:-}" ]; then
  echo "the window did not appear" >&2
  kill "$program" 2>/dev/null; wineserver -k; kill "$xvfb"
  exit 1
fi
sleep 1
import -window "$id" "$shot"
echo "screenshot of the window: $shot"
wineserver -k
kill "$xvfb"
