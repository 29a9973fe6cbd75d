#!/usr/bin/env bash
# Sets up the machine if needed, builds everything and runs every test:
# the native unit tests, the tar tool's checks on real hard links (a native
# build of it) and on names beyond the code page (under Wine), the Windows
# tests under Wine, and the end-to-end run of the real program in Xvfb.
# Ends with "N passed, M failed".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/setup.sh" || { echo "setup failed"; echo "0 passed, 1 failed"; exit 1; }
source "$here/env.sh"
cd "$PLOVEX_ROOT"
bash scripts/build.sh || { echo "build failed"; echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
count() { passed=$((passed + $1)); failed=$((failed + $2)); }

# "N% tests passed, F tests failed out of T" -> counts.
count_ctest() {
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of' "$1" | tail -n 1)
  if [ -z "$line" ]; then count 0 1; return; fi
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  count $((total - bad)) "$bad"
}

program=${PLOVEX_WIN_TREE#$PLOVEX_ROOT/}/plovex.exe
echo "program under test: $program"
echo "($PLOVEX_WIN_WHY)"

echo "== shipped program"
if bash scripts/check-exe.sh build/win32/plovex.exe "$PLOVEX_TOOL_CACHE/i686/quib_tar.exe"; then count 1 0; else count 0 1; fi

echo "== native tests"
ctest --test-dir build/native --output-on-failure 2>&1 | tee build/native-ctest.log
count_ctest build/native-ctest.log

# A check script that prints "ok ..." and "FAIL ..." lines; a run that failed
# without naming a check (it could not start) counts as one failure.
count_checks() {
  local script=$1 log=$2 status passed_here failed_here
  bash "$script" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  passed_here=$(grep -c '^ok ' "$log")
  failed_here=$(grep -c '^FAIL ' "$log")
  [ "$status" != 0 ] && [ "$failed_here" = 0 ] && failed_here=1
  count "$passed_here" "$failed_here"
}

echo "== tar tool on files with several names"
count_checks scripts/tool/check-links.sh build/tool-links.log

echo "== tar tool on names beyond the code page"
count_checks scripts/tool/check-names.sh build/tool-names.log

echo "== Windows tests under $WINEARCH Wine"
read -r display xvfb < <(bash scripts/start-xvfb.sh)
export DISPLAY=$display
# One warm wineserver for the whole run; started apart from ctest so it
# cannot hold ctest's output pipe open.
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot >/dev/null 2>&1 </dev/null
ctest --test-dir "$PLOVEX_WIN_TREE" --output-on-failure --timeout 300 2>&1 | tee build/windows-ctest.log
count_ctest build/windows-ctest.log
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1

echo "== end to end"
if [ -f tests/e2e/run_e2e.py ]; then
  python3 tests/e2e/run_e2e.py --build-win "$PLOVEX_WIN_TREE" 2>&1 | tee build/e2e.log
  line=$(grep -E '^e2e: [0-9]+ passed, [0-9]+ failed' build/e2e.log | tail -n 1)
  if [ -n "$line" ]; then
    count "$(sed -E 's/^e2e: ([0-9]+) passed.*/\1/' <<<"$line")" "$(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")"
  else
    count 0 1
  fi
fi
kill "$xvfb"

echo "program under test: $program"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
