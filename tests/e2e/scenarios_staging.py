"""Scenarios of staging: files on the temporary folder's volume are staged
as second names of the user's files and left exactly as they were; a large
file from another volume is copied while the window keeps answering, takes
drops and closes."""
import os
import shutil
import tempfile
import threading
import time
from contextlib import contextmanager
from pathlib import Path

from archive_check import TAR_ENV, check_archive, member_names
from harness import LIST_BOX, START_PACKING, centre, control_rect, windows_path
from scenario_support import (JOB_TRACK_MS, close_and_expect_exit, drop_onto_list, expect, expect_clean_work_folder,
                              expect_job_succeeded, held_by_another_program, job_states, make_files, make_large_file,
                              pack, scenario)
from scenarios_packing import expect_missing_shown, expect_same_tree, extract

# The bar asked every this many ms during the job, each answer timed.
ANSWER_POLL_MS = 50


def on_temp_volume(h, name):
    """A folder on drive C:, the volume of the temporary folder."""
    folder = h.prefix / "drive_c" / "plovex-e2e" / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


@contextmanager
def drive_letter(h, letter, folder):
    """The prefix sees `folder` as drive `letter` for a while."""
    drive = h.prefix / "dosdevices" / f"{letter}:"
    if drive.is_symlink():
        drive.unlink()
    drive.symlink_to(folder)
    try:
        yield folder
    finally:
        drive.unlink()


@contextmanager
def other_volume(h, name, letter="t"):
    """A folder on a tmpfs that the prefix sees as drive T:, a volume of its
    own."""
    shm = Path("/dev/shm")
    expect(shm.is_dir() and os.stat(shm).st_dev != os.stat(h.temp_dir).st_dev,
           "no tmpfs apart from the temporary folder's file system at /dev/shm")
    folder = Path(tempfile.mkdtemp(prefix=f"plovex-e2e-{name}-", dir=shm))
    try:
        with drive_letter(h, letter, folder):
            yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def windows_view(h, path):
    return h.probe(["stat", windows_path(path)])[1]


def snapshot(h, paths, viewed):
    """What must not change: bytes, Unix mode and modification time, the link
    count, and for those `viewed` the attributes and creation and last-write
    times Windows sees."""
    shot = {}
    for p in paths:
        st = p.stat()
        view = windows_view(h, p) if p in viewed else None
        shot[p] = (p.read_bytes() if p.is_file() else None, st.st_mode, st.st_mtime_ns, st.st_nlink, view)
    return shot


class LinkCountWatch(threading.Thread):
    """The highest link count each file shows while the job runs."""

    def __init__(self, paths):
        super().__init__(daemon=True)
        self.paths, self.highest = paths, {p: 0 for p in paths}
        self.stop_flag = threading.Event()

    def run(self):
        while not self.stop_flag.is_set():
            for p in self.paths:
                self.highest[p] = max(self.highest[p], p.stat().st_nlink)
            self.stop_flag.wait(0.01)

    def stop(self):
        self.stop_flag.set()
        self.join()


def pack_answering(h, app, destination, track_ms=JOB_TRACK_MS):
    """Packs while asking the bar every ANSWER_POLL_MS; returns the track."""
    app.probe(["click", START_PACKING])
    _, answer = app.probe(["save", windows_path(destination), 20000, track_ms, 0, ANSWER_POLL_MS],
                          timeout=track_ms / 1000 + 60, check=False)
    expect(answer is not None and "track" in answer, f"save dialog: {answer}")
    return answer["track"]


def expect_kept_answering(track, own_limit_ms):
    """Every question of the job's track was answered, and the window's own
    part of its slowest answer took at most `own_limit_ms`: while Wine's
    server answers no program, no window could answer, and on Windows none
    would wait for it."""
    answers = track["answers"]
    # Where the job was when the window's slowest answer was asked: the last
    # bar values shown by then.
    shown = [s for s in track["states"] if s[3] <= answers["slowest_own_asked_at_ms"]][-3:]
    expect(answers["unanswered"] == 0 and answers["slowest_own_ms"] <= own_limit_ms,
           f"the window did not keep answering: {answers}; the bar before it: {shown}")


def expect_extracted(archive, tree, files):
    """The archive, extracted, holds the folder `tree` under its own name and
    each of `files` with its bytes."""
    with tempfile.TemporaryDirectory(prefix="plovex-e2e-extract-") as x:
        extract(archive, x)
        expect_same_tree(Path(x) / tree.name, tree)
        for p in files:
            expect((Path(x) / p.name).read_bytes() == p.read_bytes(), f"{p.name} differs in the archive")


@scenario("linked-sources-unchanged")
def linked_sources_unchanged(h):
    src = on_temp_volume(h, "linked")
    out = h.scratch("linked/out")
    try:
        big = make_large_file(src / "big.bin", 96 << 20)
        files = [big] + make_files(src, [("中文 名.txt", 3000), ("read-only.txt", 500), ("-x", 10)])
        files[2].chmod(0o444)
        tree = src / "tree"
        (tree / "sub").mkdir(parents=True)
        inside = make_files(tree, [(f"t{i:03d}.dat", 100 + i) for i in range(150)])
        inside += make_files(tree / "sub", [("ro.txt", 70), ("rw.txt", 80)])
        inside[-2].chmod(0o444)
        watched = files + inside
        # Asked of Windows for a few (each look starts a program), of Linux for all.
        viewed = [big, files[1], files[2], inside[0], inside[-2]]
        before = snapshot(h, watched + [tree, tree / "sub"], viewed)

        app = h.start_app()
        drop_onto_list(h, app, files + [tree], len(files) + 1)
        watch = LinkCountWatch([big, files[2], inside[0], inside[-2]])
        watch.start()
        try:
            track = pack_answering(h, app, out / "linked.tar")
        finally:
            watch.stop()
        expect_job_succeeded(track)
        # Linked while the job ran, read-only files never.
        expect(watch.highest[big] == 2, f"big.bin was not staged as a link (links seen: {watch.highest[big]})")
        expect(watch.highest[inside[0]] == 2, f"a file of the folder was not linked ({watch.highest[inside[0]]})")
        expect(watch.highest[files[2]] == 1 and watch.highest[inside[-2]] == 1, "a read-only file was linked")

        names = member_names(out / "linked.tar")
        expect(names[:len(files)] == [p.name for p in files], f"top-level members: {names[:len(files)]}")
        expect(sorted(names[len(files):]) == sorted(["tree/", "tree/sub/", "tree/sub/ro.txt", "tree/sub/rw.txt"]
                                                     + [f"tree/{p.name}" for p in inside[:150]]),
               f"the folder's members differ: {len(names) - len(files)} of them")
        expect_extracted(out / "linked.tar", tree, files)
        after = snapshot(h, watched + [tree, tree / "sub"], viewed)
        for p in before:
            expect(after[p] == before[p], f"the job changed {p.name}: {before[p][1:]} became {after[p][1:]}")
        expect_clean_work_folder(h)
        h.finish_app(app)
    finally:
        for p in src.rglob("*"):
            p.chmod(0o755 if p.is_dir() else 0o644)
        shutil.rmtree(src, ignore_errors=True)


@scenario("held-by-a-writer")
def held_by_a_writer(h):
    """A file on the temporary folder's volume that another program keeps
    open for writing, letting others read it: nobody can vouch for its bytes,
    so it is not packed. Its row is selected and the bar red, the rest is
    packed, and the file is as the writer left it."""
    src = on_temp_volume(h, "writer")
    out = h.scratch("writer/out")
    files = make_files(src, [("first.txt", 500), ("written.log", 600), ("last.txt", 700)])
    try:
        before = files[1].read_bytes()
        with held_by_another_program(h, files[1], "read") as holder:
            app = h.start_app()
            drop_onto_list(h, app, files, len(files))
            destination = out / "written.tar"
            expect_missing_shown(h, app, pack(h, app, destination), 1, "a file held for writing")
            check_archive(destination, [(files[0].name, files[0]), (files[2].name, files[2])])
            expect(holder.poll() is None, "the holder let go of the file before the job ended")
            expect_clean_work_folder(h)
            h.finish_app(app)
        expect(files[1].read_bytes() == before, "the job changed the written file")
    finally:
        shutil.rmtree(src, ignore_errors=True)


@scenario("read-after-staging")
def read_after_staging(h):
    """A program that only reads a linked file (letting others read and write
    it but not delete it, as fopen opens a file) opens it once it is staged:
    it is no writer, so the job is green and complete. The staged name the
    reader keeps from going is left behind; the next job, the reader still
    there, is green and complete too, and the one after the reader let go
    leaves no work folder."""
    src = on_temp_volume(h, "reader")
    out = h.scratch("reader/out")
    try:
        files = [make_large_file(src / "big.bin", 200 << 20)] + make_files(src, [("first.txt", 500)])
        expected = [(p.name, p) for p in files]
        staged = h.work_folder() / "files" / "0" / "big.bin"
        app = h.start_app()
        drop_onto_list(h, app, files, len(files))
        result = {}
        packing = threading.Thread(target=lambda: result.update(track=pack(h, app, out / "joined.tar")))
        packing.start()
        try:
            with held_by_another_program(h, files[0], "reader", after=staged) as holder:
                packing.join()
                expect("track" in result, "the job was not followed")
                expect_job_succeeded(result["track"], "the job a reader joined")
                check_archive(out / "joined.tar", expected)
                expect(staged.exists(), "the staged name is gone: the reader joined only after the job's checks")
                expect_job_succeeded(pack(h, app, out / "beside.tar"), "the job beside the leftover name")
                check_archive(out / "beside.tar", expected)
                expect(holder.poll() is None, "the reader let go before the jobs ended")
        finally:
            packing.join()
        expect_job_succeeded(pack(h, app, out / "after.tar"), "the job after the reader let go")
        check_archive(out / "after.tar", expected)
        expect_clean_work_folder(h)
        h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)


def staging_started(h):
    return (h.work_folder() / "files").is_dir()


@scenario("cut-short-while-read")
def cut_short_while_read(h):
    """A linked file that another program cuts short while the tool reads it
    (a log rotated): the tool pads its entry with zeros and reports success.
    The job shows the failure on that file's row, and the archive already at
    the destination keeps its bytes."""
    src = on_temp_volume(h, "cut-short")
    out = h.scratch("cut-short/out")
    try:
        first = make_files(src, [("first.txt", 500)])[0]
        log = make_large_file(src / "rotated.log", 600 << 20)
        destination = out / "logs.tar"
        destination.write_bytes(b"the archive the user had")
        app = h.start_app()
        drop_onto_list(h, app, [first, log], 2)
        result = {}
        packing = threading.Thread(target=lambda: result.update(track=pack(h, app, destination)))
        packing.start()
        cut = False
        try:
            # The tool writes the archive in the work folder under a name of its own.
            archive = h.work_folder() / "archive.tar"
            deadline = time.monotonic() + 120
            while packing.is_alive() and time.monotonic() < deadline and not cut:
                if archive.exists() and archive.stat().st_size > 50 << 20:
                    os.truncate(log, 1 << 20)
                    cut = True
                time.sleep(0.005)
        finally:
            packing.join()
        expect(cut, "the tool had read the whole file before it could be cut short")
        expect("track" in result, "the job was not followed")
        expect_missing_shown(h, app, result["track"], 1, "a file cut short while the tool read it")
        expect(destination.read_bytes() == b"the archive the user had", "the archive at the destination was replaced")
        expect(sorted(os.listdir(out)) == ["logs.tar"], f"the destination folder holds {os.listdir(out)}")
        expect_clean_work_folder(h)
        h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)


@scenario("copy-keeps-answering")
def copy_keeps_answering(h):
    """A large file from another volume is copied in pieces, and so is the
    archive onto that volume: the window answers throughout, the bar moves
    during both copies, and a drop made as the first copy begins lands in
    the list (the copy of a few hundred MB may be over by the time the
    drop's exchange with the window ends)."""
    late = make_files(h.scratch("answering/late"), [("late.txt", 700)])
    with other_volume(h, "answering") as shm:
        big = make_large_file(shm / "large.bin", 768 << 20)
        out = shm / "out"
        out.mkdir()
        app = h.start_app()
        drop_onto_list(h, app, [big], 1)
        result = {}
        saving = threading.Thread(target=lambda: result.update(track=pack_answering(h, app, out / "large.tar")))
        saving.start()
        try:
            h.wait_until("staging to begin", lambda: staging_started(h), 60, interval=0.02)
            # The drop is over once the window has taken it, which it does
            # only while it dispatches events.
            dropped = h.drop(late, centre(control_rect(app.state(), LIST_BOX)))
            rc, _ = app.probe(["wait-rows", 2, 60000], timeout=120, check=False)
        finally:
            saving.join()
        expect(dropped == 0 and rc == 0, f"the drop during the copy was not taken (status {dropped}, {rc})")
        track = result.get("track")
        expect(track is not None, "the job was not followed")
        expect_job_succeeded(track)
        # Wine's server frees the work folder's large archive itself, in one
        # call, answering no program meanwhile.
        expect_kept_answering(track, 1000)
        # Each value the bar showed between 20 and 50 was an answer given
        # while the copy went on, which lasts only a few answers of 50 ms.
        during_copy = {s[0] for s in job_states(track) if 20 < s[0] < 50}
        expect(len(during_copy) >= 2, f"the bar hardly moved during the copy: {sorted(during_copy)}")
        # Likewise between 70 and 75, while the archive was copied onto T:.
        during_move = {s[0] for s in job_states(track) if 70 < s[0] < 75}
        expect(during_move, f"the window did not answer while the archive was copied: {job_states(track)[-12:]}")
        # The late file came during the job: it is not in this archive.
        check_archive(out / "large.tar", [("large.bin", big)])
        expect(app.state()["rows"] == ["large.bin", "late.txt"], "the drop during the copy did not stay in the list")
        expect_clean_work_folder(h)
        h.finish_app(app)


# Enough files that listing the folder in one go (as the program once did)
# keeps the window from answering for longer than a user waits.
MANY_FILES = 40000


@scenario("large-folder-keeps-answering")
def large_folder_keeps_answering(h):
    """A dropped folder of tens of thousands of small files: the window
    answers within 250 ms from the first file surveyed to the last deleted,
    the bar moves while they are staged, and each file is in the archive
    once, the folder once."""
    src = on_temp_volume(h, "many")
    out = h.scratch("many/out")
    try:
        tree = src / "many"
        tree.mkdir()
        for i in range(MANY_FILES):
            (tree / f"f{i:05d}.txt").write_bytes(b"%d" % i)
        app = h.start_app()
        drop_onto_list(h, app, [tree], 1)
        track = pack_answering(h, app, out / "many.tar", track_ms=600000)
        expect_job_succeeded(track)
        expect_kept_answering(track, 250)
        staging = {s[0] for s in job_states(track) if 20 < s[0] < 50}
        expect(len(staging) >= 10, f"the bar hardly moved while the files were staged: {sorted(staging)}")
        names = member_names(out / "many.tar")
        expect(len(names) == MANY_FILES + 1 and len(set(names)) == len(names) and "many/" in names,
               f"{len(names)} members ({len(set(names))} apart), expected the folder and {MANY_FILES} files once each")
        expect_extracted(out / "many.tar", tree, [])
        expect_clean_work_folder(h)
        h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)


@scenario("close-during-copy")
def close_during_copy(h):
    out = h.scratch("close-copy/out")
    with other_volume(h, "close-copy") as shm:
        big = make_large_file(shm / "large.bin", 512 << 20)
        app = h.start_app()
        drop_onto_list(h, app, [big], 1)
        destination = out / "closing.tar"
        app.probe(["click", START_PACKING])
        app.probe(["save", windows_path(destination), 20000, 0], timeout=60)
        h.wait_until("staging to begin", lambda: staging_started(h), 60, interval=0.02)
        # Posted as the copy begins: taken at the copy's next look at the queue.
        close_and_expect_exit(h, app)
        check_archive(destination, [("large.bin", big)])
        expect_clean_work_folder(h)
        app.dispose()
        h.apps.remove(app)


@scenario("folder-word-names")
def folder_word_names(h):
    """A top-level file named exactly "-C": every name is then read
    literally; the members are what the list names."""
    src = on_temp_volume(h, "folder-word")
    out = h.scratch("folder-word/out")
    try:
        files = make_files(src, [("-C", 30), ("-x", 40), ("@y", 50), ("plain.txt", 60)])
        tree = src / "dir"
        tree.mkdir()
        make_files(tree, [("-C", 11), ("a b", 12)])
        app = h.start_app()
        drop_onto_list(h, app, files + [tree], len(files) + 1)
        expect_job_succeeded(pack_answering(h, app, out / "word.tar"))
        names = member_names(out / "word.tar")
        expect(names[:4] == ["-C", "-x", "@y", "plain.txt"] and sorted(names[4:]) == ["dir/", "dir/-C", "dir/a b"],
               f"members: {names}")
        expect_extracted(out / "word.tar", tree, files)
        expect_clean_work_folder(h)
        h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)
