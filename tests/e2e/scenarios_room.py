"""Scenarios of a job that cannot fit: with the temporary folder on a small
volume of its own (a tmpfs mounted over it) and the destination on another,
the job is refused, red with its reason and the old archive kept, before it
writes what would not fit there."""
import os
import shutil
import subprocess
import tempfile
import threading
from contextlib import contextmanager
from pathlib import Path

from archive_check import check_archive
from scenario_support import (drop_onto_list, expect, expect_clean_work_folder, expect_job_failed,
                              expect_job_succeeded, make_files, make_large_file, pack, scenario)
from scenarios_reasons import bar_tip
from scenarios_staging import drive_letter, other_volume

WORK_TOO_SMALL = "临时文件夹所在的磁盘空间不够"
DESTINATION_TOO_SMALL = "保存位置所在的磁盘空间不够"
# What a job writes in the work folder before it asks for room: the tool
# and the names.
WRITTEN_FIRST = 4 << 20


@contextmanager
def tmpfs_at(folder, size):
    """A tmpfs of `size` mounted at `folder` (which may hold files: they are
    hidden until it is unmounted). Needs root."""
    folder.mkdir(parents=True, exist_ok=True)
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "plovex-e2e-room", str(folder)],
                          capture_output=True, timeout=30)
    expect(done.returncode == 0, f"could not mount a tmpfs at {folder}: {done.stderr.decode()[-200:]}")
    try:
        yield folder
    finally:
        # A process of a failed scenario may still hold a file there.
        if subprocess.run(["umount", str(folder)], capture_output=True, timeout=30).returncode != 0:
            subprocess.run(["umount", "-l", str(folder)], capture_output=True, timeout=30)


@contextmanager
def small_drive(h, letter, size):
    """A tmpfs of `size` that the prefix sees as drive `letter`."""
    folder = Path(tempfile.mkdtemp(prefix="plovex-e2e-room-"))
    try:
        with tmpfs_at(folder, size), drive_letter(h, letter, folder):
            yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def used_bytes(folder):
    st = os.statvfs(folder)
    return (st.f_blocks - st.f_bfree) * st.f_frsize


class VolumeWatch(threading.Thread):
    """While the job runs: the most the volume at `folder` held, and every
    tool process seen."""

    def __init__(self, h, folder):
        super().__init__(daemon=True)
        self.h, self.folder = h, folder
        self.peak_used, self.tools = 0, set()
        self.stop_flag = threading.Event()

    def run(self):
        while not self.stop_flag.is_set():
            self.peak_used = max(self.peak_used, used_bytes(self.folder))
            self.tools.update(self.h.tool_processes())
            self.stop_flag.wait(0.02)

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop_flag.set()
        self.join()


def pack_refused(h, app, source, destination, reason, what):
    """Packs `source` alone onto `destination`, where an old archive stands:
    red with `reason`, the old archive and nothing beside it, no tool run,
    and the temporary volume never holding more than the tool and the names
    beyond what it held before: nothing of what would not fit."""
    destination.write_bytes(b"old archive")
    before = used_bytes(h.temp_dir)
    drop_onto_list(h, app, [source], 1)
    with VolumeWatch(h, h.temp_dir) as watch:
        track = pack(h, app, destination)
    expect_job_failed(h, app, track, what)
    tip = bar_tip(h, app)
    expect(tip == reason, f"{what}: the bar's tooltip says {tip!r}, not {reason!r}")
    expect(destination.read_bytes() == b"old archive", f"{what}: the archive already there was changed")
    expect(sorted(p.name for p in destination.parent.iterdir()) == [destination.name],
           f"{what}: beside the destination lies {sorted(os.listdir(destination.parent))}")
    expect(watch.peak_used - before <= WRITTEN_FIRST,
           f"{what}: the temporary volume held {watch.peak_used - before} bytes more during the job")
    expect(not watch.tools, f"{what}: the tool ran")
    expect_clean_work_folder(h)
    clear_list(app)


def clear_list(app):
    app.probe(["click", 1003])  # 删除全部
    app.probe(["wait-rows", 0, 10000])


@scenario("room-refused")
def room_refused(h):
    """The temporary folder on a volume of 100 MB, of which every job leaves
    64 MB free; the destination on one of 2 MB. Refused: a 120 MB file from
    another volume before it is copied there, an archive of 20 MB of files
    staged as links before the tool writes it there, an archive of 4 MB
    before the tool when the destination cannot take it. An archive of 1 MB
    fits both and is packed."""
    with tmpfs_at(h.temp_dir, "100m"), other_volume(h, "room", "t") as shm, small_drive(h, "u", "2m") as small:
        src = h.temp_dir / "room-src"
        src.mkdir()
        app = h.start_app()
        cases = [
            (shm / "far120.bin", 120 << 20, h.scratch("room/copies") / "copies.tar", WORK_TOO_SMALL,
             "copies larger than the temporary volume's room"),
            # Staged as links, which take no room: only the archive would.
            (src / "near20.bin", 20 << 20, h.scratch("room/archive") / "archive.tar", WORK_TOO_SMALL,
             "an archive larger than the temporary volume's room"),
            (src / "four.bin", 4 << 20, small / "small.tar", DESTINATION_TOO_SMALL,
             "an archive larger than the destination's room"),
        ]
        for source, size, destination, reason, what in cases:
            pack_refused(h, app, make_large_file(source, size), destination, reason, what)
            source.unlink()

        kept = small / "small.tar"
        one = make_files(src, [("one.bin", 1 << 20)])[0]
        drop_onto_list(h, app, [one], 1)
        with VolumeWatch(h, h.temp_dir) as watch:
            track = pack(h, app, kept)
        expect_job_succeeded(track, "the job that fits")
        check_archive(kept, [(one.name, one)])
        expect(watch.tools, "no tool process was seen for the job that fits")
        expect_clean_work_folder(h)
        h.finish_app(app)
