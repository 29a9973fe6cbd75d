"""The machinery of the end-to-end run: a private Wine prefix, an X server,
the program under test and the tools that drive it from outside.

Everything here waits with a bound; a scenario that goes wrong raises
ScenarioFailure and never hangs the run.
"""
import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import threading
import time
from contextlib import contextmanager
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
MAIN_CAPTION = "Plovex V1.0"
LIST_BOX, DELETE_SELECTED, DELETE_ALL, START_PACKING, PROGRESS_BAR, SHOP_LABEL = range(1001, 1007)
ALL_BUTTONS = 7  # bit mask of 1002, 1003, 1004 enabled, as the probe reports it
SCREEN = (1366, 768)
# Wine's servers outlive the call that starts them: they must not hold on to
# our output, or whoever reads it waits for ever.
QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class ScenarioFailure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise ScenarioFailure(message)


def chosen_win_tree():
    """The mingw build tree under test: the 32-bit one where this machine
    runs 32-bit code, else the 64-bit twin, as scripts/env.sh decides."""
    tree = os.environ.get("PLOVEX_WIN_TREE")
    if not tree:
        tree = subprocess.run(["bash", "-c", 'source "$1" >/dev/null && echo "$PLOVEX_WIN_TREE"', "_",
                               str(ROOT / "scripts" / "env.sh")],
                              capture_output=True, check=True, timeout=30, text=True).stdout.strip()
    return tree


def find_built(base, name):
    """The newest file called `name` under `base`, or None."""
    found = [p for p in Path(base).rglob(name) if p.is_file()] if Path(base).is_dir() else []
    return max(found, key=lambda p: p.stat().st_mtime) if found else None


def windows_path(unix_path):
    """Wine's Z: drive maps the Linux root."""
    return "Z:" + str(unix_path).replace("/", "\\")


class Tools:
    def __init__(self, exe, probe, url_log, drop_target, xdnd):
        self.exe, self.probe, self.url_log, self.drop_target, self.xdnd = exe, probe, url_log, drop_target, xdnd

    @staticmethod
    def locate(args):
        win = Path(args.build_win)
        native = Path(args.build_native)
        tools = Tools(
            Path(args.exe) if args.exe else find_built(win, "plovex.exe"),
            Path(args.probe) if args.probe else find_built(win, "probe.exe"),
            Path(args.url_log) if args.url_log else find_built(win, "url_log.exe"),
            Path(args.drop_target) if args.drop_target else find_built(win, "drop_target.exe"),
            Path(args.xdnd) if args.xdnd else find_built(native, "xdnd_drop"),
        )
        missing = [n for n in ("exe", "probe", "url_log", "drop_target", "xdnd")
                   if getattr(tools, n) is None or not getattr(tools, n).is_file()]
        for n in ("exe", "probe", "url_log", "drop_target", "xdnd"):
            if getattr(tools, n) is not None:
                setattr(tools, n, getattr(tools, n).resolve())
        return tools, missing


class App:
    """One running plovex.exe, started through `wine` so that its exit status
    is the program's exit code."""

    def __init__(self, harness, log_name, exe, env=None):
        self.h = harness
        self.log = open(harness.workdir / log_name, "wb")
        self.proc = subprocess.Popen(["wine", str(exe)], env=env or harness.env, cwd=harness.workdir,
                                     stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.hwnd = None
        self.log_path = harness.workdir / log_name

    def wait_window(self, known=(), timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise ScenarioFailure(f"plovex.exe exited early with status {self.proc.returncode}")
            _, windows = self.h.probe(["list"], check=False)
            fresh = [w for w in (windows or []) if w["visible"] and w["hwnd"] not in known]
            for window in fresh:
                # The window of a program that has just exited can still be
                # listed while Wine's server takes it down: it belongs to no
                # process any more, and is passed over.
                _, state = self.h.probe(["state"], hwnd=window["hwnd"], check=False)
                if state and state.get("pid"):
                    self.hwnd = window["hwnd"]
                    return self.hwnd
                known = list(known) + [window["hwnd"]]
            time.sleep(0.3)
        raise ScenarioFailure("the program's window did not appear")

    def probe(self, args, timeout=60.0, check=True):
        return self.h.probe(args, hwnd=self.hwnd, timeout=timeout, check=check)

    def state(self):
        return self.probe(["state"])[1]

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self, timeout=30.0):
        """Posts WM_CLOSE and returns the exit status (None if it never ended)."""
        if self.proc.poll() is None:
            self.probe(["close"], check=False)
        return self.wait_exit(timeout)

    def dispose(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.wait_exit(10)
        self.log.close()


class Harness:
    def __init__(self, tools, display=None, keep=False):
        self.tools = tools
        self.keep = keep
        self.keep_logs = False  # set when a scenario failed: its logs tell why
        self.workdir = Path(tempfile.mkdtemp(prefix="plovex-e2e-"))
        self.prefix = ROOT / "build" / "e2e" / "wineprefix"
        self.xvfb = None
        self.xvfb_pipe = None
        self.display = display
        self.apps = []
        self.started_apps = 0
        self.env = None
        self.temp_dir = None
        self.url_log_file = self.workdir / "opened-urls.log"
        self.last_probe_output = None

    # --- set-up and tear-down -------------------------------------------
    def start(self):
        self._take_lock()
        env = self._wine_env()
        self._clone_prefix(Path(env["WINEPREFIX"]))
        self._start_xvfb()
        env["WINEPREFIX"] = str(self.prefix)
        env["DISPLAY"] = self.display
        self.env = env
        # One persistent server: each later wine start is cheap.
        subprocess.run(["wineserver", "-p"], env=self.env, timeout=60, check=True, **QUIET)
        _, temp = self.probe(["tempdir"], timeout=120)
        self.temp_dir = self.unix_path(temp["temp"])
        self._register_browser_stand_in()

    def stop(self):
        for app in self.apps:
            app.dispose()
        if self.env:
            for step in (["wineserver", "-k"], ["wineserver", "-w"]):
                try:
                    subprocess.run(step, env=self.env, timeout=60, **QUIET)
                except subprocess.TimeoutExpired:
                    print(f"# {' '.join(step)} did not return in 60 s", flush=True)
        if self.xvfb_pipe is not None:
            os.close(self.xvfb_pipe)
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait(10)
        if self.keep:
            return
        if self.keep_logs:
            self.clear_scratch()
            print(f"# logs kept in {self.workdir}", flush=True)
        else:
            shutil.rmtree(self.workdir, ignore_errors=True)

    def _take_lock(self):
        """One run at a time owns the private prefix."""
        self.prefix.parent.mkdir(parents=True, exist_ok=True)
        self.lock = open(self.prefix.parent / ".lock", "w")
        try:
            fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            raise RuntimeError(f"another end-to-end run is using {self.prefix}")

    def _clone_prefix(self, source):
        """A private copy of the project's prefix (`source`): the run kills its
        own Wine processes and writes its own registry without touching anyone
        else's. The files are hard links; the registry files, which Wine
        rewrites, are real copies."""
        if not (source / "system.reg").is_file():
            raise RuntimeError(f"no Wine prefix at {source}: run scripts/setup.sh")
        if self.prefix.exists():
            env = dict(os.environ, WINEPREFIX=str(self.prefix))
            subprocess.run(["wineserver", "-k"], env=env, timeout=60, **QUIET)
            subprocess.run(["wineserver", "-w"], env=env, timeout=60, **QUIET)
            shutil.rmtree(self.prefix)
        self.prefix.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["cp", "-al", str(source), str(self.prefix)], check=True)
        for reg in self.prefix.glob("*.reg"):
            reg.unlink()
            shutil.copy2(source / reg.name, reg)

    def _start_xvfb(self):
        """Our own X server, on the given display or on one it picks itself.
        Xvfb picks only a display where it can listen on every socket; a
        number guessed from the files in /tmp may be a dead server's leftover
        socket, or one whose abstract socket a server in another mount
        namespace holds, and the program would then reach that server."""
        read_end, write_end = os.pipe()
        where = [f":{self.display}"] if self.display is not None else []
        # -noreset: a server that resets when its last client leaves would
        # write to the display pipe again, and die of it once we stop reading.
        xvfb = subprocess.Popen(["Xvfb", *where, "-displayfd", str(write_end), "-noreset", "-screen", "0",
                                 f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        # The server writes its display number once it accepts clients.
        ready, _, _ = select.select([read_end], [], [], 30)
        answer = os.read(read_end, 32).decode().strip() if ready else ""
        if answer.isdigit() and xvfb.poll() is None:
            self.xvfb, self.display, self.xvfb_pipe = xvfb, f":{answer}", read_end
            return
        os.close(read_end)
        xvfb.kill()
        xvfb.wait(10)
        raise RuntimeError("could not start Xvfb")

    def _wine_env(self):
        base = {k: v for k, v in os.environ.items() if not k.startswith("WINE")}
        out = subprocess.run(["bash", "-c", 'source "$1" >/dev/null && env -0', "_", str(ROOT / "scripts" / "env.sh")],
                             env=base, capture_output=True, check=True, timeout=30).stdout
        env = dict(item.split("=", 1) for item in out.decode().split("\0") if "=" in item)
        env.setdefault("WINEDEBUG", "-all")
        return env

    def _register_browser_stand_in(self):
        """http and https open our logger instead of a browser, so that a click
        on the shop link leaves one countable line."""
        target = self.prefix / "drive_c" / "e2e"
        target.mkdir(exist_ok=True)
        shutil.copy2(self.tools.url_log, target / "url_log.exe")
        command = f'"C:\\e2e\\url_log.exe" "{windows_path(self.url_log_file)}" "%1"'
        for scheme in ("http", "https"):
            subprocess.run(["wine", "reg", "add", f"HKLM\\Software\\Classes\\{scheme}\\shell\\open\\command",
                            "/ve", "/t", "REG_SZ", "/d", command, "/f"], env=self.env, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def reset_wine(self):
        """After a failed scenario: end every process of the private prefix and
        start afresh, so that nothing carries over into the next scenario."""
        for app in self.apps:
            if app.proc.poll() is None:
                app.proc.kill()
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60, **QUIET)
        for app in self.apps:
            app.dispose()
        self.apps = []
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=60, **QUIET)
        subprocess.run(["wineserver", "-p"], env=self.env, timeout=60, check=True, **QUIET)
        shutil.rmtree(self.work_folder(), ignore_errors=True)

    # --- paths --------------------------------------------------------------
    def unix_path(self, win_path):
        drive, rest = win_path[0].lower(), win_path[2:].replace("\\", "/").strip("/")
        if drive == "z":
            return Path("/" + rest)
        return self.prefix / f"drive_{drive}" / rest

    def work_folder(self):
        return self.temp_dir / "tar_tools"

    def scratch(self, name):
        d = self.workdir / "scratch" / name
        d.mkdir(parents=True, exist_ok=True)
        return d

    def clear_scratch(self):
        """Between scenarios: the test files of the last one are not needed."""
        if not self.keep:
            shutil.rmtree(self.workdir / "scratch", ignore_errors=True)

    # --- driving ----------------------------------------------------------------
    def start_app(self, log_name=None, exe=None, locale=None, extra_env=None):
        """Starts the program under test, or another build of it (`exe`), in
        the Unix locale `locale` (Wine takes the code page from it) if given,
        with the variables of `extra_env` added to its environment."""
        known = [w["hwnd"] for w in (self.probe(["list"], check=False)[1] or [])]
        self.started_apps += 1
        env = dict(self.env, LANG=locale, LC_ALL=locale) if locale else None
        if extra_env:
            env = dict(env or self.env, **extra_env)
        app = App(self, log_name or f"plovex-{self.started_apps}.log", exe or self.tools.exe, env)
        self.apps.append(app)
        app.wait_window(known)
        return app

    def finish_app(self, app, timeout=30.0):
        """Closes the program and insists on a clean exit with status 0."""
        status = app.close(timeout)
        expect(status is not None, "the program did not exit after WM_CLOSE")
        expect(status == 0, f"the program exited with status {status}")
        app.dispose()
        self.apps.remove(app)

    def probe(self, args, hwnd=None, timeout=60.0, check=True):
        """Runs probe.exe; returns (exit status, parsed JSON answer)."""
        cmd = ["wine", str(self.tools.probe)] + (["--hwnd", hwnd] if hwnd else []) + [str(a) for a in args]
        status, out = self.run_wine(cmd, timeout)
        if status is None:
            raise ScenarioFailure(f"probe {' '.join(map(str, args))} did not answer in {timeout:.0f} s")
        lines = [l for l in out.decode("utf-8", "replace").splitlines() if l.strip()]
        # Kept for a failure's message: an answer that could not be read says
        # more as it was printed.
        self.last_probe_output = (status, lines[-3:])
        data = None
        if lines:
            try:
                data = json.loads(lines[-1])
            except json.JSONDecodeError:
                data = None
        if check and (status != 0 or data is None):
            raise ScenarioFailure(f"probe {' '.join(map(str, args))} failed ({status}): "
                                  f"{lines[-1] if lines else '(no answer)'}")
        return status, data

    def run_wine(self, cmd, timeout, cwd=None, extra_env=None):
        """Runs a Wine command, with the variables of `extra_env` added to
        its environment, and returns (exit status or None on time-out, its
        stdout). Output goes through a file, not a pipe: Wine's helper
        processes inherit the handles and would keep a pipe open."""
        with tempfile.TemporaryFile(dir=self.workdir) as out:
            proc = subprocess.Popen(cmd, env=dict(self.env, **(extra_env or {})), stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.DEVNULL, cwd=cwd or self.workdir)
            # A blocking wait, ended by a timer: Popen.wait with a time-out
            # polls, up to 50 ms apart, and the benchmark times this wait.
            expired = threading.Event()

            def expire():
                expired.set()
                proc.kill()

            timer = threading.Timer(timeout, expire)
            timer.start()
            try:
                status = proc.wait()
            finally:
                timer.cancel()
            if expired.is_set():
                status = None
            out.seek(0)
            return status, out.read()

    @contextmanager
    def reporting_windows(self, version, number):
        """For the programs started inside: the prefix says it is the Windows
        of Wine's name `version` ("win7"), whose version is `number`
        ("6.1.7601"); afterwards it says Windows 10 again, as make-prefix.sh
        left it. Everything else stays as the prefix has it."""
        self._set_wine_version(version)
        try:
            status, out = self.run_wine(["wine", "cmd", "/c", "ver"], 60)
            said = out.decode("utf-8", "replace").strip()
            expect(status == 0 and number in said, f"Wine says {said!r}, not Windows {number}")
            yield
        finally:
            self._set_wine_version("win10")

    def _set_wine_version(self, version):
        status, _ = self.run_wine(["wine", "reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/t", "REG_SZ",
                                   "/d", version, "/f"], 60)
        if status != 0:
            raise ScenarioFailure(f"could not make the prefix say {version}")

    def drop(self, paths, point, timeout_ms=15000):
        """Drops files with the X drag source; returns its exit status
        (0 accepted, 2 refused, 3 nothing there, 4 no answer)."""
        listing = self.workdir / "drop-list.txt"
        listing.write_bytes(b"".join(os.fsencode(str(p)) + b"\n" for p in paths))
        done = subprocess.run([str(self.tools.xdnd), "--timeout-ms", str(timeout_ms), "--files-from", str(listing),
                               str(point[0]), str(point[1])], env=self.env, capture_output=True,
                              timeout=timeout_ms / 1000 + 30)
        return done.returncode

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, timeout=30, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def click_at(self, point):
        self.xdotool("mousemove", point[0], point[1])
        time.sleep(0.15)
        self.xdotool("click", "1")

    def screenshot(self):
        importer = "/usr/bin/import" if Path("/usr/bin/import").exists() else "import"
        done = subprocess.run([importer, "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"],
                              capture_output=True, timeout=60, env=self.env)
        expect(done.returncode == 0, "screenshot failed")
        return Picture(done.stdout)

    def wait_until(self, what, ready, timeout, interval=0.2):
        deadline = time.monotonic() + timeout
        while True:
            value = ready()
            if value:
                return value
            if time.monotonic() >= deadline:
                raise ScenarioFailure(f"timed out waiting for {what}")
            time.sleep(interval)

    def is_tool_process(self, pid):
        """Whether process `pid` runs the bundled tool in this run's prefix."""
        proc = Path("/proc") / str(pid)
        try:
            if b"quib_tar" not in (proc / "cmdline").read_bytes().lower():
                return False
            environ = (proc / "environ").read_bytes().split(b"\0")
            # A run in another root (a second fresh-check) has a prefix of
            # the same path.
            root, ours = os.stat(proc / "root"), os.stat("/")
        except OSError:
            return False
        return ("WINEPREFIX=" + str(self.prefix)).encode() in environ and \
            (root.st_dev, root.st_ino) == (ours.st_dev, ours.st_ino)

    def tool_processes(self):
        """Tool processes still running in this run's prefix."""
        return [int(p.name) for p in Path("/proc").iterdir() if p.name.isdigit() and self.is_tool_process(p.name)]


class Picture:
    """A screenshot in binary PPM form."""

    def __init__(self, ppm):
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos) + 1
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        expect(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = ppm[pos + 1:]

    def points(self, rect, match):
        """The pixels inside rect [l, t, r, b) whose colour is `match`
        (0xRRGGBB) or for which `match(red, green, blue)` is true, as (x, y)."""
        if not callable(match):
            want = bytes(((match >> 16) & 255, (match >> 8) & 255, match & 255))
            match = lambda *rgb: bytes(rgb) == want  # noqa: E731
        left, top = max(rect[0], 0), max(rect[1], 0)
        right, bottom = min(rect[2], self.width), min(rect[3], self.height)
        for y in range(top, bottom):
            row = self.pixels[(y * self.width + left) * 3:(y * self.width + right) * 3]
            yield from ((left + i // 3, y) for i in range(0, len(row), 3) if match(*row[i:i + 3]))

    def count(self, rect, rgb):
        """Pixels of exactly colour `rgb` (0xRRGGBB) inside rect [l, t, r, b)."""
        return sum(1 for _ in self.points(rect, rgb))

    def bounds(self, rect, match):
        """The smallest rect [l, t, r, b) around the pixels inside `rect` that
        `match` as points() takes it, or None."""
        found = list(self.points(rect, match))
        if not found:
            return None
        xs, ys = [x for x, _ in found], [y for _, y in found]
        return [min(xs), min(ys), max(xs) + 1, max(ys) + 1]


def centre(rect):
    return ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)


def control_rect(state, control_id):
    return state["controls"][str(control_id)]["rect"]
