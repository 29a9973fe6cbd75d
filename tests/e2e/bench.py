#!/usr/bin/python3
"""Benchmarks of the program against its own bundled tool run directly under
Wine on the same files. Run through scripts/bench.sh; not part of the tests.

  (a) one large file on the temporary folder's volume (drive C:);
  (b) many 4 KB files there;
  (c) one very large file on another volume: a tmpfs that the prefix sees
      as drive T:;
  (d) one dropped folder of many 4 KB files on drive C:;
  (e) one dropped folder of very many 1-byte files on drive C:, for the
      tool's memory: staged, each file has a second name.
  (f) very many files (100,000) of one folder put on the clipboard as the
      shell's Copy puts them, then Ctrl+V: the time from the key to the last
      row and the window's slowest answer meanwhile, against a floor timed
      in the same invocation (paste_floor: a bare window reading the same
      block and adding the same rows to a list box with its drawing off);
      one job over the pasted rows against the tool run directly on the
      same files (their names in a names file, as a job gives them), as in
      (e); "删除全部" of the rows, then a drop of the first 20,000 of them
      (--drop-count: Wine hands a drop's list to the window's thread on that
      thread's stack, and a list of 100,000 paths does not fit there).

Each program run is one packing job, from the save dialog's confirmation to
the buttons coming back, against `wine quib_tar.exe -cf out.tar names...`
run in the files' folder. Runs are interleaved (direct, program, direct,
program, ...) and the medians are reported. With --baseline-exe another build
(an earlier one, say) takes its turn after each program run, in a window of
its own like the program's, and the two are compared; the two take turns
going first. Each timed run starts once the disk has taken every earlier
write.

During each job the probe asks the progress bar for its position every
50 ms (one message, answered only when the program dispatches) and times
each answer. The phases are read from outside, from the work folder as it
changes (polled every 10 ms): staging from the staging folder's creation to
the script's, tool from there to the marker, move until the archive has
left the work folder, clean-up until the work folder is gone. (The bar
cannot tell them: while the program does not dispatch, its answers wait.)
The direct run bears the same watchers (the phases' and the CPU watch,
over a work folder that stays absent), so that their load falls on both.
The questions fall on the job alone, and under Wine each one is work for
the server process that every file call of the tool waits on too: so each
round also runs the tool directly while the probe asks an idle window of
the program the same way (its bar every 50 ms, with the same server watch),
and the job is set against both direct runs.
The program's CPU seconds per wall second while the tool runs come from
/proc/<pid>/stat; the tool's peak memory (VmHWM, run by the program on the
staged names and run directly on the files themselves) from
/proc/<pid>/status.

After each direct run, floor_probe times through the program's own Win32
layer what every job does besides the tool's work: the hidden start of the
job's script over no names, against the tool run directly on no names, and
for each file of the case's folder on drive C: the staging link and the
after-tool check. The tool run directly plus these is the floor: what
every job adds to the tool and cannot leave out (the survey, the folders
and the clean-up are left out of it; the tool reads a staged tree of 64
names a folder somewhat faster than thousands in one folder, so a job may
come in a little under it). Between links and checks it also runs the
job's script over the names it staged, hidden, as a job starts it: links,
that run and checks are a job without its window.
"""
import argparse
import contextlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from cpu_watch import CpuWatch, ToolPeakWatch  # noqa: E402
from harness import (DELETE_ALL, LIST_BOX, START_PACKING, Harness, ROOT, ScenarioFailure, Tools, centre, find_built,  # noqa: E402
                     chosen_win_tree, control_rect, windows_path)
from scenario_support import drop_onto_list, focus_list_box, make_large_file  # noqa: E402
from scenarios_paste import RowWatch, many_files, paste_watched, put_many_on_clipboard  # noqa: E402

ANSWER_POLL_MS = 50


class PhaseWatch(threading.Thread):
    """Times when the work folder passes each step of a job."""

    def __init__(self, work, archive_name):
        super().__init__(daemon=True)
        # The tool names the archive "archive.tar" in the work folder; an
        # older build (a baseline) named it as the destination.
        self.work, self.archives = work, [work / archive_name, work / "archive.tar"]
        self.marks = {}
        self.stop_flag = threading.Event()

    def run(self):
        while not self.stop_flag.is_set():
            now = time.monotonic()
            steps = (("staging", lambda: (self.work / "files").is_dir()),
                     ("script", lambda: (self.work / "tar.bat").exists()),
                     ("marker", lambda: (self.work / "quib").exists()),
                     ("moved", lambda: not any(a.exists() for a in self.archives)),
                     ("gone", lambda: not self.work.exists()))
            for name, reached in steps:
                if name in self.marks:
                    continue
                if not reached():
                    break
                self.marks[name] = now
            self.stop_flag.wait(0.01)

    def stop(self):
        self.stop_flag.set()
        self.join()

    def phases(self):
        """(staging, tool, move, clean-up) seconds, None where not seen."""
        order = ["staging", "script", "marker", "moved", "gone"]
        return [self.marks[b] - self.marks[a] if a in self.marks and b in self.marks else None
                for a, b in zip(order, order[1:])]


def program_run(h, app, destination, tool_dir=None, start_button=None):
    """One packing job; returns a dict of what was measured. `start_button`:
    where "开始打包" is, asked before a long list came (the window's state
    lists every row)."""
    h.click_at(start_button or centre(control_rect(app.state(), START_PACKING)))
    watch = CpuWatch(h, app.proc.pid, tool_dir)
    watch.start()
    steps = PhaseWatch(h.work_folder(), destination.name)
    steps.start()
    peak = ToolPeakWatch(h)
    peak.start()
    _, answer = app.probe(["save", windows_path(destination), 20000, 3600000, 0, ANSWER_POLL_MS], timeout=3700,
                          check=False)
    peak.stop()
    steps.stop()
    watch.stop()
    if not answer or "track" not in answer or answer["track"]["completed"] != 1:
        raise ScenarioFailure(f"the program's job did not finish: {answer}")
    track = answer["track"]
    states = track["states"]
    if states[-1][0] != 100:
        raise ScenarioFailure(f"the program's job failed (progress {states[-1][0]})")
    return {
        "wall": track["elapsed_ms"] / 1000.0,
        "phases": steps.phases(),
        "cpu": watch.tool_cpu_rate(),
        "answers": track["answers"],
        "between": sorted({s[0] for s in states if 20 < s[0] < 70}),
        "watch": watch,
        "tool_kb": peak.peak_kb,
    }


def direct_run(h, tool_dir, folder, names, destination, asked=False):
    """(seconds, the tool's peak memory in kB or None); with `asked`, while
    an idle window is asked beside it."""
    cmd = ["wine", str(tool_dir / "quib_tar.exe"), "-cf", windows_path(destination)] + names
    # The job's watchers run here too, looking at what stays unchanged (the
    # CPU watch at this process): on two cores they slowed the bare tool by
    # a few per cent, and it must bear the same as the job.
    steps = PhaseWatch(h.work_folder(), destination.name)
    load = CpuWatch(h, os.getpid())
    peak = ToolPeakWatch(h)
    for watch in (steps, load, peak):
        watch.start()
    with AskedWindow(h) if asked else contextlib.nullcontext():
        started = time.monotonic()
        status, _ = h.run_wine(cmd, 3600, cwd=folder)
        elapsed = time.monotonic() - started
    for watch in (steps, load, peak):
        watch.stop()
    if status != 0 or not destination.exists():
        raise ScenarioFailure(f"the tool run directly failed (status {status})")
    return elapsed, peak.peak_kb


class AskedWindow:
    """An idle window of the program asked by the probe as a job's window is
    asked, from entering until leaving: the benchmark's own load, for a
    direct run to bear it too."""

    def __init__(self, h):
        self.h = h

    def __enter__(self):
        h = self.h
        self.app = h.start_app()
        folder = h.scratch("asked")
        self.until, self.out = folder / "stop", folder / "answers"
        self.until.unlink(missing_ok=True)
        with open(self.out, "wb") as out:
            self.proc = subprocess.Popen(["wine", str(h.tools.probe), "--hwnd", self.app.hwnd, "ask", "3600000",
                                          str(ANSWER_POLL_MS), windows_path(self.until)],
                                         env=h.env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                                         cwd=h.workdir)
        h.wait_until("the probe asking the idle window", lambda: b"asking" in self.out.read_bytes(), 60, 0.05)
        return self

    def __exit__(self, *failure):
        self.until.touch()
        status = self.proc.wait(60)
        lines = self.out.read_bytes().decode().splitlines()
        self.h.finish_app(self.app)
        if failure[0] is None:
            asked = json.loads(lines[-1])["answers"]["asked"] if status == 0 and len(lines) == 2 else 0
            if not asked:
                raise ScenarioFailure(f"the probe asked the idle window nothing (status {status})")
        return False


def drive_c_path(h, unix_path):
    """The path the program is given for a file under the prefix's drive C:
    (the dropped files are read there, on the temporary folder's volume)."""
    return "C:\\" + str(Path(unix_path).relative_to(h.prefix / "drive_c")).replace("/", "\\")


def floor_run(h, floor_probe, tool_dir, source_folder):
    """(the hidden start's extra seconds, links, checks, the script's run over
    the staged names) for one round: what a job cannot leave out, besides
    what the tool does run directly; and the tool phase of a job without its
    window."""
    starts = 3
    work = h.work_folder().parent / "plovex-floor"
    shutil.rmtree(work, ignore_errors=True)
    status, out = h.run_wine(["wine", str(floor_probe), drive_c_path(h, work), windows_path(tool_dir / "quib_tar.exe"),
                              drive_c_path(h, source_folder), str(starts)], 3600)
    if status != 0:
        raise ScenarioFailure(f"floor_probe failed (status {status})")
    timed = json.loads(out.decode())
    # The tool's own start and its empty archive, which the direct run has too.
    names = h.scratch("floor") / "empty-names"
    names.write_bytes(b"")
    bare = []
    for _ in range(starts):
        started = time.monotonic()
        status, _ = h.run_wine(["wine", str(tool_dir / "quib_tar.exe"), "-cf", "empty.tar", "-T", names.name], 60,
                               cwd=names.parent)
        bare.append(time.monotonic() - started)
        if status != 0:
            raise ScenarioFailure(f"the tool run directly on no names failed (status {status})")
    return (statistics.median(timed["starts"]) - statistics.median(bare), timed["links"], timed["checks"],
            timed["staged_run"])


def make_small_files(directory, count, size):
    directory.mkdir(parents=True, exist_ok=True)
    files = []
    for i in range(count):
        p = directory / f"s{i:05d}.bin"
        p.write_bytes(os.urandom(size))
        files.append(p)
    return files


class Case:
    """One data set: what is dropped, and how the tool is run on it directly."""

    def __init__(self, label, dropped, folder, names, files_folder=None):
        self.label, self.dropped, self.folder, self.names = label, dropped, folder, names
        # Where its files lie on drive C:, for the floor; None elsewhere.
        self.files_folder = files_folder


def start_with_files(h, case, exe):
    """A fresh program window with the case's files on its list."""
    app = h.start_app(exe=exe)
    for start in range(0, len(case.dropped), 500):
        drop_onto_list(h, app, case.dropped[start:start + 500], min(start + 500, len(case.dropped)))
    return app


def summary(program, direct, asked):
    """The columns after the direct tool's times for one program's runs."""
    wall = statistics.median([r["wall"] for r in program])
    parts = [median([r["phases"][i] for r in program]) for i in range(4)]
    parts = [float("nan") if x is None else x for x in parts]
    cpu = median([r["cpu"] for r in program])
    slowest = max(r["answers"]["slowest_ms"] for r in program)
    over = max(r["answers"]["over_250_ms"] + r["answers"]["unanswered"] for r in program)
    between = min((r["between"] for r in program), key=len)
    cpu_text = f"{cpu:.3f}" if cpu is not None else "n/a"
    return (f"{wall:>9.2f}{wall / direct:>7.2f}{wall / asked:>7.2f}"
            + "".join(f"{x:>9.2f}" if i == 0 else f"{x:>10.2f}" if i == 3 else f"{x:>7.2f}"
                      for i, x in enumerate(parts))
            + f"{cpu_text:>15}{slowest:>13} ms{over:>9}  {len(between)}: {between}")


def phases_text(phases):
    return ", ".join("n/a" if t is None else f"{t:.2f}" for t in phases)


def spread(values):
    return f"{min(values):.2f}-{max(values):.2f} ({max(values) / min(values) - 1:.0%} apart)"


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def megabytes(kb):
    return "n/a" if kb is None else f"{kb / 1024:.1f} MB"


def paste_runs(h, paste_floor, files, runs, programs, drop_count, tool_dir, archives):
    """Case (f): for each round, the floor, then each build's paste, its job
    over the pasted rows, "删除全部" and a drop, then the tool run directly on
    the same files (once a job has yielded the tool). Returns the floors, by
    build each round's times, and the jobs as a row of the cases' table."""
    put_many_on_clipboard(h, files)
    floors, measured = [], {kind: [] for kind, _ in programs}
    jobs, direct, asked, direct_kb = {kind: [] for kind, _ in programs}, [], [], []
    # Far too many names for a command line: the tool reads them from a file,
    # as it does in a job.
    names = h.scratch("pasted-names") / "names.txt"
    names.write_bytes(b"".join(p.name.encode() + b"\n" for p in files))
    for run in range(runs):
        status, out = h.run_wine(["wine", str(paste_floor)], 600)
        lines = [l for l in out.decode().splitlines() if l.strip()]
        floor = json.loads(lines[-1]) if status == 0 and lines else None
        if not floor or floor["rows"] != len(files):
            raise ScenarioFailure(f"paste_floor: {status} {lines[-3:]}")
        floors.append(floor["floor_ms"] / 1000)
        for kind, exe in programs if run % 2 == 0 else programs[::-1]:
            app = h.start_app(exe=exe)
            # Where the buttons are, asked before the list fills: the state lists every row.
            state = app.state()
            delete_all, list_box = centre(control_rect(state, DELETE_ALL)), centre(control_rect(state, LIST_BOX))
            start_button = centre(control_rect(state, START_PACKING))
            focus_list_box(h, app)
            pasted, paste_answer = paste_watched(h, app, len(files), limit_ms=600000, poll_ms=10)
            if paste_answer["rows"] != len(files):
                raise ScenarioFailure(f"{kind}: the paste left {paste_answer['rows']} rows")
            print(f"(f) run {run + 1} {kind}: paste {pasted:.2f} s, {paste_answer}; floor {floors[-1]:.2f} s",
                  file=sys.stderr, flush=True)
            os.sync()
            jobs[kind].append(program_run(h, app, archives / "program.tar", tool_dir, start_button))
            timed = jobs[kind][-1]
            print(f"(f) run {run + 1} {kind}: the job {timed['wall']:.2f} s (phases {phases_text(timed['phases'])}),"
                  f" slowest answer {timed['answers']['slowest_ms']} ms; the tool's peak memory"
                  f" {megabytes(timed['tool_kb'])}", file=sys.stderr, flush=True)
            (archives / "program.tar").unlink()
            watch = RowWatch(h, app, 0, 60000, poll_ms=10)
            h.xdotool("mousemove", *delete_all)
            time.sleep(0.15)
            started = time.monotonic()
            h.xdotool("click", "1")
            done, delete_answer = watch.result(120)
            deleted = done - started
            print(f"(f) run {run + 1} {kind}: 删除全部 {deleted:.2f} s, {delete_answer}", file=sys.stderr, flush=True)
            watch = RowWatch(h, app, drop_count, 120000, poll_ms=10)
            started = time.monotonic()
            status = h.drop(files[:drop_count], list_box, timeout_ms=120000)
            done, drop_answer = watch.result(180)
            if status != 0 or drop_answer["rows"] != drop_count:
                raise ScenarioFailure(f"{kind}: the drop ({status}) left {drop_answer['rows']} rows")
            measured[kind].append({"paste": pasted, "paste_slowest": paste_answer["slowest_ms"],
                                   "paste_unanswered": paste_answer["unanswered"], "drop": done - started,
                                   "drop_slowest": drop_answer["slowest_ms"], "delete_all": deleted,
                                   "delete_slowest": delete_answer["slowest_ms"]})
            m = measured[kind][-1]
            print(f"(f) run {run + 1} {kind}: paste {m['paste']:.2f} s (slowest answer {m['paste_slowest']} ms),"
                  f" floor {floors[-1]:.2f} s; drop {m['drop']:.2f} s (slowest {m['drop_slowest']} ms);"
                  f" 删除全部 {m['delete_all']:.2f} s (slowest {m['delete_slowest']} ms)", file=sys.stderr, flush=True)
            h.finish_app(app)
        if not (tool_dir / "quib_tar.exe").exists():
            raise ScenarioFailure("could not catch the bundled tool in the work folder")
        for beside in (False, True) if run % 2 == 0 else (True, False):
            os.sync()
            seconds, kb = direct_run(h, tool_dir, files[0].parent, ["-T", windows_path(names)],
                                     archives / "direct.tar", beside)
            (asked if beside else direct).append(seconds)
            if not beside:
                direct_kb.append(kb)
            (archives / "direct.tar").unlink()
        print(f"(f) run {run + 1}: the tool directly {direct[-1]:.2f} s, with a window asked beside {asked[-1]:.2f} s;"
              f" its peak memory {megabytes(direct_kb[-1])}", file=sys.stderr, flush=True)
    label = f"(f) job, {len(files)} pasted"
    return floors, measured, (label, direct, asked, jobs, median(direct_kb), [])


def main():
    p = argparse.ArgumentParser(description="Plovex benchmarks")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--big-mb", type=int, default=512)
    p.add_argument("--huge-mb", type=int, default=1024)
    p.add_argument("--small-count", type=int, default=2000)
    p.add_argument("--many-count", type=int, default=100000, help="files in the folder of case (e)")
    # (e) takes minutes per run under Wine: only when asked for.
    p.add_argument("--cases", default="abcd", help="which of the cases a, b, c, d, e, f to run")
    p.add_argument("--paste-count", type=int, default=100000, help="files pasted in case (f)")
    p.add_argument("--drop-count", type=int, default=20000, help="of those, the files dropped in case (f)")
    p.add_argument("--build-win", default=chosen_win_tree())
    p.add_argument("--build-native", default=str(ROOT / "build" / "native"))
    p.add_argument("--exe")
    p.add_argument("--baseline-exe", help="another build of the program, timed in turn with the one under test")
    p.add_argument("--probe")
    p.add_argument("--floor-probe")
    p.add_argument("--url-log")
    p.add_argument("--drop-target")
    p.add_argument("--xdnd")
    p.add_argument("--display", type=int)
    p.add_argument("--keep", action="store_true", help="keep the scratch folder")
    p.add_argument("--existing-destination", action="store_true",
                   help="an older archive stands at the destination of every job, to be replaced")
    args = p.parse_args()

    tools, missing = Tools.locate(args)
    floor_probe = Path(args.floor_probe) if args.floor_probe else find_built(Path(args.build_win), "floor_probe.exe")
    if floor_probe is None or not floor_probe.is_file():
        missing.append("floor_probe")
    paste_floor = find_built(Path(args.build_win), "paste_floor.exe")
    if "f" in args.cases and (paste_floor is None or not paste_floor.is_file()):
        missing.append("paste_floor")
    if missing:
        print(f"bench: not built: {', '.join(missing)}", file=sys.stderr)
        return 1
    h = Harness(tools, display=args.display, keep=args.keep)
    rows = []
    pastes = None
    on_c = shm = drive = None
    try:
        h.start()
        tool_dir = h.workdir / "tool"
        # Drive C: is the temporary folder's volume; T: a tmpfs of its own.
        on_c = h.prefix / "drive_c" / "plovex-bench"
        shutil.rmtree(on_c, ignore_errors=True)
        shm = Path(tempfile.mkdtemp(prefix="plovex-bench-", dir="/dev/shm"))
        drive = h.prefix / "dosdevices" / "t:"
        if drive.is_symlink():
            drive.unlink()
        drive.symlink_to(shm)
        cases = []
        if "a" in args.cases:
            (on_c / "big").mkdir(parents=True)
            big = make_large_file(on_c / "big" / "big.bin", args.big_mb << 20)
            cases.append(Case(f"(a) 1 file of {args.big_mb} MB", [big], big.parent, [big.name], big.parent))
        if "b" in args.cases:
            small = make_small_files(on_c / "small", args.small_count, 4096)
            cases.append(Case(f"(b) {args.small_count} files of 4 KB", small, on_c / "small", [f.name for f in small],
                              on_c / "small"))
        if "c" in args.cases:
            huge = make_large_file(shm / "huge.bin", args.huge_mb << 20)
            cases.append(Case(f"(c) 1 file of {args.huge_mb} MB, T:", [huge], shm, [huge.name]))
        if "d" in args.cases:
            make_small_files(on_c / "tree" / "folder", args.small_count, 4096)
            cases.append(Case(f"(d) folder of {args.small_count} files", [on_c / "tree" / "folder"], on_c / "tree",
                              ["folder"], on_c / "tree" / "folder"))
        if "e" in args.cases:
            make_small_files(on_c / "many" / "folder", args.many_count, 1)
            cases.append(Case(f"(e) folder, {args.many_count} × 1 B", [on_c / "many" / "folder"],
                              on_c / "many", ["folder"], on_c / "many" / "folder"))
        out = h.scratch("out")

        programs = [("program", None)] + ([("baseline", Path(args.baseline_exe))] if args.baseline_exe else [])
        for case in cases:
            if not (tool_dir / "quib_tar.exe").exists():
                # A first job, untimed, warms the caches and yields the tool.
                app = start_with_files(h, case, None)
                run = program_run(h, app, out / "warm-up.tar", tool_dir)
                (out / "warm-up.tar").unlink()
                h.finish_app(app)
                if not run["watch"].captured:
                    raise ScenarioFailure("could not catch the bundled tool in the work folder")
            direct, asked, direct_kb, floors = [], [], [], []
            measured = {kind: [] for kind, _ in programs}
            for run in range(args.runs):
                for beside in (False, True) if run % 2 == 0 else (True, False):
                    os.sync()
                    seconds, kb = direct_run(h, tool_dir, case.folder, case.names, out / "direct.tar", beside)
                    (asked if beside else direct).append(seconds)
                    if not beside:
                        direct_kb.append(kb)
                    (out / "direct.tar").unlink()
                if case.files_folder is not None:
                    floors.append(floor_run(h, floor_probe, tool_dir, case.files_folder))
                    print(f"{case.label} run {run + 1} floor: the hidden start's extra {floors[-1][0]:.2f} s, links"
                          f" {floors[-1][1]:.2f}, checks {floors[-1][2]:.2f}, the job's script over the staged names"
                          f" {floors[-1][3]:.2f}", file=sys.stderr, flush=True)
                # Turn about, so that neither build always follows the other.
                for kind, exe in programs if run % 2 == 0 else programs[::-1]:
                    # One window at a time: drops and clicks land on whatever is on top.
                    app = start_with_files(h, case, exe)
                    if args.existing_destination:
                        (out / "program.tar").write_bytes(b"an older archive")
                    # No run starts while an earlier one's writes still go to the disk.
                    os.sync()
                    measured[kind].append(program_run(h, app, out / "program.tar"))
                    timed = measured[kind][-1]
                    print(f"{case.label} run {run + 1} {kind}: {timed['wall']:.2f} s"
                          f" (phases {phases_text(timed['phases'])}), tool directly {direct[-1]:.2f} s,"
                          f" with a window asked beside {asked[-1]:.2f} s;"
                          f" the tool's peak memory {megabytes(timed['tool_kb'])}, directly {megabytes(direct_kb[-1])}",
                          file=sys.stderr, flush=True)
                    (out / "program.tar").unlink()
                    h.finish_app(app)
            rows.append((case.label, direct, asked, measured, median(direct_kb), floors))
        if "f" in args.cases:
            pasted = many_files(on_c / "pasted", args.paste_count)
            pastes = paste_runs(h, paste_floor, pasted, args.runs, programs, args.drop_count, tool_dir, out)
            rows.append(pastes[2])
    finally:
        h.stop()
        if drive is not None and drive.is_symlink():
            drive.unlink()
        for folder in (on_c, shm):
            if folder is not None:
                shutil.rmtree(folder, ignore_errors=True)

    if rows:
        print(f"{'case':<30}{'tool':>7}{'asked':>7}{'program':>9}{'ratio':>7}{'asked':>7}{'staging':>9}{'tool':>7}"
              f"{'move':>7}{'clean-up':>10}{'CPU/s waiting':>15}{'slowest answer':>16}{'>250 ms':>9}  bar values in 20..70")
    for label, direct, asked, measured, _, _ in rows:
        for kind, program in measured.items():
            print(f"{label if kind == 'program' else '  baseline':<30}{statistics.median(direct):>7.2f}"
                  f"{statistics.median(asked):>7.2f}" + summary(program, statistics.median(direct),
                                                                statistics.median(asked)))
    for label, direct, asked, measured, _, _ in rows:
        spreads = [f"the tool directly {spread(direct)}", f"with a window asked beside {spread(asked)}"]
        spreads += [f"{kind} {spread([r['wall'] for r in runs])}" for kind, runs in measured.items()]
        print(f"{label}: runs (lowest to highest, seconds): {'; '.join(spreads)}")
        for kind, runs in measured.items():
            # Each job against the direct runs of its own round: steadier
            # than the medians when the machine's pace drifts.
            rounds = [(r["wall"] / d, r["wall"] / a) for r, d, a in zip(runs, direct, asked)]
            print(f"{label}: {kind} against the direct runs of its own round, median"
                  f" {median([x for x, _ in rounds]):.2f}, against those with a window asked beside"
                  f" {median([y for _, y in rounds]):.2f}")
    for label, direct, _, _, _, floors in rows:
        if not floors:
            continue
        start, links, checks, staged_run = (statistics.median(f[i] for f in floors) for i in range(4))
        bare = statistics.median(direct)
        floor = bare + start + links + checks
        print(f"{label}: floor {floor:.2f} s, {floor / bare:.2f} of the tool directly: the tool directly {bare:.2f}"
              f" + the hidden start's extra {start:.2f} + staging links {links:.2f} + after-tool checks {checks:.2f}")
        windowless = links + staged_run + checks
        print(f"{label}: a job without its window {windowless:.2f} s, {windowless / bare:.2f} of the tool directly:"
              f" links + the job's script over the staged names {staged_run:.2f} + checks")
    for label, _, _, measured, direct_kb, _ in rows:
        worst = max(measured["program"], key=lambda r: r["answers"]["slowest_ms"])
        answers = worst["answers"]
        print(f"{label}: slowest answer {answers['slowest_ms']} ms, asked "
              f"{answers['slowest_asked_at_ms'] / 1000.0:.2f} s into a job of {worst['wall']:.2f} s "
              f"(phases {phases_text(worst['phases'])}); the window's own part of the slowest "
              f"{answers['slowest_own_ms']} ms, Wine's server answering no program for at most "
              f"{answers['longest_server_stall_ms']} ms at a time")
        if "baseline" in measured:
            walls = {kind: statistics.median(r["wall"] for r in runs) for kind, runs in measured.items()}
            print(f"{label}: program / baseline {walls['program'] / walls['baseline']:.2f}")
        for kind, runs in measured.items():
            kb = median([r["tool_kb"] for r in runs])
            ratio = f"{kb / direct_kb:.2f}" if kb and direct_kb else "n/a"
            print(f"{label}: the tool's peak memory run by the {kind} on the staged names {megabytes(kb)},"
                  f" run directly on the files {megabytes(direct_kb)}: {ratio}")
    if pastes:
        floors, measured, _ = pastes
        floor = statistics.median(floors)
        print(f"{'(f) ' + str(args.paste_count) + ' files':<30}{'floor':>7}{'paste':>8}{'ratio':>7}{'slowest':>9}"
              f"{'drop ' + str(args.drop_count):>11}{'slowest':>9}{'删除全部':>8}{'slowest':>9}")
        for kind, runs in measured.items():
            paste = statistics.median(r["paste"] for r in runs)
            drop = statistics.median(r["drop"] for r in runs)
            print(f"{'  ' + kind:<30}{floor:>7.2f}{paste:>8.2f}{paste / floor:>7.2f}"
                  f"{max(r['paste_slowest'] for r in runs):>6} ms{drop:>11.2f}"
                  f"{max(r['drop_slowest'] for r in runs):>6} ms{statistics.median(r['delete_all'] for r in runs):>10.2f}"
                  f"{max(r['delete_slowest'] for r in runs):>6} ms")
        print(f"(f): floor runs {spread(floors)}; the paste timed from the key to the last row, the drop from the"
              f" drag source's start, 删除全部 from the click to no row; slowest: the window's slowest answer meanwhile")
    print(f"medians of {args.runs} interleaved runs each (seconds); asked: the tool directly while the probe asks an"
          f" idle window of the program as it asks a job's, and the program against that; slowest answer and answers"
          f" over 250 ms: the worst run; bar values: the run with the fewest")
    return 0


if __name__ == "__main__":
    sys.exit(main())
