"""Scenarios of what a red job says: the tooltip over the bar lists each
entry not packed with its reason, the tooltip over a row gives that row's,
and a red job without a row says why on the bar. The texts are read from
the tooltip window itself, shown by pointing with the mouse."""
import os

from harness import LIST_BOX, PROGRESS_BAR, centre, control_rect
from scenario_support import (drop_onto_list, expect, expect_clean_work_folder, expect_job_failed,
                              held_by_another_program, make_files, pack, scenario)


def read_tip(h, app, point, away):
    """Points at `point`, coming from `away` so that the tooltip shows anew,
    and reads the text it shows."""
    h.xdotool("mousemove", *away)
    h.xdotool("mousemove", *point)
    rc, answer = app.probe(["tip", 3000], check=False)
    if rc != 0:
        # A hand at rest moves a little: the tooltip counts from a move
        # over its control, which one jump of the pointer may not give it.
        h.xdotool("mousemove", point[0] + 1, point[1])
        rc, answer = app.probe(["tip", 3000], check=False)
    expect(rc == 0 and answer and "tip" in answer, f"no tooltip shown at {point}: {answer}")
    return answer["tip"].replace("\r\n", "\n")


def away_from(state):
    """A point of the window over no control, above the list."""
    rect = control_rect(state, LIST_BOX)
    window = state["window"]
    return (rect[0] + rect[2]) // 2, (window[1] + rect[1]) // 2


def bar_tip(h, app):
    state = app.state()
    return read_tip(h, app, centre(control_rect(state, PROGRESS_BAR)), away_from(state))


def row_tip(h, app, row):
    state = app.state()
    rect, height = control_rect(state, LIST_BOX), state["item_height"]
    # Past the list box's border, in the middle of the row.
    point = (rect[0] + 40, rect[1] + 2 + (row - state["top"]) * height + height // 2)
    return read_tip(h, app, point, away_from(state))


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
        "gone.txt：找不到",
        "locked.txt：被其他程序占用，无法读取",
        "written.txt：正被其他程序写入",
        "keep.txt：与第 1 行“keep.txt”同名",
        "dots：其中有些项未打包",
        "    dots\\ends in a dot.：名字以点或空格结尾，Windows 程序打不开",
    ])
    tip = bar_tip(h, app)
    expect(tip == expected_bar, f"the bar's tooltip says {tip!r}")
    for row, expected in [(1, "找不到"), (2, "被其他程序占用，无法读取"), (4, "与第 1 行“keep.txt”同名")]:
        tip = row_tip(h, app, row)
        expect(tip == expected, f"row {row}'s tooltip says {tip!r}, not {expected!r}")
    # A packed row has nothing to say: pointing at it shows no tooltip.
    state = app.state()
    h.xdotool("mousemove", *away_from(state))
    rect, height = control_rect(state, LIST_BOX), state["item_height"]
    h.xdotool("mousemove", rect[0] + 40, rect[1] + 2 + height // 2)
    rc, answer = app.probe(["tip", 1500], check=False)
    expect(rc != 0, f"the packed row 0 shows a tooltip: {answer}")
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
