#!/usr/bin/python3
"""Benchmarks of the program against its own bundled tool run directly under
Wine on the same files. Run through scripts/bench.sh; not part of the tests.

  (a) one large file, (b) many 4 KB files: wall time of a packing job (from
      the save dialog's confirmation to the buttons coming back) against
      `wine quib_tar.exe -cf out.tar files...` run in the files' folder;
  (c) the program's CPU seconds per wall second while the tool packs, from
      /proc/<pid>/stat of the plovex.exe process.

Runs are interleaved (direct, program, direct, program, ...) and the median
of each side is reported.
"""
import argparse
import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from cpu_watch import CpuWatch  # noqa: E402
from harness import (ROOT, START_PACKING, Harness, ScenarioFailure, Tools, centre, chosen_win_tree, control_rect,  # noqa: E402
                     windows_path)
from scenario_support import drop_onto_list, make_large_file  # noqa: E402

def program_run(h, app, destination, tool_dir=None):
    """One packing job; returns (wall seconds, CPU rate while the tool ran)."""
    state = app.state()
    h.click_at(centre(control_rect(state, START_PACKING)))
    watch = CpuWatch(h, app.proc.pid, tool_dir)
    watch.start()
    # Quiet tracking: only the buttons are looked at, no message disturbs the job.
    _, answer = app.probe(["save", windows_path(destination), 20000, 3600000, 50], timeout=3700, check=False)
    watch.stop()
    if not answer or "track" not in answer or answer["track"]["completed"] != 1:
        raise ScenarioFailure(f"the program's job did not finish: {answer}")
    final = answer["track"]["states"][-1]
    if final[0] != 100:
        raise ScenarioFailure(f"the program's job failed (progress {final[0]})")
    return answer["track"]["elapsed_ms"] / 1000.0, watch.tool_cpu_rate(), watch


def direct_run(h, tool_dir, files, destination):
    cmd = ["wine", str(tool_dir / "quib_tar.exe"), "-cf", windows_path(destination)] + [p.name for p in files]
    started = time.monotonic()
    status, _ = h.run_wine(cmd, 3600, cwd=files[0].parent)
    elapsed = time.monotonic() - started
    if status != 0 or not destination.exists():
        raise ScenarioFailure(f"the tool run directly failed (status {status})")
    return elapsed


def make_small_files(directory, count, size):
    files = []
    for i in range(count):
        p = directory / f"s{i:05d}.bin"
        p.write_bytes(os.urandom(size))
        files.append(p)
    return files


def main():
    p = argparse.ArgumentParser(description="Plovex benchmarks")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--big-mb", type=int, default=512)
    p.add_argument("--small-count", type=int, default=2000)
    p.add_argument("--build-win", default=chosen_win_tree())
    p.add_argument("--build-native", default=str(ROOT / "build" / "native"))
    p.add_argument("--exe")
    p.add_argument("--probe")
    p.add_argument("--url-log")
    p.add_argument("--drop-target")
    p.add_argument("--xdnd")
    p.add_argument("--display", type=int)
    p.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = p.parse_args()

    tools, missing = Tools.locate(args)
    if missing:
        print(f"bench: not built: {', '.join(missing)}", file=sys.stderr)
        return 1
    h = Harness(tools, display=args.display, keep=args.keep)
    rows = []
    try:
        h.start()
        tool_dir = h.workdir / "tool"
        datasets = []
        big = h.scratch("big")
        datasets.append((f"(a) 1 file of {args.big_mb} MB", [make_large_file(big / "big.bin", args.big_mb << 20)]))
        small = h.scratch("small")
        datasets.append((f"(b) {args.small_count} files of 4 KB", make_small_files(small, args.small_count, 4096)))
        out = h.scratch("out")

        for label, files in datasets:
            app = h.start_app(f"bench-{len(rows)}.log")
            for start in range(0, len(files), 500):
                drop_onto_list(h, app, files[start:start + 500], min(start + 500, len(files)))
            if not (tool_dir / "quib_tar.exe").exists():
                # A first job, untimed, warms the caches and yields the tool.
                _, _, watch = program_run(h, app, out / "warm-up.tar", tool_dir)
                (out / "warm-up.tar").unlink()
                if not watch.captured:
                    raise ScenarioFailure("could not catch the bundled tool in the work folder")
            direct, program, rates = [], [], []
            for r in range(args.runs):
                direct.append(direct_run(h, tool_dir, files, out / "direct.tar"))
                (out / "direct.tar").unlink()
                wall, rate, _ = program_run(h, app, out / "program.tar")
                (out / "program.tar").unlink()
                program.append(wall)
                if rate is not None:
                    rates.append(rate)
            h.finish_app(app)
            rows.append((label, statistics.median(direct), statistics.median(program),
                         statistics.median(rates) if rates else None))
    finally:
        h.stop()

    print(f"{'case':<28}{'tool direct (s)':>17}{'program (s)':>14}{'ratio':>8}{'program CPU/s while tool packs':>33}")
    for label, direct, program, rate in rows:
        rate_text = f"{rate:.3f}" if rate is not None else "n/a (tool too quick)"
        print(f"{label:<28}{direct:>17.2f}{program:>14.2f}{program / direct:>8.2f}{rate_text:>33}")
    print(f"medians of {args.runs} interleaved runs each")
    return 0


if __name__ == "__main__":
    sys.exit(main())
