#!/usr/bin/env bash
# Benchmarks: the packing job against the bundled tool run directly under
# Wine on the same files, and the program's CPU use while the tool packs.
# Not part of the tests. Runs the build under test (build/win32 where the
# machine runs 32-bit code, else build/win64) and needs build/native
# (xdnd_drop). Extra arguments go to tests/e2e/bench.py, e.g.
#   scripts/bench.sh --runs 5 --big-mb 256
#   scripts/bench.sh --cases e --runs 1   (the tool's memory on 100,000 files)
#   scripts/bench.sh --cases f            (a paste of 100,000 names, against a
#                                          bare list box's floor)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
exec /usr/bin/python3 "$here/tests/e2e/bench.py" "$@"
