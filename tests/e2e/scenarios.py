"""The end-to-end scenarios: the real program under Wine, driven the way a
user drives it (drops from an X drag source, mouse and keys through the X
server) and observed from outside (window probe, screenshots, GNU tar)."""
import json
import math
import os
import random
import stat
import subprocess
import threading
import time
from pathlib import Path

from archive_check import check_archive
from cpu_watch import CpuWatch
from harness import (ALL_BUTTONS, DELETE_ALL, DELETE_SELECTED, LIST_BOX, PROGRESS_BAR, SHOP_LABEL,
                     START_PACKING, ScenarioFailure, centre, control_rect, expect, windows_path)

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
                              f"(has {len(state['rows']) if state else '?'})")
    return state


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
    """The bar's colour as the bar itself reports it (PBM_GETBARCOLOR); only
    a bar that cannot report it is judged from a screenshot. (Under Wine's
    active "light" theme the bar is drawn themed and does not show the
    colour it holds, so the readback is the reliable witness there.)"""
    state = app.state()
    colour = int(state["barcolor"], 16)
    expect(colour != 0xFFFFFFFF, f"{what}: the progress bar did not answer")
    if colour != 0:
        expect((colour == FAILURE_RED_COLORREF) == red,
               f"{what}: bar colour reads 0x{colour:08x}, expected {'red' if red else 'not red'}")
        return
    reds = h.screenshot().count(control_rect(state, PROGRESS_BAR), FAILURE_RED_RGB)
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


# --- the harness itself -----------------------------------------------------------

@scenario("harness-drag-source")
def harness_drag_source(h):
    """The drag source against a plain Win32 window: accepted on a list box
    that takes files, refused on a button, paths arrive unchanged."""
    d = h.scratch("selfcheck")
    files = make_files(d, [("a b.txt", b"1"), ("中文名.txt", b"2"), ("x&y%z(1)!^.txt", b"3")])
    log = open(h.workdir / "drop_target.out", "wb")
    proc = subprocess.Popen(["wine", str(h.tools.drop_target)], env=h.env, stdout=log, stderr=subprocess.DEVNULL,
                            cwd=h.workdir)
    try:
        def lines():
            return [json.loads(l) for l in (h.workdir / "drop_target.out").read_text("utf-8").splitlines() if l]
        rects = h.wait_until("the drop target window", lambda: lines(), 30)[0]
        expect(h.drop(files, centre(rects["list"])) == DROP_ACCEPTED, "drop on the list box was not accepted")
        expect(h.drop(files, centre(rects["button"])) == DROP_REFUSED, "drop on the button was not refused")
        got = h.wait_until("the dropped paths", lambda: len(lines()) > 1 and lines()[1], 10)
        expect(got["drop"] == [windows_path(f) for f in files], f"paths changed on the way: {got['drop']}")
    finally:
        proc.kill()
        proc.wait(10)
        log.close()


# --- the window ------------------------------------------------------------------------

@scenario("startup-look")
def startup_look(h):
    app = h.start_app()
    state = app.state()
    expect(state["title"] == "Plovex V1.0", f"caption is {state['title']!r}")
    sw, sh = state["screen"]
    left, top, right, bottom = state["window"]
    w, hgt = right - left, bottom - top
    expect((left, top) == (math.trunc((sw - w) / 2), math.trunc((sh - hgt) / 2)),
           f"window at {left},{top} is not centred: screen {sw}x{sh}, window {w}x{hgt}")
    icons = state["icons"]
    expect(icons["small"] is not None, "the probe could not read the window's icons")
    expect(int(icons["small"], 16) != 0, "no small icon set on the window")
    expect(int(icons["big"], 16) == 0, "a large icon is set as well")
    style = int(state["style"], 16)
    expect(not style & 0x00040000 and not style & 0x00010000, f"window can be resized or maximised (style {style:#x})")
    expect(state["rows"] == [], f"list not empty at start: {state['rows']}")
    expect(state["progress"] == 0, f"progress is {state['progress']} at start")
    expect(state["buttons"] == ALL_BUTTONS, "a button is disabled at start")
    texts = [state["controls"][str(i)]["text"] for i in (DELETE_SELECTED, DELETE_ALL, START_PACKING)]
    expect(texts == ["删除选中", "删除全部", "开始打包"], f"button texts are {texts}")
    address = label_address(state)
    expect(address.startswith(("http://", "https://")) and len(address) > 10, f"label address {address!r}")
    label = control_rect(state, SHOP_LABEL)
    picture = h.screenshot()
    blue, azure = picture.count(label, LINK_BLUE), picture.count(label, LINK_HOVER)
    expect(blue >= 20, f"label shows only {blue} pixels of #0000FF")
    expect(azure == 0, f"label shows {azure} pixels of the hover colour at rest")
    h.finish_app(app)


@scenario("drop-rows")
def drop_rows(h):
    d = h.scratch("drop-rows")
    names = ["a b.txt", "中文名.txt", "x&y%z(1)!.txt", "-dash.txt", "semi;colon,comma^.dat"]
    files = make_files(d, [(n, 100 + i) for i, n in enumerate(names)])
    more = make_files(d, [("z last.txt", 5)])
    app = h.start_app()
    state = drop_onto_list(h, app, files, 5)
    expect(state["rows"] == names, f"rows after one drop: {state['rows']}")
    state = drop_onto_list(h, app, more, 6)
    expect(state["rows"] == names + ["z last.txt"], f"rows after a second drop: {state['rows']}")
    h.finish_app(app)


@scenario("drop-refused-outside-list")
def drop_refused_outside_list(h):
    d = h.scratch("drop-refused")
    files = make_files(d, [("one.txt", 10)])
    app = h.start_app()
    state = app.state()
    client = state["client"]
    targets = {
        "删除选中": centre(control_rect(state, DELETE_SELECTED)),
        "开始打包": centre(control_rect(state, START_PACKING)),
        "the shop label": (control_rect(state, SHOP_LABEL)[0] + 20, centre(control_rect(state, SHOP_LABEL))[1]),
        "the progress bar": centre(control_rect(state, PROGRESS_BAR)),
        "the window background": (client[0] + 3, client[1] + 3),
    }
    for what, point in targets.items():
        status = h.drop(files, point)
        expect(status == DROP_REFUSED, f"a drop on {what} was not refused (status {status})")
    time.sleep(1.0)
    expect(app.state()["rows"] == [], "a refused drop still added rows")
    h.finish_app(app)


@scenario("delete-rows")
def delete_rows(h):
    d = h.scratch("delete-rows")
    names = ["first.txt", "second.txt", "third.txt"]
    files = make_files(d, [(n, 10) for n in names])
    app = h.start_app()
    drop_onto_list(h, app, files, 3)
    app.probe(["click", DELETE_SELECTED])
    time.sleep(0.5)
    expect(app.state()["rows"] == names, "删除选中 with no selection changed the list")
    app.probe(["select", 1])
    app.probe(["click", DELETE_SELECTED])
    state = h.wait_until("a row to go", lambda: (lambda s: len(s["rows"]) == 2 and s)(app.state()), 10)
    expect(state["rows"] == ["first.txt", "third.txt"], f"删除选中 removed the wrong row: {state['rows']}")
    expect(state["sel"] == -1, f"a row is still selected after the deletion: {state['sel']}")
    app.probe(["click", DELETE_SELECTED])
    time.sleep(0.5)
    expect(app.state()["rows"] == ["first.txt", "third.txt"], "a second 删除选中 without a selection removed a row")
    # A real mouse click on "删除全部".
    h.click_at(centre(control_rect(state, DELETE_ALL)))
    h.wait_until("the list to empty", lambda: app.state()["rows"] == [], 10)
    h.finish_app(app)


# --- packing --------------------------------------------------------------------------------

@scenario("pack-full")
def pack_full(h):
    d = h.scratch("pack-full/src")
    out = h.scratch("pack-full/out")
    specs = [("empty.bin", 0), ("one.txt", b"x"), ("a b c.txt", 10000), ("中文 文件.dat", 300000),
             ("block.bin", 512), ("big.bin", 3 * 1024 * 1024 + 7)]
    files = make_files(d, specs)
    app = h.start_app()
    drop_onto_list(h, app, files, len(files))
    destination = out / "归档 1.tar"
    track = pack(h, app, destination, real_click=True)
    expect_job_succeeded(track)
    check_archive(destination, [(p.name, p) for p in files])
    expect_clean_work_folder(h)
    expect(sorted(os.listdir(out)) == ["归档 1.tar"], f"destination folder holds {os.listdir(out)}")
    state = app.state()
    expect(state["rows"] == [p.name for p in files], "the list changed during the job")
    expect_bar_red(h, app, False, "after a good job")
    h.finish_app(app)


@scenario("cancel")
def cancel(h):
    d = h.scratch("cancel/src")
    out = h.scratch("cancel/out")
    files = make_files(d, [("keep.txt", 1000)])
    app = h.start_app()
    drop_onto_list(h, app, files, 1)
    app.probe(["click", START_PACKING])
    answer = app.probe(["cancel", 20000], timeout=60)[1]
    expect(answer["closed"] == 1, "the save dialog did not close on Cancel")
    time.sleep(1.0)
    state = app.state()
    expect((state["progress"], state["buttons"]) == (0, ALL_BUTTONS), f"cancel changed the controls: {state['progress']}")
    expect(not h.work_folder().exists(), "cancel created the work folder")
    # After a finished job the bar keeps 100 through a cancel.
    expect_job_succeeded(pack(h, app, out / "done.tar"))
    app.probe(["click", START_PACKING])
    answer = app.probe(["cancel", 20000], timeout=60)[1]
    dialog = answer["dialog"]
    expect(dialog["types"] == ["保存文件(*.tar)"], f"the save dialog offers the file types {dialog['types']}")
    expect(dialog["name_text"] == "", f"the save dialog offered {dialog['name_text']!r} instead of an empty name")
    expect(dialog["owner"] == "0x0", "the save dialog has an owner window")
    time.sleep(1.0)
    state = app.state()
    expect((state["progress"], state["buttons"]) == (100, ALL_BUTTONS), "cancel after a job changed the controls")
    expect(sorted(os.listdir(out)) == ["done.tar"], f"cancel wrote something: {os.listdir(out)}")
    expect(state["rows"] == ["keep.txt"], "cancel changed the list")
    h.finish_app(app)


@scenario("tar-extension")
def tar_extension(h):
    d = h.scratch("ext/src")
    out = h.scratch("ext/out")
    files = make_files(d, [("member.txt", 2000)])
    app = h.start_app()
    drop_onto_list(h, app, files, 1)
    for typed, produced in (("x", "x.tar"), ("y.tar", "y.tar"), ("z.TAR", "z.TAR.tar"), ("w.tar.gz", "w.tar.gz.tar")):
        before = set(os.listdir(out))
        expect_job_succeeded(pack(h, app, out / typed), f"the job to {typed!r}")
        created = set(os.listdir(out)) - before
        expect(created == {produced}, f"typing {typed!r} produced {sorted(created)}, expected {produced!r}")
        check_archive(out / produced, [("member.txt", files[0])])
    h.finish_app(app)


@scenario("replace-existing")
def replace_existing(h):
    d = h.scratch("replace/src")
    out = h.scratch("replace/out")
    files = make_files(d, [("new.txt", 5000)])
    destination = out / "old.tar"
    destination.write_bytes(random.Random(1).randbytes(200000))
    app = h.start_app()
    drop_onto_list(h, app, files, 1)
    expect_job_succeeded(pack(h, app, destination))
    check_archive(destination, [("new.txt", files[0])])
    expect(sorted(os.listdir(out)) == ["old.tar"], f"destination folder holds {os.listdir(out)}")
    h.finish_app(app)


@scenario("list-emptied-while-dialog-open")
def list_emptied_while_dialog_open(h):
    d = h.scratch("emptied/src")
    out = h.scratch("emptied/out")
    files = make_files(d, [("a.txt", 100), ("b.txt", 200)])
    app = h.start_app()
    drop_onto_list(h, app, files, 2)
    app.probe(["click", START_PACKING])
    app.probe(["dialog", 20000], timeout=60)
    before = app.state()
    app.probe(["click", DELETE_ALL])
    rc, _ = app.probe(["wait-rows", 0, 10000], timeout=60, check=False)
    expect(rc == 0, "删除全部 did not empty the list while the save dialog was open")
    rc, answer = app.probe(["save", windows_path(out / "empty.tar"), 20000, 5000], timeout=90, check=False)
    expect(answer and answer.get("closed") == 1, f"the save dialog did not close: {answer}")
    states = job_states(answer["track"])
    expect(answer["track"]["seen_disabled"] == 0, f"a job ran for an empty list: {states}")
    expect(all(s[:2] == (before["progress"], ALL_BUTTONS) for s in states), f"controls changed: {states}")
    expect(os.listdir(out) == [], f"something was written: {os.listdir(out)}")
    expect_clean_work_folder(h)
    # Still alive and able to pack.
    drop_onto_list(h, app, files[:1], 1)
    expect_job_succeeded(pack(h, app, out / "after.tar"), "the next job")
    check_archive(out / "after.tar", [("a.txt", files[0])])
    h.finish_app(app)


@scenario("destination-read-only")
def destination_read_only(h):
    d = h.scratch("ro-dest/src")
    out = h.scratch("ro-dest/out")
    files = make_files(d, [("payload.txt", 4000)])
    destination = out / "locked.tar"
    old = b"the old archive must survive"
    destination.write_bytes(old)
    destination.chmod(0o444)
    app = h.start_app()
    drop_onto_list(h, app, files, 1)
    expect_job_failed(h, app, pack(h, app, destination), "a read-only destination")
    expect(destination.read_bytes() == old, "the read-only destination was changed")
    expect(stat.S_IMODE(destination.stat().st_mode) == 0o444, "the destination lost its read-only mode")
    expect(sorted(os.listdir(out)) == ["locked.tar"], f"files left beside the destination: {os.listdir(out)}")
    expect_clean_work_folder(h)
    # The next good job clears the red mark.
    expect_job_succeeded(pack(h, app, out / "free.tar"), "the job after the failure")
    expect_bar_red(h, app, False, "after the next good job")
    check_archive(out / "free.tar", [("payload.txt", files[0])])
    h.finish_app(app)


@scenario("destination-is-folder")
def destination_is_folder(h):
    d = h.scratch("dir-dest/src")
    out = h.scratch("dir-dest/out")
    files = make_files(d, [("payload.txt", 4000)])
    folder = out / "d.tar"
    folder.mkdir()
    (folder / "inside.txt").write_bytes(b"keep me")
    app = h.start_app()
    drop_onto_list(h, app, files, 1)
    # Typed without the extension: the program's ".tar" lands on the folder.
    expect_job_failed(h, app, pack(h, app, out / "d"), "a folder at the destination")
    expect(folder.is_dir() and os.listdir(folder) == ["inside.txt"], "the folder at the destination was changed")
    expect((folder / "inside.txt").read_bytes() == b"keep me", "the folder's file was changed")
    expect(sorted(os.listdir(out)) == ["d.tar"], f"files left beside the destination: {os.listdir(out)}")
    expect_clean_work_folder(h)
    h.finish_app(app)


@scenario("hostile-names")
def hostile_names(h):
    d = h.scratch("hostile/src")
    out = h.scratch("hostile/out")
    names = ["-x", "@y", "-Cfoo", "a&b", "(p)", "100%", "x^y", "semi;colon", "c,d", "!bang",
             "%PATH%", "two  spaces", "中文 & (名) 100%.txt", "--help"]
    files = make_files(d, [(n, 50 + 7 * i) for i, n in enumerate(names)])
    app = h.start_app()
    state = drop_onto_list(h, app, files, len(files))
    expect(state["rows"] == names, f"rows: {state['rows']}")
    destination = out / "out (1) & 100%.tar"
    expect_job_succeeded(pack(h, app, destination))
    check_archive(destination, [(p.name, p) for p in files])
    expect_clean_work_folder(h)
    h.finish_app(app)


@scenario("many-files")
def many_files(h):
    d = h.scratch("many/src")
    out = h.scratch("many/out")
    specs = [(f"f{i:04d}{' x' if i % 7 == 0 else ''}.txt", f"file {i}\n".encode() * (1 + i % 5)) for i in range(1500)]
    files = make_files(d, specs)
    app = h.start_app()
    for start in range(0, 1500, 500):
        drop_onto_list(h, app, files[start:start + 500], start + 500)
    state = app.state()
    expect(state["rows"] == [p.name for p in files], "the 1,500 rows are not the dropped names in order")
    destination = out / "many.tar"
    expect_job_succeeded(pack(h, app, destination, track_ms=600000))
    check_archive(destination, [(p.name, p) for p in files])
    expect_clean_work_folder(h)
    h.finish_app(app)


@scenario("read-only-source")
def read_only_source(h):
    d = h.scratch("ro-src/src")
    out = h.scratch("ro-src/out")
    files = make_files(d, [("locked.txt", 3000), ("open.txt", 100)])
    files[0].chmod(0o444)
    app = h.start_app()
    drop_onto_list(h, app, files, 2)
    expect_job_succeeded(pack(h, app, out / "ro.tar"))
    check_archive(out / "ro.tar", [(p.name, p) for p in files])
    expect_clean_work_folder(h)
    expect(stat.S_IMODE(files[0].stat().st_mode) == 0o444, "the source file lost its read-only mode")
    h.finish_app(app)


@scenario("two-instances")
def two_instances(h):
    d1, d2 = h.scratch("two/src1"), h.scratch("two/src2")
    out = h.scratch("two/out")
    files1 = make_files(d1, [(f"one-{i}.txt", 1000 + i) for i in range(30)])
    files1.append(make_large_file(d1 / "one-big.bin", 48 << 20))
    files2 = make_files(d2, [(f"two-{i}.dat", 2000 + i) for i in range(30)])
    files2.append(make_large_file(d2 / "two-big.bin", 48 << 20))
    first = h.start_app("plovex-1.log")
    drop_onto_list(h, first, files1, len(files1))
    second = h.start_app("plovex-2.log")
    drop_onto_list(h, second, files2, len(files2))
    expect(len(first.state()["rows"]) == len(files1), "the second drop reached the first window")
    for app in (first, second):
        app.probe(["click", START_PACKING])
        app.probe(["dialog", 20000], timeout=60)
    # Both confirmed at once, so both jobs run at the same time.
    results = {}

    def save(app, name):
        results[name] = app.probe(["save", windows_path(out / name), 20000, JOB_TRACK_MS],
                                  timeout=JOB_TRACK_MS / 1000 + 60, check=False)[1]
    threads = [threading.Thread(target=save, args=(app, name))
               for app, name in ((first, "first.tar"), (second, "second.tar"))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    answers = [results.get("first.tar") or {}, results.get("second.tar") or {}]
    for answer, which in zip(answers, ("first", "second")):
        expect("track" in answer, f"{which} save dialog: {answer}")
        expect_job_succeeded(answer["track"], f"the {which} instance's job")
    check_archive(out / "first.tar", [(p.name, p) for p in files1])
    check_archive(out / "second.tar", [(p.name, p) for p in files2])
    expect_clean_work_folder(h)
    h.finish_app(first)
    h.finish_app(second)


@scenario("close-during-job")
def close_during_job(h):
    d = h.scratch("closing/src")
    out = h.scratch("closing/out")
    files = make_files(d, [("small.txt", 100)])
    files.append(make_large_file(d / "large.bin", 300 << 20))
    app = h.start_app()
    drop_onto_list(h, app, files, 2)
    destination = out / "closing.tar"
    app.probe(["click", START_PACKING])
    app.probe(["save", windows_path(destination), 20000, 0], timeout=60)
    # Close while the tool is packing, not while the files are staged.
    h.wait_until("the tool to run", lambda: (lambda s: s["buttons"] == 0 and s["progress"] >= 50)(app.state()),
                 60, interval=0.1)
    expect(not destination.exists(), "the job was over before the window could be closed")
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
    check_archive(destination, [(p.name, p) for p in files])
    expect_clean_work_folder(h)
    app.dispose()
    h.apps.remove(app)


@scenario("drop-during-job")
def drop_during_job(h):
    d = h.scratch("late/src")
    out = h.scratch("late/out")
    files = make_files(d, [("early.txt", 500)])
    files.append(make_large_file(d / "early.bin", 256 << 20))
    late = make_files(d, [("late.txt", 700)])
    app = h.start_app()
    drop_onto_list(h, app, files, 2)
    app.probe(["click", START_PACKING])
    app.probe(["save", windows_path(out / "first.tar"), 20000, 0], timeout=60)
    h.wait_until("the tool to run", lambda: (lambda s: s["buttons"] == 0 and s["progress"] >= 50)(app.state()),
                 60, interval=0.1)
    state = drop_onto_list(h, app, late, 3)
    expect(state["buttons"] == 0, "the job was over before the late drop arrived")
    expect_job_succeeded(app.probe(["track", JOB_TRACK_MS], timeout=JOB_TRACK_MS / 1000 + 30)[1])
    check_archive(out / "first.tar", [(p.name, p) for p in files])
    expect(app.state()["rows"] == ["early.txt", "early.bin", "late.txt"], "the late drop did not stay in the list")
    expect_job_succeeded(pack(h, app, out / "second.tar"), "the next job")
    check_archive(out / "second.tar", [(p.name, p) for p in files + late])
    h.finish_app(app)


@scenario("wait-does-not-spin")
def wait_does_not_spin(h):
    """While the tool packs, the program waits without holding a processor."""
    d = h.scratch("spin/src")
    out = h.scratch("spin/out")
    files = [make_large_file(d / "data.bin", 256 << 20)] + make_files(d, [(f"n{i:03d}.txt", 4096) for i in range(100)])
    app = h.start_app()
    drop_onto_list(h, app, files, len(files))
    cmdline = Path(f"/proc/{app.proc.pid}/cmdline").read_bytes().lower()
    expect(b"plovex.exe" in cmdline, f"process {app.proc.pid} is not the program: {cmdline[:80]!r}")
    app.probe(["click", START_PACKING])
    watch = CpuWatch(h, app.proc.pid)
    watch.start()
    try:
        # Quiet tracking: the probe sends the program no message meanwhile.
        _, answer = app.probe(["save", windows_path(out / "spin.tar"), 20000, JOB_TRACK_MS, 100],
                              timeout=JOB_TRACK_MS / 1000 + 60, check=False)
    finally:
        watch.stop()
    expect(answer and answer.get("track", {}).get("completed") == 1, f"the job did not end: {answer}")
    expect(answer["track"]["states"][-1][0] == 100, f"the job failed: {answer['track']['states']}")
    wall = watch.tool_seconds()
    expect(wall is not None and wall >= 0.5, f"the tool was not seen running long enough to judge ({wall})")
    rate = watch.tool_cpu_rate()
    expect(rate < 0.3, f"the program used {rate:.2f} CPU s per second while the tool packed for {wall:.1f} s")
    check_archive(out / "spin.tar", [(p.name, p) for p in files])
    h.finish_app(app)


# --- the shop link ---------------------------------------------------------------------------

@scenario("link-hover-and-click")
def link_hover_and_click(h):
    app = h.start_app()
    state = app.state()
    address = label_address(state)
    label = control_rect(state, SHOP_LABEL)
    outside = (5, 5)
    h.xdotool("mousemove", *outside)

    def colours():
        picture = h.screenshot()
        return picture.count(label, LINK_BLUE), picture.count(label, LINK_HOVER)

    blue, azure = colours()
    expect(blue > 0 and azure == 0, f"label at rest: {blue} blue, {azure} hover pixels")
    h.xdotool("mousemove", label[0] + 15, (label[1] + label[3]) // 2)
    blue, azure = h.wait_until("the hover colour", lambda: (lambda c: c[1] > 0 and c)(colours()), 5)
    expect(blue == 0, f"label partly blue under the mouse: {blue} pixels")
    h.xdotool("mousemove", label[0] + 40, (label[1] + label[3]) // 2 + 1)
    time.sleep(0.3)
    blue, azure = colours()
    expect(blue == 0 and azure > 0, "moving inside the label changed its colour")

    lines_before = len(url_log_lines(h))
    h.xdotool("click", "1")
    h.wait_until("the address to open", lambda: len(url_log_lines(h)) >= lines_before + 1, 15)
    time.sleep(1.5)
    lines = url_log_lines(h)
    expect(len(lines) == lines_before + 1, f"one click opened the address {len(lines) - lines_before} times")
    expect(lines[-1] == address, f"opened {lines[-1]!r}, the label shows {address!r}")
    blue, azure = colours()
    expect(blue == 0 and azure > 0, "a click changed the label's colour")
    h.xdotool("click", "1")
    h.wait_until("the second opening", lambda: len(url_log_lines(h)) >= lines_before + 2, 15)
    time.sleep(1.5)
    expect(len(url_log_lines(h)) == lines_before + 2, "two clicks did not open the address exactly twice")

    h.xdotool("mousemove", *outside)
    h.wait_until("the colour at rest", lambda: (lambda c: c[0] > 0 and c[1] == 0)(colours()), 5)
    h.finish_app(app)


# --- keys ----------------------------------------------------------------------------------------

@scenario("keys-leave-window-open")
def keys_leave_window_open(h):
    d = h.scratch("keys")
    files = make_files(d, [("k1.txt", 10), ("k2.txt", 20)])
    app = h.start_app()
    state = drop_onto_list(h, app, files, 2)
    listbox = control_rect(state, LIST_BOX)
    h.click_at((listbox[0] + 30, listbox[1] + 5))
    h.wait_until("the list box to take the focus", lambda: app.state()["focus"] == LIST_BOX, 5)
    before = app.state()
    for key in ("escape", "enter"):
        answer = app.probe(["key", key])[1]
        expect(answer["focus_id"] == LIST_BOX, f"{key} went to control {answer['focus_id']}, not the list box")
        time.sleep(0.8)
        after = app.state()
        expect(after["visible"] == 1 and app.proc.poll() is None, f"{key} closed the window")
        expect(after["rows"] == before["rows"] and after["progress"] == before["progress"], f"{key} changed the state")
        expect(app.probe(["dialog", 0], check=False)[0] != 0, f"{key} opened the save dialog")
    # The same through the X server, after checking that keys reach the window.
    h.xdotool("key", "Tab")
    h.wait_until("Tab to move the focus to 删除选中", lambda: app.state()["focus"] == DELETE_SELECTED, 5)
    h.xdotool("key", "shift+Tab")
    h.wait_until("Shift+Tab to move the focus back", lambda: app.state()["focus"] == LIST_BOX, 5)
    for key in ("Escape", "Return"):
        h.xdotool("key", key)
        time.sleep(0.8)
        after = app.state()
        expect(after["visible"] == 1 and app.proc.poll() is None, f"the {key} key closed the window")
        expect(after["rows"] == before["rows"], f"the {key} key changed the list")
    h.finish_app(app)
