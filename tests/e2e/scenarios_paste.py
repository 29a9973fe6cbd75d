"""Scenarios of a paste of many files, and of pastes the clipboard makes
hard: another program holding it open, a paste during a job that Escape
then stops."""
import json
import os
import shutil
import subprocess
import time

from archive_check import check_archive
from harness import ScenarioFailure, windows_path
from scenario_support import (drop_onto_list, expect, expect_clean_work_folder, expect_job_succeeded, focus_list_box,
                              make_files, make_large_file, scenario)
from scenarios_staging import expect_kept_answering, on_temp_volume, pack_answering
from scenarios_stop import expect_stopped, older_archive_at, stopped_with_escape

# A paste's rows while the window answers: each answer within this.
ANSWER_LIMIT_MS = 250


def many_files(directory, count):
    """`count` files of one byte in one folder, in the order a listing gives."""
    directory.mkdir(parents=True, exist_ok=True)
    paths = [directory / f"IMG_{i:06d}.jpg" for i in range(count)]
    for p in paths:
        p.write_bytes(b"x")
    return paths


def put_many_on_clipboard(h, paths):
    """The file list on the clipboard as the shell's Copy leaves it, the paths
    given through a file: far too many for a command line."""
    listing = h.workdir / "clipboard-paths.txt"
    listing.write_text("".join(windows_path(p) + "\n" for p in paths), encoding="utf-8")
    _, said = h.probe(["clip-files-from", windows_path(listing)], timeout=300)
    expect(said["put"] == len(paths), f"the clipboard took {said}")


class RowWatch:
    """A probe asking the window's row count every `poll_ms` until it holds
    `want` rows, started before the key that brings them."""

    def __init__(self, h, app, want, limit_ms, poll_ms=50):
        self.out = h.workdir / "watch-rows.out"
        self.sink = open(self.out, "wb")
        self.proc = subprocess.Popen(["wine", str(h.tools.probe), "--hwnd", app.hwnd, "watch-rows", str(want),
                                      str(limit_ms), str(poll_ms)], env=h.env, cwd=h.workdir,
                                     stdin=subprocess.DEVNULL, stdout=self.sink, stderr=subprocess.DEVNULL)
        h.wait_until("the row watch to start", lambda: b'"watching"' in self.out.read_bytes(), 60, interval=0.01)

    def result(self, timeout):
        """(seconds from now until the answer was written, the answer)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            lines = [l for l in self.out.read_bytes().decode().splitlines() if l.strip()]
            if len(lines) >= 2:
                done = time.monotonic()
                self.proc.wait(30)
                self.sink.close()
                return done, json.loads(lines[-1])
            time.sleep(0.005)
        self.proc.kill()
        self.sink.close()
        raise ScenarioFailure("the row watch never answered")


def paste_watched(h, app, want, limit_ms=120000, before_key=None, poll_ms=50):
    """Ctrl+V pressed through the X server with a row watch running: the
    seconds from the key to the last row, and the watch's answer.
    `before_key` runs just before the key is pressed."""
    watch = RowWatch(h, app, want, limit_ms, poll_ms)
    if before_key:
        before_key()
    pressed = time.monotonic()
    h.xdotool("key", "ctrl+v")
    done, answer = watch.result(limit_ms / 1000 + 60)
    return done - pressed, answer


def paste_answering(h, app, files, limit_ms=120000):
    """Ctrl+V of `files` into an empty list: every one of them comes while
    the window answers within 250 ms. The seconds from the key to the last
    row, and the watch's answer."""
    took, answer = paste_watched(h, app, len(files), limit_ms)
    expect(answer["rows"] == len(files), f"the paste left {answer['rows']} rows")
    expect(answer["unanswered"] == 0 and answer["slowest_ms"] <= ANSWER_LIMIT_MS,
           f"the window did not keep answering during the paste: {answer}")
    return took, answer


@scenario("paste-many")
def paste_many(h):
    """Ctrl+V of 20,000 files in one folder, as the shell's Copy puts them:
    every row comes, in order, at the end of the list, and the window
    answers within 250 ms all the while."""
    files = many_files(h.scratch("paste-many") / "photos", 20000)
    put_many_on_clipboard(h, files)
    app = h.start_app()
    took, answer = paste_answering(h, app, files)
    rows = app.state()["rows"]
    expect(rows == [p.name for p in files], f"the rows are not the files in order: {rows[:3]} ... {rows[-3:]}")
    print(f"    paste of {len(files)} files: {took:.2f} s from the key to the last row, {answer}", flush=True)
    h.finish_app(app)


# A list of this many rows is packed in one job, from the paste on.
PACKED_COUNT = 100000


@scenario("pack-pasted-many")
def pack_pasted_many(h):
    """Ctrl+V of 100,000 files of one folder on drive C:, then one job over
    them: the window answers within 250 ms while the rows come and at every
    step of the job, which ends green, and the archive holds exactly those
    files, in list order, each with its byte."""
    src = on_temp_volume(h, "pack-pasted")
    try:
        files = many_files(src / "photos", PACKED_COUNT)
        put_many_on_clipboard(h, files)
        app = h.start_app()
        took, answer = paste_answering(h, app, files, limit_ms=600000)
        destination = h.scratch("pack-pasted/out") / "photos.tar"
        started = time.monotonic()
        track = pack_answering(h, app, destination, track_ms=1800000)
        packed = time.monotonic() - started
        expect_job_succeeded(track)
        expect_kept_answering(track, ANSWER_LIMIT_MS)
        check_archive(destination, [(p.name, p) for p in files])
        expect_clean_work_folder(h)
        print(f"    {len(files)} files: paste {took:.2f} s (slowest answer {answer['slowest_ms']} ms), job"
              f" {packed:.2f} s (slowest answer {track['answers']['slowest_ms']} ms, the window's own part"
              f" {track['answers']['slowest_own_ms']} ms)", flush=True)
        h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)


@scenario("paste-clipboard-held")
def paste_clipboard_held(h):
    """While another program holds the clipboard open, Ctrl+V adds nothing,
    then or later, and the window answers; once it lets go, Ctrl+V adds the
    files."""
    d = h.scratch("paste-held")
    files = make_files(d, [("a.txt", 10), ("b.txt", 20)])
    app = h.start_app()
    dropped = drop_onto_list(h, app, files[:1], 1)["rows"]
    put_many_on_clipboard(h, files)
    focus_list_box(h, app)
    said = h.workdir / "clip-hold.out"
    # Held for longer than the watch's start and the key take; the watch
    # goes on after it lets go: rows that came then would be the paste's too.
    with open(said, "wb") as sink:
        holder = subprocess.Popen(["wine", str(h.tools.probe), "clip-hold", "12000"], env=h.env, cwd=h.workdir,
                                  stdin=subprocess.DEVNULL, stdout=sink, stderr=subprocess.DEVNULL)
    try:
        h.wait_until("the other program to hold the clipboard", lambda: b'"held"' in said.read_bytes(), 60,
                     interval=0.01)
        held_at = time.monotonic()

        def still_held():
            expect(time.monotonic() - held_at < 10, "the watch started after the clipboard was let go")

        _, answer = paste_watched(h, app, len(dropped) + len(files), limit_ms=16000, before_key=still_held)
    finally:
        holder.wait(60)
    expect(answer["rows"] == len(dropped), f"a paste while the clipboard was held left {answer['rows']} rows")
    expect(answer["unanswered"] == 0 and answer["slowest_ms"] <= ANSWER_LIMIT_MS,
           f"the window did not answer while the clipboard was held: {answer}")
    _, answer = paste_watched(h, app, len(dropped) + len(files), limit_ms=20000)
    expect(answer["rows"] == len(dropped) + len(files), f"the paste after the hold left {answer['rows']} rows")
    expect(app.state()["rows"] == dropped + [p.name for p in files], "the rows after the hold")
    h.finish_app(app)


@scenario("paste-then-escape")
def paste_then_escape(h):
    """During a job (the tool packing a large file), Ctrl+V adds the files on
    the clipboard, and Escape then stops the job within a second, nothing
    clicked first: the focus is where the job left it (nowhere, the button
    that had it being disabled)."""
    d = h.scratch("paste-escape/src")
    files = [make_large_file(d / "big.bin", 640 << 20)]
    late = many_files(d / "late", 20)
    destination = older_archive_at(h.scratch("paste-escape/out") / "job.tar")
    temp_before = sorted(os.listdir(h.temp_dir))
    put_many_on_clipboard(h, late)
    app = h.start_app()
    drop_onto_list(h, app, files, 1)

    def paste():
        h.xdotool("key", "ctrl+v")
        rc, state = app.probe(["wait-rows", 1 + len(late), 20000], timeout=60, check=False)
        expect(rc == 0, f"Ctrl+V during the job left {state and len(state['rows'])} rows")
        expect(state["buttons"] == 0, "the job was over before the paste")

    track = stopped_with_escape(h, app, destination, lambda: app.probe(["wait-packing", 50], check=False)[0] == 0,
                                "the tool to pack", before_escape=paste, click_first=False)
    expect_stopped(h, app, track, [p.name for p in files + late], destination, temp_before,
                   "Escape after a paste during the job")
    h.finish_app(app)
