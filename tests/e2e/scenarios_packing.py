"""Scenarios of packing: full jobs checked with GNU tar, the destination
rules, the failures that must show, hostile names, many files, two
instances, closing and dropping during a job, a wait that must not spin,
dropped folders, and entries that cannot reach the archive."""
import filecmp
import os
import random
import re
import shutil
import stat
import subprocess
import tempfile
import threading
import time
from pathlib import Path

from archive_check import TAR_ENV, check_archive, member_names
from cpu_watch import CpuWatch
from harness import (ALL_BUTTONS, DELETE_ALL, DELETE_SELECTED, LIST_BOX, START_PACKING, centre, control_rect, expect,
                     windows_path)
from scenario_support import (JOB_TRACK_MS, close_and_expect_exit, drop_onto_list, expect_bar_red,
                              expect_clean_work_folder, expect_job_failed, expect_job_succeeded,
                              held_by_another_program, job_states, make_files, make_large_file, pack,
                              put_files_on_clipboard, scenario, set_up)


# --- packing --------------------------------------------------------------------------------

@scenario("pack-full")
def pack_full(h):
    specs = [("empty.bin", 0), ("one.txt", b"x"), ("a b c.txt", 10000), ("中文 文件.dat", 300000),
             ("block.bin", 512), ("big.bin", 3 * 1024 * 1024 + 7)]
    out, files, app, _ = set_up(h, "pack-full", specs)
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


# The system DLLs that the program, the save dialog, the shell and the
# permission calls load by bare name, each with a stand-in planted beside
# the program (built with the Windows tests: it leaves "<name>.dll.loaded"
# when loaded), Wine told to take a file it finds before its builtin. Not
# uxtheme.dll and version.dll: Wine's own user32 and comctl32 take those
# through the program's folder whatever the program asks (its comctl32
# crashes on the stand-in); tests/win32/app/planted_dll_test.cpp says more.
PLANTED_NAMES = ("comctl32", "dwmapi", "propsys", "cryptbase")


@scenario("planted-dlls")
def planted_dlls(h):
    # Beside the Windows tests of the tree the probe comes from.
    stand_in = h.tools.probe.parents[1] / "win32" / "app" / "plovex_stand_in.dll"
    loader = stand_in.parent / "plovex_bare_loader.exe"
    expect(stand_in.is_file() and loader.is_file(), f"{stand_in.name} or {loader.name} has not been built")
    downloads = h.scratch("planted/Downloads")
    exe = downloads / "plovex.exe"
    shutil.copyfile(h.tools.exe, exe)
    for name in PLANTED_NAMES:
        shutil.copyfile(stand_in, downloads / f"{name}.dll")
    native_first = {"WINEDLLOVERRIDES": ",".join(PLANTED_NAMES) + "=n,b"}
    files = make_files(h.scratch("planted/src"), [("one.txt", 2000), ("two.bin", 70000)])
    out = h.scratch("planted/out")

    app = h.start_app(exe=exe, extra_env=native_first)
    drop_onto_list(h, app, files, len(files))
    expect_job_succeeded(pack(h, app, out / "planted.tar", real_click=True))
    check_archive(out / "planted.tar", [(p.name, p) for p in files])
    h.finish_app(app)
    loaded = sorted(p.name for p in downloads.glob("*.loaded"))
    expect(not loaded, f"planted DLLs ran inside the program: {loaded}")

    # So that the check above can fail: a program that loads the same names
    # by bare name, without the program's start-up, takes every stand-in.
    shutil.copyfile(loader, downloads / loader.name)
    for name in PLANTED_NAMES:
        rc, _ = h.run_wine(["wine", str(downloads / loader.name), f"{name}.dll"], 60, cwd=downloads,
                           extra_env=native_first)
        expect((downloads / f"{name}.dll.loaded").exists(), f"the stand-in {name}.dll was not taken even so (status {rc})")


@scenario("cancel")
def cancel(h):
    out, files, app, _ = set_up(h, "cancel", [("keep.txt", 1000)])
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
    out, files, app, _ = set_up(h, "ext", [("member.txt", 2000)])
    for typed, produced in (("x", "x.tar"), ("y.tar", "y.tar"), ("z.TAR", "z.TAR.tar"), ("w.tar.gz", "w.tar.gz.tar")):
        before = set(os.listdir(out))
        expect_job_succeeded(pack(h, app, out / typed), f"the job to {typed!r}")
        created = set(os.listdir(out)) - before
        expect(created == {produced}, f"typing {typed!r} produced {sorted(created)}, expected {produced!r}")
        check_archive(out / produced, [("member.txt", files[0])])
    h.finish_app(app)


@scenario("replace-existing")
def replace_existing(h):
    out, files, app, _ = set_up(h, "replace", [("new.txt", 5000)])
    destination = out / "old.tar"
    destination.write_bytes(random.Random(1).randbytes(200000))
    expect_job_succeeded(pack(h, app, destination))
    check_archive(destination, [("new.txt", files[0])])
    expect(sorted(os.listdir(out)) == ["old.tar"], f"destination folder holds {os.listdir(out)}")
    h.finish_app(app)


@scenario("list-emptied-while-dialog-open")
def list_emptied_while_dialog_open(h):
    out, files, app, _ = set_up(h, "emptied", [("a.txt", 100), ("b.txt", 200)])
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
    out, files, app, _ = set_up(h, "ro-dest", [("payload.txt", 4000)])
    destination = out / "locked.tar"
    old = b"the old archive must survive"
    destination.write_bytes(old)
    destination.chmod(0o444)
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
    out, files, app, _ = set_up(h, "dir-dest", [("payload.txt", 4000)])
    folder = out / "d.tar"
    folder.mkdir()
    (folder / "inside.txt").write_bytes(b"keep me")
    # Typed without the extension: the program's ".tar" lands on the folder.
    expect_job_failed(h, app, pack(h, app, out / "d"), "a folder at the destination")
    expect(folder.is_dir() and os.listdir(folder) == ["inside.txt"], "the folder at the destination was changed")
    expect((folder / "inside.txt").read_bytes() == b"keep me", "the folder's file was changed")
    expect(sorted(os.listdir(out)) == ["d.tar"], f"files left beside the destination: {os.listdir(out)}")
    expect_clean_work_folder(h)
    h.finish_app(app)


@scenario("destination-in-work-folder")
def destination_in_work_folder(h):
    """The work folder named through Wine's Z: drive, where it is another
    drive letter's folder to Windows' calls: refused before anything is
    touched, rather than an archive put there and deleted with the folder."""
    out, files, app, _ = set_up(h, "work-dest", [("payload.txt", 4000)])
    work = h.work_folder()
    # Left by an earlier job: the save dialog takes only a folder that exists.
    work.mkdir(exist_ok=True)
    (work / "leftover").write_bytes(b"from before")
    for destination in (work / "x.tar", work / "sub" / "y.tar"):
        if destination.parent != work:
            destination.parent.mkdir()
        what = f"the destination {destination.relative_to(work)}"
        # Refused at once, perhaps before the probe sees the buttons disabled:
        # followed for a few seconds, not until they come back.
        final = job_states(pack(h, app, destination, track_ms=3000))[-1]
        expect(final[0] < 100 and final[1] == ALL_BUTTONS, f"{what}: the job ended at {final}")
        expect_bar_red(h, app, True, what)
        expect(not destination.exists(), f"{destination.name} was written inside the work folder")
        expect((work / "leftover").read_bytes() == b"from before", "the work folder was touched")
    expect(sorted(os.listdir(out)) == [], f"something was written: {os.listdir(out)}")
    # A job elsewhere clears what was left.
    expect_job_succeeded(pack(h, app, out / "fine.tar"), "the job after the refusals")
    check_archive(out / "fine.tar", [("payload.txt", files[0])])
    expect_clean_work_folder(h)
    h.finish_app(app)


@scenario("hostile-names")
def hostile_names(h):
    names = ["-x", "@y", "-Cfoo", "a&b", "(p)", "100%", "x^y", "semi;colon", "c,d", "!bang",
             "%PATH%", "two  spaces", "中文 & (名) 100%.txt", "--help"]
    out, files, app, state = set_up(h, "hostile", [(n, 50 + 7 * i) for i, n in enumerate(names)])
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
    out, files, app, _ = set_up(h, "ro-src", [("locked.txt", 3000), ("open.txt", 100)])
    files[0].chmod(0o444)
    expect_job_succeeded(pack(h, app, out / "ro.tar"))
    check_archive(out / "ro.tar", [(p.name, p) for p in files])
    expect_clean_work_folder(h)
    expect(stat.S_IMODE(files[0].stat().st_mode) == 0o444, "the source file lost its read-only mode")
    h.finish_app(app)


@scenario("leftover-link")
def leftover_link(h):
    """A work folder left from before holds links to someone else's folder:
    the job's clearing of it removes the links at most, never what they
    point to. (Wine cannot remove such a link, so the folder stays.)"""
    d = h.scratch("link/src")
    out = h.scratch("link/out")
    target = h.scratch("link/someone else")
    kept = make_files(target, [("keep.txt", 4000), ("中文.dat", 1000)])
    (target / "inner").mkdir()
    kept += make_files(target / "inner", [("deep.bin", 70000)])
    before = {p: p.read_bytes() for p in kept}
    work = h.work_folder()
    (work / "files").mkdir(parents=True, exist_ok=True)
    links = [work / "old link", work / "files" / "deeper link"]
    for link in links:
        link.symlink_to(target, target_is_directory=True)
    try:
        files = make_files(d, [("member.txt", 3000)])
        app = h.start_app()
        drop_onto_list(h, app, files, 1)
        expect_job_succeeded(pack(h, app, out / "linked.tar"))
        check_archive(out / "linked.tar", [("member.txt", files[0])])
        for path, data in before.items():
            expect(path.exists() and path.read_bytes() == data, f"the job deleted or changed {path} behind a link")
        expect(not h.tool_processes(), "a tool process is still running after the job")
        h.finish_app(app)
    finally:
        for link in links:
            if link.is_symlink():
                link.unlink()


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


def wait_for_the_tool(app):
    """Until the job is past staging and the tool packs."""
    rc, _ = app.probe(["wait-packing", 60000], timeout=90, check=False)
    expect(rc == 0, "the tool was not seen running")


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
    wait_for_the_tool(app)
    expect(not destination.exists(), "the job was over before the window could be closed")
    close_and_expect_exit(h, app)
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
    wait_for_the_tool(app)
    state = drop_onto_list(h, app, late, 3)
    expect(state["buttons"] == 0, "the job was over before the late drop arrived")
    expect_job_succeeded(app.probe(["track", JOB_TRACK_MS], timeout=JOB_TRACK_MS / 1000 + 30)[1])
    check_archive(out / "first.tar", [(p.name, p) for p in files])
    expect(app.state()["rows"] == ["early.txt", "early.bin", "late.txt"], "the late drop did not stay in the list")
    expect_job_succeeded(pack(h, app, out / "second.tar"), "the next job")
    check_archive(out / "second.tar", [(p.name, p) for p in files + late])
    h.finish_app(app)


@scenario("keys-during-job")
def keys_during_job(h):
    """During a job, Ctrl+V and Shift+Insert add the files on the clipboard
    for the next job, as a drop does, whether a control has the focus or
    none (the pack button that had it is disabled); Delete in the list
    removes nothing, as the disabled button does."""
    d = h.scratch("keys-late/src")
    out = h.scratch("keys-late/out")
    files = make_files(d, [("early.txt", 500)])
    files.append(make_large_file(d / "early.bin", 640 << 20))
    late = make_files(d, [("late one.txt", 700), ("late two.txt", 800)])
    app = h.start_app()
    state = drop_onto_list(h, app, files, 2)
    # A real click: the button takes the focus, and loses it when disabled.
    h.click_at(centre(control_rect(state, START_PACKING)))
    app.probe(["save", windows_path(out / "first.tar"), 20000, 0], timeout=60)
    wait_for_the_tool(app)
    put_files_on_clipboard(h, late[:1])
    h.xdotool("key", "ctrl+v")
    rc, state = app.probe(["wait-rows", 3, 10000], timeout=60, check=False)
    expect(rc == 0, f"Ctrl+V during the job left the rows {state and state['rows']}")
    expect(state["buttons"] == 0, "the job was over before the paste")
    listbox = control_rect(state, LIST_BOX)
    h.click_at((listbox[0] + 30, listbox[1] + 5))
    h.wait_until("the first row selected", lambda: (lambda s: s["sel"] == 0 and s["focus"] == LIST_BOX)(app.state()),
                 5)
    h.xdotool("key", "Delete")
    put_files_on_clipboard(h, late[1:])
    h.xdotool("key", "shift+Insert")
    rc, state = app.probe(["wait-rows", 4, 10000], timeout=60, check=False)
    expect(rc == 0, f"Delete and Shift+Insert during the job left the rows {state and state['rows']}")
    expect(state["buttons"] == 0, "the job was over before the keys were all pressed")
    expect(state["rows"] == ["early.txt", "early.bin", "late one.txt", "late two.txt"],
           f"rows after the keys during the job: {state['rows']}")
    expect_job_succeeded(app.probe(["track", JOB_TRACK_MS], timeout=JOB_TRACK_MS / 1000 + 30)[1])
    check_archive(out / "first.tar", [(p.name, p) for p in files])
    expect_job_succeeded(pack(h, app, out / "second.tar"), "the next job")
    check_archive(out / "second.tar", [(p.name, p) for p in files + late])
    h.finish_app(app)


@scenario("taskbar-calls-harmless")
def taskbar_calls_harmless(h):
    """Wine's taskbar never says that the window's button exists, and its
    object takes every call and shows nothing (Wine notes only the first
    call of each kind). Told so as Windows' taskbar tells it, the program
    gets the object and makes its calls, and a green job, a red one and a
    green one again each end as they would without them."""
    d = h.scratch("taskbar/src")
    out = h.scratch("taskbar/out")
    files = make_files(d, [("one.txt", 300), ("two.bin", 5000)])
    app = h.start_app(extra_env={"WINEDEBUG": "fixme+explorerframe"})
    drop_onto_list(h, app, files, len(files))
    app.probe(["taskbar-created"])
    # The button is shown what the window shows: no job, no progress.
    h.wait_until("the taskbar object to be asked", lambda: re.search(
        r"taskbar_list_SetProgressState .* flags 0 ", app.log_path.read_text("utf-8", "replace")), 10)
    expect_job_succeeded(pack(h, app, out / "green.tar"))
    check_archive(out / "green.tar", [(p.name, p) for p in files])
    expect("taskbar_list_SetProgressValue" in app.log_path.read_text("utf-8", "replace"),
           "the job's values did not reach the taskbar object")
    kept = files[1].read_bytes()
    files[1].unlink()
    track = pack(h, app, out / "red.tar")
    expect_job_failed(h, app, track, "a job with an entry gone")
    expect(app.state()["sel"] == 1, "the row of the entry gone is not selected")
    files[1].write_bytes(kept)
    expect_job_succeeded(pack(h, app, out / "again.tar"), "the job after the red one")
    expect_bar_red(h, app, False, "the job after the red one")
    check_archive(out / "again.tar", [(p.name, p) for p in files])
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


# --- what the list names is what the archive holds ------------------------------------------

def expect_missing_shown(h, app, track, row, what):
    """A job that left an entry out: red bar short of 100, buttons back, and
    that entry's row selected and in view."""
    expect_job_failed(h, app, track, what)
    state = app.state()
    expect(state["sel"] == row, f"{what}: selected row is {state['sel']}, expected {row}")
    top, shown = state["top"], state["rows_in_view"]
    expect(shown > 0 and top <= row < top + shown,
           f"{what}: row {row} is not in view (top {top}, {shown} rows shown)")


def extract(archive, into):
    done = subprocess.run(["tar", "-xf", str(archive), "-C", str(into)], capture_output=True, env=TAR_ENV, timeout=300)
    expect(done.returncode == 0, f"GNU tar cannot extract {archive.name}: {done.stderr[-300:]!r}")


def expect_same_tree(extracted, source):
    done = subprocess.run(["diff", "-r", str(source), str(extracted)], capture_output=True, timeout=300)
    expect(done.returncode == 0, f"the extracted {extracted.name} differs from its source: "
                                 f"{done.stdout.decode('utf-8', 'replace')[-400:]}")


@scenario("folder-tree")
def folder_tree(h):
    d = h.scratch("folder/src")
    out = h.scratch("folder/out")
    tree = d / "相册 2024"
    (tree / "空的").mkdir(parents=True)
    (tree / "sub" / "deeper").mkdir(parents=True)
    (tree / "sub" / "empty").mkdir()
    make_files(tree, [("top.txt", 1000), ("中文 名.dat", 70000)])
    make_files(tree / "sub", [("a b.txt", 10)])
    make_files(tree / "sub" / "deeper", [("深.bin", 5000), ("zero.bin", 0)])
    beside = make_files(d, [("beside.txt", 300)])
    app = h.start_app()
    state = drop_onto_list(h, app, [tree] + beside, 2)
    expect(state["rows"] == ["相册 2024", "beside.txt"], f"rows: {state['rows']}")
    destination = out / "tree.tar"
    expect_job_succeeded(pack(h, app, destination))
    expect(app.state()["sel"] == -1, "a row was selected after a complete job")
    names = member_names(destination)
    expect("beside.txt" in names and all(n.split("/")[0] in ("相册 2024", "beside.txt") for n in names),
           f"members outside the folder's name: {names}")
    with tempfile.TemporaryDirectory(prefix="plovex-e2e-tree-") as x:
        extract(destination, x)
        expect(sorted(os.listdir(x)) == sorted(["相册 2024", "beside.txt"]), f"top level: {os.listdir(x)}")
        expect_same_tree(Path(x) / "相册 2024", tree)
        expect(filecmp.cmp(Path(x) / "beside.txt", beside[0], shallow=False), "beside.txt differs")
    expect_clean_work_folder(h)
    h.finish_app(app)


@scenario("missing-deleted")
def missing_deleted(h):
    """A file deleted after the drop, far down a long list."""
    out, files, app, _ = set_up(h, "deleted", [(f"f{i:02d}.txt", 100 + i) for i in range(40)])
    files[35].unlink()
    destination = out / "partial.tar"
    destination.write_bytes(b"older archive")
    expect_missing_shown(h, app, pack(h, app, destination), 35, "a deleted file")
    kept = files[:35] + files[36:]
    check_archive(destination, [(p.name, p) for p in kept])
    expect_clean_work_folder(h)
    # Removing the missing row with 删除选中 makes the next job whole.
    app.probe(["click", DELETE_SELECTED])
    app.probe(["wait-rows", 39, 10000], timeout=60)
    expect_job_succeeded(pack(h, app, out / "whole.tar"), "the job after removing the missing row")
    check_archive(out / "whole.tar", [(p.name, p) for p in kept])
    h.finish_app(app)


@scenario("missing-held-open")
def missing_held_open(h):
    """A file that another program holds open with no sharing."""
    out, files, app, _ = set_up(h, "held", [("first.txt", 500), ("held.txt", 600), ("last.txt", 700)])
    with held_by_another_program(h, files[1]):
        destination = out / "held.tar"
        expect_missing_shown(h, app, pack(h, app, destination), 1, "a file held open")
        check_archive(destination, [(files[0].name, files[0]), (files[2].name, files[2])])
    expect_clean_work_folder(h)
    h.finish_app(app)


# Names neither code page 936 nor 1252 holds: Hangul, an emoji, Arabic, Thai,
# and "Ñandú" (which 936 lacks).
UNICODE_SPECS = [("한글 보고서.txt", 500), ("😀 smile.bin", 700), ("تقرير.doc", 300), ("รายงาน.txt", 200),
                 ("Ñandú.txt", 100)]


def pack_unicode_names(h, name, specs, locale=None):
    """Drops the files of `specs` and a folder holding such names, packs them
    to "보고서 €–.tar" and to a name with "!", and checks both archives."""
    src, out = h.scratch(f"{name}/src"), h.scratch(f"{name}/out")
    files = make_files(src, specs)
    tree = src / "폴더 😀"
    (tree / "ثانوي").mkdir(parents=True)
    make_files(tree, [("ไฟล์.txt", 40), ("Ñ.bin", 0)])
    make_files(tree / "ثانوي", [("🎉.txt", 30)])
    app = h.start_app(locale=locale)
    state = drop_onto_list(h, app, files + [tree], len(files) + 1)
    expect(state["rows"] == [p.name for p in files] + [tree.name], f"rows: {state['rows']}")
    for archive_name in ("보고서 €–.tar", "a!b! 보고서.tar"):
        destination = out / archive_name
        expect_job_succeeded(pack(h, app, destination), f"the job to {archive_name!r}")
        expect(app.state()["sel"] == -1, "a row was selected after a complete job")
        with tempfile.TemporaryDirectory(prefix="plovex-e2e-uni-") as x:
            extract(destination, x)
            expect(sorted(os.listdir(x)) == sorted([p.name for p in files] + [tree.name]),
                   f"top level: {sorted(os.listdir(x))}")
            for f in files:
                expect(filecmp.cmp(Path(x) / f.name, f, shallow=False), f"member {f.name!r} differs")
            expect_same_tree(Path(x) / tree.name, tree)
        expect_clean_work_folder(h)
    expect(sorted(os.listdir(out)) == sorted(["보고서 €–.tar", "a!b! 보고서.tar"]), f"out holds {os.listdir(out)}")
    expect_bar_red(h, app, False, "after the jobs")
    h.finish_app(app)


@scenario("unicode-names")
def unicode_names(h):
    """Names code page 936 cannot hold pack exactly, green."""
    pack_unicode_names(h, "unicode", UNICODE_SPECS)


CP1252_SPECS = [("中文 报告.txt", 400), ("归档.dat", 900)] + UNICODE_SPECS[:2]


@scenario("chinese-names-cp1252")
def chinese_names_cp1252(h):
    """The same on a Western system (code page 1252), with Chinese names."""
    pack_unicode_names(h, "cp1252", CP1252_SPECS, locale="en_US.UTF-8")


# Where Wine says Windows 7, as it makes a prefix: the names file is UTF-8
# whatever the Windows.
@scenario("unicode-names-win7")
def unicode_names_win7(h):
    """Names code page 936 cannot hold, where the system says Windows 7."""
    with h.reporting_windows("win7", "6.1.7601"):
        pack_unicode_names(h, "unicode7", UNICODE_SPECS)


@scenario("chinese-names-cp1252-win7")
def chinese_names_cp1252_win7(h):
    """Chinese names in code page 1252, where the system says Windows 7."""
    with h.reporting_windows("win7", "6.1.7601"):
        pack_unicode_names(h, "cp1252-7", CP1252_SPECS, locale="en_US.UTF-8")


@scenario("deep-folder")
def deep_folder(h):
    """A dropped folder whose staged paths exceed 300 characters packs whole,
    and the temporary folder is left as it was."""
    src, out = h.scratch("deep/src"), h.scratch("deep/out")
    tree = src / "深 tree"
    deepest = tree
    for i in range(6):
        deepest = deepest / f"{i} 文件夹 {'x' * 50}"
    deepest.mkdir(parents=True)
    make_files(deepest, [("bottom 한글.txt", 3000)])
    make_files(tree, [("top.txt", 20)])
    temp_before = sorted(os.listdir(h.temp_dir))
    staged = len(str(h.temp_dir)) + len("/tar_tools/files/0/") + len(str(deepest.relative_to(src))) + 16
    expect(staged > 300, f"the staged path would be only {staged} characters")
    app = h.start_app()
    drop_onto_list(h, app, [tree], 1)
    destination = out / "deep.tar"
    expect_job_succeeded(pack(h, app, destination))
    with tempfile.TemporaryDirectory(prefix="plovex-e2e-deep-") as x:
        extract(destination, x)
        expect_same_tree(Path(x) / tree.name, tree)
    expect_clean_work_folder(h)
    expect(sorted(os.listdir(h.temp_dir)) == temp_before, f"the temporary folder now holds "
                                                           f"{sorted(set(os.listdir(h.temp_dir)) - set(temp_before))}")
    h.finish_app(app)


@scenario("missing-same-name")
def missing_same_name(h):
    """Two different files with one bare name: the first keeps it."""
    d1, d2 = h.scratch("same/d1"), h.scratch("same/d2")
    out = h.scratch("same/out")
    first = make_files(d1, [("same.txt", 800)])[0]
    second = make_files(d2, [("same.txt", 900)])[0]
    other = make_files(d2, [("other.txt", 100)])[0]
    app = h.start_app()
    drop_onto_list(h, app, [first], 1)
    drop_onto_list(h, app, [second, other], 3)
    destination = out / "same.tar"
    expect_missing_shown(h, app, pack(h, app, destination), 1, "a second file of the same name")
    check_archive(destination, [("same.txt", first), ("other.txt", other)])
    expect_clean_work_folder(h)
    h.finish_app(app)


@scenario("nothing-packed")
def nothing_packed(h):
    """Every entry missing: the destination is left as it was."""
    out, files, app, _ = set_up(h, "nothing", [("gone.txt", 100)])
    files[0].unlink()
    destination = out / "keep.tar"
    destination.write_bytes(b"the user's older archive")
    expect_missing_shown(h, app, pack(h, app, destination), 0, "a list with nothing left to pack")
    expect(destination.read_bytes() == b"the user's older archive", "the destination was changed")
    expect(sorted(os.listdir(out)) == ["keep.tar"], f"destination folder holds {os.listdir(out)}")
    expect_clean_work_folder(h)
    h.finish_app(app)


@scenario("name-ending-in-a-dot")
def name_ending_in_a_dot(h):
    """Files whose names end in a dot or a space, as other systems make them
    on a shared drive: Windows paths cannot open them by that name. The rest
    of the folder is packed, and the folder's row shows what is missing."""
    d = h.scratch("dot/src")
    out = h.scratch("dot/out")
    tree = d / "shared"
    tree.mkdir()
    kept = make_files(tree, [("plain.txt", 300)])
    make_files(tree, [("ends in a dot.", 200), ("ends in a space ", 100)])
    beside = make_files(d, [("beside.txt", 50)])
    app = h.start_app()
    drop_onto_list(h, app, [tree] + beside, 2)
    destination = out / "dot.tar"
    expect_missing_shown(h, app, pack(h, app, destination), 0, "a folder with names ending in a dot or a space")
    names = member_names(destination)
    expect(sorted(names) == ["beside.txt", "shared/", "shared/plain.txt"], f"members: {names}")
    with tempfile.TemporaryDirectory(prefix="plovex-e2e-dot-") as x:
        extract(destination, x)
        expect(filecmp.cmp(Path(x) / "shared" / "plain.txt", kept[0], shallow=False), "plain.txt differs")
        expect(filecmp.cmp(Path(x) / "beside.txt", beside[0], shallow=False), "beside.txt differs")
    expect_clean_work_folder(h)
    h.finish_app(app)
