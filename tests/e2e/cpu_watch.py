"""Watches the program's CPU time while the bundled tool runs, from
/proc/<pid>/stat: a wait that spins shows up as about one CPU second per
wall second. And the tool's peak memory, from /proc/<pid>/status."""
import os
import shutil
import threading
import time
from pathlib import Path

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def process_alive(pid):
    """False once the process has ended, also while it lingers as a zombie."""
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state not in ("Z", "X")


def seconds_running(pid, uptime):
    """How long the process has run, or None once it is gone."""
    try:
        started = int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[19])
    except (OSError, ValueError, IndexError):
        return None
    return uptime - started / TICKS


class ToolSpotter:
    """Finds the run's tool processes as they start. Reading the files of
    every process under /proc at each look slowed the packing job by about
    a fifth on this machine; so a process is looked at only until it has run
    long enough for Wine to have named it after its program, and not again."""

    SETTLED_SECONDS = 1.0

    def __init__(self, harness):
        self.h = harness
        self.settled = set()

    def spot(self):
        """Tool processes that started since the last look."""
        uptime = float(Path("/proc/uptime").read_text().split()[0])
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit() or name in self.settled:
                continue
            if self.h.is_tool_process(name):
                self.settled.add(name)
                found.append(int(name))
                continue
            running = seconds_running(name, uptime)
            if running is None or running > self.SETTLED_SECONDS:
                self.settled.add(name)
        return found


class CpuWatch(threading.Thread):
    """Samples the program's CPU time and whether a tool process runs, so the
    CPU spent while the tool packs can be told from the rest of the job.
    With `tool_dir`, the tool and its libraries are copied out of the work
    folder the moment the tool is seen running."""

    def __init__(self, harness, pid, tool_dir=None, interval=0.05):
        super().__init__(daemon=True)
        self.h, self.pid, self.tool_dir, self.interval = harness, pid, tool_dir, interval
        self.stop_flag = threading.Event()
        self.tool_start = self.tool_end = None  # (wall, cpu)
        self.captured = False

    def run(self):
        tool_pid = None
        spotter = ToolSpotter(self.h)
        while not self.stop_flag.is_set():
            now, cpu = time.monotonic(), cpu_seconds(self.pid)
            if tool_pid is None and self.tool_end is None:
                found = spotter.spot()
                if found:
                    tool_pid = found[0]
                    self.tool_start = (now, cpu)
                    self._capture_tool()
            elif tool_pid is not None and not process_alive(tool_pid):
                self.tool_end = (now, cpu)
                tool_pid = None
            self.stop_flag.wait(self.interval)

    def stop(self):
        self.stop_flag.set()
        self.join()

    def _capture_tool(self):
        if self.tool_dir is None or self.captured:
            return
        self.tool_dir.mkdir(parents=True, exist_ok=True)
        for f in self.h.work_folder().iterdir():
            if f.suffix.lower() in (".exe", ".dll"):
                shutil.copy2(f, self.tool_dir / f.name)
        self.captured = (self.tool_dir / "quib_tar.exe").exists()

    def tool_seconds(self):
        if not (self.tool_start and self.tool_end):
            return None
        return self.tool_end[0] - self.tool_start[0]

    def tool_cpu_rate(self):
        """The program's CPU seconds per wall second while the tool ran."""
        wall = self.tool_seconds()
        if not wall or wall <= 0:
            return None
        return (self.tool_end[1] - self.tool_start[1]) / wall


def peak_kb(pid):
    """The process's peak resident memory so far (VmHWM), or None once it is gone."""
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return None


class ToolPeakWatch(threading.Thread):
    """The highest peak memory of any tool process of this run's prefix while
    it watches. A process's peak only grows, so the last reading before it
    ends is its peak to within one interval."""

    def __init__(self, harness, interval=0.05):
        super().__init__(daemon=True)
        self.h, self.interval = harness, interval
        self.stop_flag = threading.Event()
        self.peak_kb = None

    def run(self):
        pids = []
        spotter = ToolSpotter(self.h)
        while not self.stop_flag.is_set():
            pids += spotter.spot()
            for pid in list(pids):
                kb = peak_kb(pid)
                if kb is None or not process_alive(pid):
                    pids.remove(pid)
                elif self.peak_kb is None or kb > self.peak_kb:
                    self.peak_kb = kb
            self.stop_flag.wait(self.interval)

    def stop(self):
        self.stop_flag.set()
        self.join()
