"""Scenarios of what a red job says: the tooltip over the bar lists each
entry not packed with its reason, the tooltip over a row gives that row's,
and a red job without a row says why on the bar. The texts are read from
the tooltip window itself, shown by pointing with the mouse."""
import os
import re

from harness import DELETE_ALL, DELETE_SELECTED, LIST_BOX, PROGRESS_BAR, centre, control_rect
from scenario_support import (drop_onto_list, expect, expect_bar_red, expect_clean_work_folder, expect_job_failed,
                              held_by_another_program, make_files, pack, scenario, screen_dpi)


def read_tip(h, app, point, away):
    """Points at `point`, coming from `away` so that the tooltip shows anew,
    and reads the text it shows."""
    return shown_tip(h, app, point, away)["tip"].replace("\r\n", "\n")


def shown_tip(h, app, point, away):
    """The tooltip shown at `point`: its text, its rectangle and the
    screen's size."""
    h.xdotool("mousemove", *away)
    h.xdotool("mousemove", *point)
    rc, answer = app.probe(["tip", 3000], check=False)
    if rc != 0:
        # A hand at rest moves a little: the tooltip counts from a move
        # over its control, which one jump of the pointer may not give it.
        h.xdotool("mousemove", point[0] + 1, point[1])
        rc, answer = app.probe(["tip", 3000], check=False)
    expect(rc == 0 and answer and "tip" in answer, f"no tooltip shown at {point}: {answer}")
    return answer


def away_from(state):
    """A point of the window over no control, above the list."""
    rect = control_rect(state, LIST_BOX)
    window = state["window"]
    return (rect[0] + rect[2]) // 2, (window[1] + rect[1]) // 2


def bar_tip(h, app):
    state = app.state()
    return read_tip(h, app, centre(control_rect(state, PROGRESS_BAR)), away_from(state))


def row_point(state, row):
    """Past the list box's border, in the middle of the row."""
    rect, height = control_rect(state, LIST_BOX), state["item_height"]
    return rect[0] + 40, rect[1] + 2 + (row - state["top"]) * height + height // 2


def row_tip(h, app, row):
    state = app.state()
    return read_tip(h, app, row_point(state, row), away_from(state))


def expect_no_tip(h, app, point, what):
    h.xdotool("mousemove", *away_from(app.state()))
    h.xdotool("mousemove", *point)
    rc, answer = app.probe(["tip", 1500], check=False)
    expect(rc != 0, f"{what} shows a tooltip: {answer}")


@scenario("reasons-in-tooltips")
def reasons_in_tooltips(h):
    d = h.scratch("reasons/src")
    other = h.scratch("reasons/other")
    out = h.scratch("reasons/out")
    keep, gone, locked, written = make_files(d, [("keep.txt", 100), ("gone.txt", 10), ("locked.txt", 20),
                                                 ("written.txt", 30)])
    twin = make_files(other, [("keep.txt", 40)])[0]
    tree = d / "dots"
    tree.mkdir()
    make_files(tree, [("plain.txt", 50), ("ends in a dot.", 60)])
    app = h.start_app()
    drop_onto_list(h, app, [keep, gone, locked, written, twin, tree], 6)
    gone.unlink()
    with held_by_another_program(h, locked), held_by_another_program(h, written, "read"):
        track = pack(h, app, out / "reasons.tar")
    expect_job_failed(h, app, track, "the job with entries not packed")
    expect(app.state()["sel"] == 1, "the first row not packed is not the selected one")
    expected_bar = "\n".join([
        "gone.txt：找不到该文件",
        "locked.txt：被其他程序占用，无法读取",
        "written.txt：正被其他程序写入",
        "keep.txt：与“src\\keep.txt”同名，已打包那一个",
        "dots：其中有些项未打包",
        "    dots\\ends in a dot.：名字以点或空格结尾，Windows 程序打不开",
    ])
    tip = bar_tip(h, app)
    expect(tip == expected_bar, f"the bar's tooltip says {tip!r}")
    for row, expected in [(1, "找不到该文件"), (2, "被其他程序占用，无法读取"), (4, "与“src\\keep.txt”同名，已打包那一个")]:
        tip = row_tip(h, app, row)
        expect(tip == expected, f"row {row}'s tooltip says {tip!r}, not {expected!r}")
    # A packed row has nothing to say: pointing at it shows no tooltip.
    expect_no_tip(h, app, row_point(app.state(), 0), "the packed row 0")
    expect_clean_work_folder(h)

    # Red jobs without a row: the destination cannot be written.
    app.probe(["click", 1003])  # 删除全部
    app.probe(["wait-rows", 0, 10000])
    drop_onto_list(h, app, [keep], 1)
    read_only = out / "read-only.tar"
    read_only.write_bytes(b"old")
    os.chmod(read_only, 0o444)
    (out / "folder.tar").mkdir()
    # The folder typed without the extension: the program's ".tar" lands on it.
    for typed, expected in [(read_only, "保存位置的文件是只读的"), (out / "folder", "保存位置有同名的文件夹")]:
        track = pack(h, app, typed)
        expect_job_failed(h, app, track, f"the job onto {typed.name}")
        expect(app.state()["sel"] == -1, f"the job onto {typed.name} selected a row")
        tip = bar_tip(h, app)
        expect(tip == expected, f"after the job onto {typed.name} the bar's tooltip says {tip!r}")
    os.chmod(read_only, 0o644)
    expect_clean_work_folder(h)
    h.finish_app(app)


LONG_NAME_RE = re.compile(r"^[\u4e00-\u9fff]+…\.txt：找不到该文件$")


def long_report(h, tag):
    """Twenty listed files gone, each name of seventy Chinese characters,
    after one that is there: the bar's tooltip, as shown."""
    d = h.scratch(f"long-report-{tag}/src")
    out = h.scratch(f"long-report-{tag}/out")
    stem = "很长的文件名字" * 10
    files = make_files(d, [(f"{stem}{i:02d}.txt", 10) for i in range(20)])
    # One file is packed: a job with nothing to pack may end before the
    # probe first looks at the buttons, and so not be seen to run.
    kept = make_files(d, [("kept.bin", 4 << 20)])[0]
    app = h.start_app()
    drop_onto_list(h, app, [kept] + files, 21)
    for f in files:
        f.unlink()
    track = pack(h, app, out / "long.tar")
    expect_job_failed(h, app, track, f"the job of gone files at {tag}")
    state = app.state()
    tip = shown_tip(h, app, centre(control_rect(state, PROGRESS_BAR)), away_from(state))
    h.finish_app(app)
    lines = tip["tip"].split("\r\n")
    what = f"at {tag} the bar's tooltip"
    # Each listed entry on a line of its own, its name shortened whole;
    # the count of the rest always last.
    expect(len(lines) >= 3, f"{what} lists {len(lines)} lines: {lines}")
    for line in lines[:-1]:
        expect(LONG_NAME_RE.match(line), f"{what} has the line {line!r}")
    expect(lines[-1] == f"还有 {20 - (len(lines) - 1)} 项未打包", f"{what} ends with {lines[-1]!r}")
    left, top, right, bottom = tip["rect"]
    width, height = tip["screen"]
    expect(0 <= left and 0 <= top and right <= width and bottom <= height,
           f"{what} lies at {tip['rect']}, off the screen of {width}x{height}")
    return len(lines), right - left, bottom - top


@scenario("long-report-dpi")
def long_report_dpi(h):
    """The bar's report of many long names is whole and on the screen at
    96 and at 144 DPI: at 144 the tooltip is half again as wide and as high,
    with the same lines, none of them wrapped."""
    lines, width, height = long_report(h, "96 DPI")
    with screen_dpi(h, 144):
        large_lines, large_width, large_height = long_report(h, "144 DPI")
    expect(large_lines == lines, f"{large_lines} lines at 144 DPI against {lines} at 96 DPI")
    for name, small, large in [("width", width, large_width), ("height", height, large_height)]:
        expect(abs(large - small * 1.5) <= small * 0.15,
               f"the tooltip's {name} is {large} at 144 DPI against {small} at 96 DPI")


@scenario("reasons-follow-rows")
def reasons_follow_rows(h):
    """Two files of one name, red; the one packed then deleted: the reason
    stays with the other file's row and still names the packed one by its
    folder. "删除全部" then leaves no red and no stale tooltip."""
    a = h.scratch("follow/a")
    b = h.scratch("follow/b")
    out = h.scratch("follow/out")
    first = make_files(a, [("readme.txt", 10)])[0]
    second = make_files(b, [("readme.txt", 20)])[0]
    app = h.start_app()
    drop_onto_list(h, app, [first, second], 2)
    track = pack(h, app, out / "pair.tar")
    expect_job_failed(h, app, track, "the job of two readme.txt")
    reason = "与“a\\readme.txt”同名，已打包那一个"
    expect(bar_tip(h, app) == f"readme.txt：{reason}", "the bar's tooltip after the job")
    expect(row_tip(h, app, 1) == reason, "row 1's tooltip after the job")
    # The user clicks the first row, the packed one, and "删除选中".
    state = app.state()
    h.click_at(row_point(state, 0))
    h.wait_until("row 0 to be selected", lambda: app.state()["sel"] == 0, 10)
    h.click_at(centre(control_rect(state, DELETE_SELECTED)))
    h.wait_until("row 0 to go", lambda: len(app.state()["rows"]) == 1, 10)
    tip = bar_tip(h, app)
    expect(tip == f"readme.txt：{reason}", f"after the deletion the bar's tooltip says {tip!r}")
    tip = row_tip(h, app, 0)
    expect(tip == reason, f"after the deletion the remaining row's tooltip says {tip!r}")
    expect_bar_red(h, app, True, "after deleting the packed row")
    progress = app.state()["progress"]
    h.click_at(centre(control_rect(app.state(), DELETE_ALL)))
    h.wait_until("the list to empty", lambda: app.state()["rows"] == [], 10)
    expect_bar_red(h, app, False, "after 删除全部")
    expect(app.state()["progress"] == progress, f"the bar's value moved from {progress} to {app.state()['progress']}")
    expect_no_tip(h, app, centre(control_rect(app.state(), PROGRESS_BAR)), "the bar after 删除全部")
    h.finish_app(app)
