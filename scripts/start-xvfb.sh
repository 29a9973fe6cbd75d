#!/usr/bin/env bash
# Starts Xvfb on a free display and prints it (":N").
set -euo pipefail
for n in $(seq 90 130); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && { echo ":$n"; exit 0; }
    sleep 0.1
  done
done
echo "no free X display" >&2
exit 1
