"""What the scenarios share: their registry, the program's constants as the
user sees them, and the steps a scenario is made of (making files, dropping
them, packing, judging a finished job)."""
import os
import random
import subprocess
import time
from contextlib import contextmanager

from harness import (ALL_BUTTONS, LIST_BOX, PROGRESS_BAR, START_PACKING, ScenarioFailure, centre, control_rect,
                     expect, windows_path)

SCENARIOS = []

LABEL_PREFIX = "官方淘宝："
LINK_BLUE = 0x0000FF
LINK_HOVER = 0x0088FF
FAILURE_RED_COLORREF = 0x000000FF
FAILURE_RED_RGB = 0xFF0000
DROP_ACCEPTED, DROP_REFUSED = 0, 2
JOB_TRACK_MS = 120000


def scenario(name):
    def register(fn):
        SCENARIOS.append((name, fn))
        return fn
    return register


# --- helpers ------------------------------------------------------------------

def make_files(directory, specs):
    """specs: (name, size or bytes). Returns the paths in the same order."""
    paths = []
    for i, (name, content) in enumerate(specs):
        path = directory / name
        if isinstance(content, int):
            content = random.Random(f"{name}/{i}").randbytes(content)
        path.write_bytes(content)
        paths.append(path)
    return paths


def make_large_file(path, size):
    rng = random.Random(str(path))
    with open(path, "wb") as f:
        left = size
        while left:
            chunk = min(left, 8 << 20)
            f.write(rng.randbytes(chunk))
            left -= chunk
    return path


def drop_onto_list(h, app, paths, expect_rows):
    state = app.state()
    status = h.drop(paths, centre(control_rect(state, LIST_BOX)))
    expect(status == DROP_ACCEPTED, f"the list box refused a drop of {len(paths)} files (status {status})")
    rc, state = app.probe(["wait-rows", expect_rows, 60000], timeout=120, check=False)
    expect(rc == 0 and state, f"the list did not reach {expect_rows} rows after a drop "
                              f"(has {len(state['rows']) if state else '?'}; the probe's status and last lines: "
                              f"{h.last_probe_output})")
    return state


def set_up(h, name, specs):
    """The set-up most scenarios share: scratch folders <name>/src and
    <name>/out, the files of `specs` made in src, the program started and the
    files dropped on its list in one drop. Returns (out, files, app, the
    window's state after the drop)."""
    files = make_files(h.scratch(f"{name}/src"), specs)
    out = h.scratch(f"{name}/out")
    app = h.start_app()
    return out, files, app, drop_onto_list(h, app, files, len(files))


def close_and_expect_exit(h, app):
    """Closes the window as its close box does, even in the middle of a job:
    the window hides at once, and the program exits with status 0 once the
    job is over."""
    app.probe(["close"])

    def hidden_or_gone():
        if app.proc.poll() is not None:
            return True
        state = app.probe(["state"], check=False)[1]
        return state is None or "error" in state or state["visible"] == 0
    h.wait_until("the window to hide after closing", hidden_or_gone, 15, interval=0.2)
    status = app.wait_exit(180)
    expect(status is not None, "the program did not exit after the job")
    expect(status == 0, f"the program exited with status {status}")


def job_states(track):
    return [(pos, buttons, int(colour, 16)) for pos, buttons, colour, _ in track["states"]]


def running_positions(states):
    """Progress values while the buttons were disabled, from the job's own
    first value on (a sample can fall between disabling and the first step)."""
    running = [s[0] for s in states if s[1] != ALL_BUTTONS]
    before = states[0][0]
    while running and running[0] == before:
        running.pop(0)
    return running


def expect_job_succeeded(track, what="the job"):
    states = job_states(track)
    expect(track["completed"] == 1, f"{what} did not end (buttons never came back): {states[-6:]}")
    final = states[-1]
    expect(final[0] == 100, f"{what} ended at progress {final[0]}, not 100: {states}")
    expect(final[1] == ALL_BUTTONS, f"{what} left buttons disabled: {final}")
    expect(final[2] != FAILURE_RED_COLORREF, f"{what} succeeded but the bar is red")
    expect(any(s[1] == 0 for s in states), f"the buttons were never all disabled during {what}: {states}")
    positions = running_positions(states) + [final[0]]
    expect(positions == sorted(positions), f"progress went backwards during {what}: {positions}")


def expect_job_failed(h, app, track, what):
    """A job that put no new archive in place: the bar stops short of 100,
    turns red, and the buttons come back."""
    states = job_states(track)
    expect(track["completed"] == 1, f"{what}: the job did not end: {states[-6:]}")
    final = states[-1]
    expect(final[0] < 100, f"{what}: the bar reached {final[0]} although no archive was put in place")
    expect(final[1] == ALL_BUTTONS, f"{what}: buttons not re-enabled: {final}")
    expect_bar_red(h, app, True, what)


def expect_bar_red(h, app, red, what):
    """The bar's colour as the bar itself reports it (PBM_GETBARCOLOR) and as
    the screen shows it."""
    state = app.state()
    colour = int(state["barcolor"], 16)
    expect(colour != 0xFFFFFFFF, f"{what}: the progress bar did not answer")
    if colour != 0:
        expect((colour == FAILURE_RED_COLORREF) == red,
               f"{what}: bar colour reads 0x{colour:08x}, expected {'red' if red else 'not red'}")
    # The bar repaints when the program next runs its message loop, which
    # on a loaded machine can come after the first screenshot.
    deadline = time.monotonic() + 5.0
    while True:
        reds = h.screenshot().count(control_rect(state, PROGRESS_BAR), FAILURE_RED_RGB)
        if (reds > 0) == red or time.monotonic() >= deadline:
            break
        time.sleep(0.5)
    if red:
        expect(reds > 0, f"{what}: no red pixels in the progress bar")
    else:
        expect(reds == 0, f"{what}: the progress bar still shows {reds} red pixels")


def pack(h, app, destination, real_click=False, track_ms=JOB_TRACK_MS):
    """Clicks "开始打包", names the destination in the save dialog and follows
    the job to its end. Returns the probe's record of the job."""
    state = app.state()
    if real_click:
        h.click_at(centre(control_rect(state, START_PACKING)))
    else:
        app.probe(["click", START_PACKING])
    rc, answer = app.probe(["save", windows_path(destination), 20000, track_ms], timeout=track_ms / 1000 + 60,
                           check=False)
    expect(answer is not None and "error" not in answer, f"save dialog: {answer}")
    expect(answer["closed"] == 1, "the save dialog did not close after Save")
    return answer["track"]


def expect_clean_work_folder(h):
    folder = h.work_folder()
    if folder.exists():
        raise ScenarioFailure(f"the work folder is still there, holding {sorted(os.listdir(folder))[:8]}")
    expect(not h.tool_processes(), "a tool process is still running after the job")


def label_address(state):
    label = state["label"]
    expect(label.startswith(LABEL_PREFIX), f"label text {label!r} does not start with {LABEL_PREFIX!r}")
    return label[len(LABEL_PREFIX):]


def url_log_lines(h):
    if not h.url_log_file.exists():
        return []
    return h.url_log_file.read_text("utf-8").splitlines()


@contextmanager
def held_by_another_program(h, path, sharing=None, after=None):
    """Another Wine process holds `path` open meanwhile: allowing no sharing,
    or with sharing "read" writing it and letting others only read it, or
    with "reader" reading it and letting others read and write it (from when
    `after` exists, if given)."""
    said = h.workdir / "holder.out"
    with open(said, "wb") as sink:
        holder = subprocess.Popen(["wine", str(h.tools.probe), "hold", windows_path(path), "120000"]
                                  + ([sharing] if sharing else []) + ([windows_path(after)] if after else []),
                                  env=h.env, cwd=h.workdir, stdin=subprocess.DEVNULL, stdout=sink,
                                  stderr=subprocess.DEVNULL)
    try:
        h.wait_until("the other program to hold the file", lambda: b'"held"' in said.read_bytes(), 60)
        yield holder
    finally:
        holder.kill()
        holder.wait(30)


def put_files_on_clipboard(h, paths, cut=False):
    """A file list on the clipboard as Explorer's Copy (or Cut) leaves it."""
    _, said = h.probe(["clip-files"] + (["--cut"] if cut else []) + [windows_path(p) for p in paths])
    expect(said["files"] == [windows_path(p) for p in paths], f"the clipboard holds {said}")
    return said


def put_text_on_clipboard(h, text):
    _, said = h.probe(["clip-text", text])
    expect("CF_UNICODETEXT" in said["formats"] and "CF_HDROP" not in said["formats"], f"the clipboard holds {said}")


def clipboard_now(h):
    return h.probe(["clip-show"])[1]


def focus_list_box(h, app):
    """A real click on the list box, below its rows: the window is active and
    the list box has the focus."""
    state = app.state()
    listbox = control_rect(state, LIST_BOX)
    h.click_at((listbox[0] + 30, listbox[3] - 5))
    h.wait_until("the list box to take the focus", lambda: app.state()["focus"] == LIST_BOX, 5)


@contextmanager
def screen_dpi(h, dpi):
    """Programs started inside see the screen at `dpi` (LogPixels in the
    prefix's registry); 96 again afterwards, whatever happened."""
    def set_dpi(value):
        subprocess.run(["wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(value), "/f"], env=h.env, timeout=60, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    set_dpi(dpi)
    try:
        yield
    finally:
        set_dpi(96)
