"""Scenarios of a job stopped with the Escape key, pressed through the X
server as a user presses it right after the save dialog: during the survey
of a large dropped folder, while the tool packs a large file (after a click
on the list), and while the archive is copied onto another volume. Each has
an older archive at its destination. Then a job ended from outside during
that copy: by the session's end, and killed."""
import os
import shutil
import threading

from archive_check import check_archive
from harness import ALL_BUTTONS, LIST_BOX, PROGRESS_BAR, START_PACKING, centre, control_rect, windows_path
from scenario_support import (FAILURE_RED_COLORREF, JOB_TRACK_MS, drop_onto_list, expect, expect_bar_red,
                              expect_clean_work_folder, expect_job_succeeded, job_states, make_large_file, scenario)
from scenarios_reasons import away_from, read_tip
from scenarios_staging import ANSWER_POLL_MS, expect_kept_answering, on_temp_volume, other_volume, pack_answering

OLD_ARCHIVE = b"an older archive, kept byte for byte\n" * 100
# Between the key press and the buttons given back.
STOP_LIMIT_MS = 1000


def bar_point(state):
    return centre(control_rect(state, PROGRESS_BAR))


def packing_in_background(app, destination, mark=None):
    """Starts packing to `destination`; returns the thread that follows the
    job (the probe's answer lands in `result`) and `result`. The probe notes
    when the file `mark` appears, if given."""
    app.probe(["click", START_PACKING])
    result = {}
    marked = [windows_path(mark)] if mark else []

    def follow():
        _, answer = app.probe(["save", windows_path(destination), 20000, JOB_TRACK_MS, 0, ANSWER_POLL_MS] + marked,
                              timeout=JOB_TRACK_MS / 1000 + 60, check=False)
        result["answer"] = answer

    thread = threading.Thread(target=follow)
    thread.start()
    return thread, result


def stopped_with_escape(h, app, destination, stage, what, tip_while_running=False, before_escape=None,
                        click_first=False):
    """Starts packing to `destination`, presses Escape once `stage()` holds
    (after `before_escape()`, if given), and returns the job's track: right
    after the save dialog, as a user does, or with `click_first` after a
    click in the list's empty part. The probe notes when the mark file
    appears, which is made right before the key press."""
    # Below the rows: a click there selects none. Asked before the job: a
    # probe takes a while to start.
    list_box = control_rect(app.state(), LIST_BOX)
    empty_part = (list_box[0] + 30, list_box[3] - 10)
    mark = h.workdir / "escape-pressed"
    if mark.exists():
        mark.unlink()
    saving, result = packing_in_background(app, destination, mark)
    running_tip = None
    try:
        h.wait_until(what, stage, 120, interval=0.01)
        if tip_while_running:
            state = app.state()
            running_tip = read_tip(h, app, bar_point(state), away_from(state))
            expect(stage(), f"{what} was over before the tooltip was read")
        if click_first:
            h.xdotool("mousemove", *empty_part)
            h.xdotool("click", "1")
        if before_escape:
            before_escape()
        mark.touch()
        h.xdotool("key", "Escape")
    finally:
        saving.join()
    answer = result.get("answer")
    expect(answer is not None and "track" in answer, f"save dialog: {answer}")
    track = answer["track"]
    if tip_while_running:
        expect(running_tip == "按 Esc 键可停止打包", f"while the job ran the bar's tooltip said {running_tip!r}")
    return track


def expect_stopped(h, app, track, rows, destination, temp_before, what, buttons_limit_ms=STOP_LIMIT_MS):
    states = job_states(track)
    expect(track["completed"] == 1, f"{what}: the job did not end: {states[-6:]}")
    marked = track["marked_at_ms"]
    expect(marked >= 0, f"{what}: the key press was never seen by the probe")
    at_zero = [s[3] for s in track["states"] if s[0] == 0 and s[3] >= marked]
    expect(at_zero and at_zero[0] - marked <= STOP_LIMIT_MS,
           f"{what}: the bar was not back at 0 within {STOP_LIMIT_MS} ms of the key press: {states[-6:]}")
    took = track["elapsed_ms"] - marked
    expect(took <= buttons_limit_ms, f"{what}: stopped {took} ms after the key press: {states[-6:]}")
    final = states[-1]
    expect(final[0] == 0 and final[1] == ALL_BUTTONS and final[2] != FAILURE_RED_COLORREF,
           f"{what}: the bar did not go back to 0 in its colour with the buttons enabled: {final}; "
           f"key seen at {track['marked_at_ms']} ms: {states[-8:]}")
    expect_kept_answering(track, 250)
    expect_bar_red(h, app, False, what)
    expect(destination.read_bytes() == OLD_ARCHIVE, f"{what}: the older archive at the destination changed")
    expect(sorted(os.listdir(destination.parent)) == [destination.name],
           f"{what}: the destination's folder holds {sorted(os.listdir(destination.parent))}")
    state = app.state()
    expect(state["rows"] == rows and state["sel"] == -1, f"{what}: the rows changed: {state['rows']}, {state['sel']}")
    expect_clean_work_folder(h)
    expect(sorted(os.listdir(h.temp_dir)) == temp_before,
           f"{what}: %TEMP% holds {sorted(os.listdir(h.temp_dir))}, not {temp_before}")
    tip = read_tip(h, app, bar_point(state), away_from(state))
    expect(tip == "打包已停止", f"{what}: after the stop the bar's tooltip says {tip!r}")


def expect_next_job_green(h, app, destination, expected):
    track = pack_answering(h, app, destination)
    expect_job_succeeded(track, "the job after the stop")
    check_archive(destination, expected)
    expect_clean_work_folder(h)


def older_archive_at(destination):
    destination.parent.mkdir(parents=True, exist_ok=True)
    destination.write_bytes(OLD_ARCHIVE)
    return destination


def survey_under_way(h):
    """The tool is written and nothing is staged yet, nor the names written:
    the entries are being surveyed (the clean-up also leaves the tool and
    the staging folder a moment, but after the names)."""
    work = h.work_folder()
    return ((work / "quib_tar.exe").is_file() and (work / "files").is_dir() and not (work / "names").exists()
            and not (work / "files" / "0").exists())


# 100,000 files in folders: each folder's listing is a step of the survey,
# which then lasts about half a second under Wine.
SURVEY_FOLDERS, SURVEY_FILES_EACH = 500, 200


def make_survey_tree(src):
    tree = src / "tree"
    for i in range(SURVEY_FOLDERS):
        folder = tree / f"d{i:03d}"
        folder.mkdir(parents=True)
        for j in range(SURVEY_FILES_EACH):
            (folder / f"f{j:03d}").write_bytes(b"x")
    return tree


def escape_while_tree_packs(h, name, reached, waiting_for, what, buttons_limit_ms=STOP_LIMIT_MS):
    """The survey tree dropped and packed over an older archive, Escape
    pressed once `reached` holds: stopped as a stop should leave it."""
    src = on_temp_volume(h, name)
    out = h.scratch(name + "/out")
    try:
        tree = make_survey_tree(src)
        destination = older_archive_at(out / "tree.tar")
        temp_before = sorted(os.listdir(h.temp_dir))
        app = h.start_app()
        state = drop_onto_list(h, app, [tree], 1)
        track = stopped_with_escape(h, app, destination, reached, waiting_for)
        expect_stopped(h, app, track, state["rows"], destination, temp_before, what, buttons_limit_ms)
        h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)


@scenario("escape-during-survey")
def escape_during_survey(h):
    escape_while_tree_packs(h, "stop-survey", lambda: survey_under_way(h), "the survey to begin",
                            "Escape during the survey")


def staging_under_way(h):
    """Hundreds of staging folders made, the names not yet written."""
    work = h.work_folder()
    return (work / "files" / "0").exists() and not (work / "names").exists() and \
        len(os.listdir(work / "files")) > 300


# Deleting the names staged by then (some 20,000 under Wine, several
# folders at once: about 1.8 s on a quiet machine) comes before the buttons:
# the bar shows the stop at once.
STAGING_CLEAN_UP_LIMIT_MS = 6000


@scenario("escape-during-staging")
def escape_during_staging(h):
    escape_while_tree_packs(h, "stop-staging", lambda: staging_under_way(h), "staging to be under way",
                            "Escape during staging", buttons_limit_ms=STAGING_CLEAN_UP_LIMIT_MS)


def tool_under_way(h):
    return (h.work_folder() / "archive.tar").is_file() and bool(h.tool_processes())


@scenario("escape-during-tool")
def escape_during_tool(h):
    src = on_temp_volume(h, "stop-tool")
    out = h.scratch("stop-tool/out")
    try:
        big = make_large_file(src / "big.bin", 384 << 20)
        destination = older_archive_at(out / "big.tar")
        temp_before = sorted(os.listdir(h.temp_dir))
        app = h.start_app()
        state = drop_onto_list(h, app, [big], 1)
        # The one stop with a click on the list first: the focus then on it.
        track = stopped_with_escape(h, app, destination, lambda: tool_under_way(h), "the tool to write the archive",
                                    tip_while_running=True, click_first=True)
        expect_stopped(h, app, track, state["rows"], destination, temp_before, "Escape while the tool ran")
        expect(not h.tool_processes(), "a tool process is still running after the stop")
        destination.unlink()
        expect_next_job_green(h, app, destination, [("big.bin", big)])
        h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)


@scenario("escape-during-copy")
def escape_during_copy(h):
    src = on_temp_volume(h, "stop-copy")
    try:
        big = make_large_file(src / "big.bin", 384 << 20)
        with other_volume(h, "stop-copy") as shm:
            destination = older_archive_at(shm / "out" / "big.tar")
            temp_before = sorted(os.listdir(h.temp_dir))
            app = h.start_app()
            state = drop_onto_list(h, app, [big], 1)

            def copy_under_way():
                return any(name.startswith("~") for name in os.listdir(destination.parent))

            track = stopped_with_escape(h, app, destination, copy_under_way, "the copy onto T: to begin")
            expect_stopped(h, app, track, state["rows"], destination, temp_before, "Escape during the copy")
            expect_next_job_green(h, app, destination, [("big.bin", big)])
            h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)



def copy_beside(destination, at_least=8 << 20):
    """The job's copy beside `destination`, once it holds `at_least` bytes."""
    waiting = destination.parent / "~1"
    return waiting.is_file() and waiting.stat().st_size >= at_least


@scenario("end-session-during-copy")
def end_session_during_copy(h):
    """A log-off asked with no job may go on; asked while the archive is
    copied onto another volume, it is told to wait. Ended all the same, the
    job is stopped before the window answers: nothing beside the
    destination, which is as it was, and no work folder."""
    src = on_temp_volume(h, "session-copy")
    try:
        big = make_large_file(src / "big.bin", 384 << 20)
        with other_volume(h, "session-copy") as shm:
            destination = older_archive_at(shm / "out" / "big.tar")
            app = h.start_app()
            _, idle = app.probe(["end-session", "query"])
            expect(idle["answer"] == 1, f"with no job the session was not let end: {idle}")
            drop_onto_list(h, app, [big], 1)
            # The probe is started ahead and asks as soon as the copy
            # appears: the copy onto the tmpfs is over sooner than a probe
            # starts. Asked, and ended all the same, one right after the
            # other.
            said = {}
            asking = threading.Thread(target=lambda: said.update(
                answer=app.probe(["end-session", "logoff", windows_path(destination.parent / "~1")],
                                 timeout=180)[1]))
            asking.start()
            saving, result = packing_in_background(app, destination)
            try:
                asking.join()
                asked = said.get("answer") or {}
                # As the session would find it once the window has answered.
                beside = sorted(os.listdir(destination.parent))
                kept = destination.read_bytes() == OLD_ARCHIVE
                work_left = h.work_folder().exists()
            finally:
                saving.join()
            expect(asked.get("answer") == 0, f"during the copy the session was let end: {asked}")
            expect(beside == [destination.name], f"once the session's end was answered, beside it: {beside}")
            expect(kept, "the older archive at the destination changed")
            expect(not work_left, f"the work folder was there once the session's end was answered ({asked})")
            answer = result.get("answer")
            expect(answer is not None and "track" in answer, f"save dialog: {answer}")
            expect(job_states(answer["track"])[-1][1] == ALL_BUTTONS, "the buttons did not come back")
            h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)


USERS_OWN = b"the user's own file, named as the job's copy\n"


@scenario("killed-during-copy")
def killed_during_copy(h):
    """A job killed while its archive is copied onto another volume leaves
    the copy there; the next job removes it and is green. A file the user
    has put at that name since stays."""
    src = on_temp_volume(h, "killed-copy")
    try:
        big = make_large_file(src / "big.bin", 384 << 20)
        with other_volume(h, "killed-copy") as shm:
            out = shm / "out"
            for users_file in (False, True):
                what = "a user's file put there since" if users_file else "the copy left"
                shutil.rmtree(out, ignore_errors=True)
                out.mkdir()
                destination = out / "big.tar"
                app = h.start_app()
                drop_onto_list(h, app, [big], 1)
                saving, _ = packing_in_background(app, destination)
                try:
                    h.wait_until("the copy onto T: to be under way", lambda: copy_beside(destination), 120,
                                 interval=0.01)
                    # As Task Manager ends it.
                    app.proc.kill()
                    app.wait_exit(10)
                finally:
                    saving.join()
                h.apps.remove(app)
                app.dispose()
                expect((out / "~1").exists(), f"{what}: the killed job left no copy to remove")
                if users_file:
                    (out / "~1").unlink()
                    (out / "~1").write_bytes(USERS_OWN)
                app = h.start_app()
                drop_onto_list(h, app, [big], 1)
                track = pack_answering(h, app, destination)
                expect_job_succeeded(track, f"{what}: the job after the killed one")
                check_archive(destination, [("big.bin", big)])
                beside = sorted(os.listdir(out))
                expect(beside == sorted([destination.name] + (["~1"] if users_file else [])),
                       f"{what}: beside the destination after the next job: {beside}")
                if users_file:
                    expect((out / "~1").read_bytes() == USERS_OWN, "the user's own file changed")
                expect_clean_work_folder(h)
                h.finish_app(app)
    finally:
        shutil.rmtree(src, ignore_errors=True)
