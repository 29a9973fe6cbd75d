#!/usr/bin/env bash
# Stops the Xvfb that start-xvfb.sh started on display $1.
n=${1#:}
pid=$(cat "/tmp/.X$n-lock" 2>/dev/null | tr -d ' ')
[ -n "$pid" ] && kill "$pid" 2>/dev/null
exit 0
