#!/usr/bin/python3
"""End-to-end run: the real plovex.exe under Wine in its own X server, driven
from outside. Prints "PASS name" or "FAIL name: reason" per scenario and
ends with "e2e: N passed, M failed"; the exit status is non-zero on any
failure.

By default the tools are taken from the build tree under test (build/win32
where this machine runs 32-bit code, else build/win64: plovex.exe, probe.exe,
url_log.exe, drop_target.exe) and build/native (xdnd_drop).
"""
import argparse
import sys
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree

# Importing registers the scenarios, in this order.
import scenarios_window  # noqa: E402,F401
import scenarios_packing  # noqa: E402,F401
import scenarios_staging  # noqa: E402,F401
import scenarios_stop  # noqa: E402,F401
import scenarios_reasons  # noqa: E402,F401
import scenarios_room  # noqa: E402,F401
import scenarios_paste  # noqa: E402,F401
from harness import ROOT, Harness, ScenarioFailure, Tools, chosen_win_tree  # noqa: E402
from scenario_support import SCENARIOS  # noqa: E402


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build-win", default=chosen_win_tree(), help="mingw build tree to take the exes from")
    p.add_argument("--build-native", default=str(ROOT / "build" / "native"), help="native tree with xdnd_drop")
    p.add_argument("--exe", help="plovex.exe to test")
    p.add_argument("--probe", help="probe.exe")
    p.add_argument("--url-log", help="url_log.exe")
    p.add_argument("--drop-target", help="drop_target.exe")
    p.add_argument("--xdnd", help="xdnd_drop")
    p.add_argument("--display", type=int, help="X display number to use (default: a free one)")
    p.add_argument("--only", help="comma-separated scenario names")
    p.add_argument("--list", action="store_true", help="list the scenarios and exit")
    p.add_argument("--keep", action="store_true", help="keep the scratch folder")
    p.add_argument("--verbose", action="store_true", help="print tracebacks of failures")
    return p.parse_args()


def recover(harness):
    """Ends everything a scenario left behind; the run goes on even if that
    does not fully succeed."""
    try:
        harness.reset_wine()
    except Exception as error:
        print(f"# could not reset Wine after the scenario: {error}", flush=True)


def main():
    args = parse_args()
    chosen = SCENARIOS
    if args.list:
        for name, _ in SCENARIOS:
            print(name)
        return 0
    if args.only:
        wanted = args.only.split(",")
        unknown = [w for w in wanted if w not in dict(SCENARIOS)]
        if unknown:
            print(f"unknown scenarios: {', '.join(unknown)}", file=sys.stderr)
            return 2
        chosen = [(n, f) for n, f in SCENARIOS if n in wanted]

    tools, missing = Tools.locate(args)
    if missing:
        for name, _ in chosen:
            print(f"FAIL {name}: not built: {', '.join(missing)}")
        print(f"e2e: 0 passed, {len(chosen)} failed")
        return 1

    total = len(chosen)
    harness = Harness(tools, display=args.display, keep=args.keep)
    passed = failed = 0
    try:
        try:
            harness.start()
            print(f"# display {harness.display}, prefix {harness.prefix}, scratch {harness.workdir}", flush=True)
        except Exception as error:
            for name, _ in chosen:
                print(f"FAIL {name}: the harness could not start: {error}", flush=True)
            chosen = []
        for name, run in chosen:
            started = time.monotonic()
            try:
                run(harness)
                print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
                passed += 1
            except Exception as error:  # one scenario's fault must not stop the run
                reason = str(error) if isinstance(error, ScenarioFailure) else f"{type(error).__name__}: {error}"
                print(f"FAIL {name}: {reason}", flush=True)
                if args.verbose:
                    traceback.print_exc()
                failed += 1
                harness.keep_logs = True
                recover(harness)
            else:
                # Whatever a passing scenario left running is ended too.
                if harness.apps:
                    recover(harness)
            harness.clear_scratch()
    finally:
        harness.stop()
    failed = total - passed
    print(f"e2e: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
