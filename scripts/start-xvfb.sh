#!/usr/bin/env bash
# Starts Xvfb and prints its display and process id (":N PID") once it
# accepts clients. Stop it with `kill PID`: a server that picked its own
# display keeps no lock file to look the process up by.
# Xvfb picks the number itself: it takes only a display where it can listen
# on every socket. A number chosen here from the files in /tmp could belong
# to a dead server's leftover socket, or to a server in another mount
# namespace that holds the abstract socket of that name; clients would then
# reach that other server, or none.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
trap 'rm -f "$fifo"' EXIT
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 </dev/null &
server=$!
number=
read -r -t 30 number <"$fifo" || true
if [ -z "$number" ] || ! kill -0 "$server" 2>/dev/null; then
  kill "$server" 2>/dev/null
  echo "Xvfb did not start" >&2
  exit 1
fi
echo ":$number $server"
