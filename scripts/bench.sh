#!/usr/bin/env bash
# Benchmarks: the packing job against the bundled tool run directly under
# Wine on the same files, and the program's CPU use while the tool packs.
# Not part of the tests. Needs build/win64 (plovex.exe, tests/e2e probe) and
# build/native (xdnd_drop). Extra arguments go to tests/e2e/bench.py, e.g.
#   scripts/bench.sh --runs 5 --big-mb 256
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exec /usr/bin/python3 "$here/tests/e2e/bench.py" "$@"
