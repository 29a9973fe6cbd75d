"""Scenarios of the window itself: how it starts, drops, rows, the shop link
and the keys. The first checks the drag source on a plain window of our own,
so that a failing drop scenario is known to be the program's."""
import json
import math
import subprocess
import time

from harness import (ALL_BUTTONS, DELETE_ALL, DELETE_SELECTED, LIST_BOX, PROGRESS_BAR, SHOP_LABEL, START_PACKING,
                     centre, control_rect, expect, windows_path)
from scenario_support import (DROP_ACCEPTED, DROP_REFUSED, LINK_BLUE, LINK_HOVER, drop_onto_list,
                              label_address, make_files, scenario, url_log_lines)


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


@scenario("high-dpi-look")
def high_dpi_look(h):
    """At 144 DPI (150 %) the window, every control and the texts in them
    are half again as large as at 96 DPI, and every text lies whole inside
    its control."""
    def look():
        app = h.start_app()
        state = app.state()
        picture = h.screenshot()
        h.finish_app(app)
        left, top, right, bottom = state["window"]
        sizes = {"window": (right - left, bottom - top)}
        for control in (LIST_BOX, DELETE_SELECTED, DELETE_ALL, START_PACKING, PROGRESS_BAR, SHOP_LABEL):
            l, t, r, b = control_rect(state, control)
            sizes[control] = (r - l, b - t)
        # Where the text is, smoothed edges included: the buttons' black
        # inside their borders, the link's blue.
        black = lambda r, g, b: max(r, g, b) < 0xB0  # noqa: E731
        blue = lambda r, g, b: b > 0xC0 and max(r, g) < 0xB0  # noqa: E731
        texts = {}
        for control in (DELETE_SELECTED, DELETE_ALL, START_PACKING, SHOP_LABEL):
            l, t, r, b = control_rect(state, control)
            border = 0 if control == SHOP_LABEL else (b - t) // 6
            area = [l + border, t + border, r - border, b - border]
            texts[control] = (picture.bounds(area, blue if control == SHOP_LABEL else black), area)
        return sizes, texts

    def set_dpi(dpi):
        subprocess.run(["wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], env=h.env, timeout=60, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    normal_sizes, normal_texts = look()
    set_dpi(144)
    try:
        large_sizes, large_texts = look()
    finally:
        set_dpi(96)

    def in_proportion(small, large):
        return all(abs(b - a * 1.5) <= max(3, a * 0.1) for a, b in zip(small, large))

    for name, size in normal_sizes.items():
        expect(in_proportion(size, large_sizes[name]),
               f"{name} is {large_sizes[name]} at 144 DPI against {size} at 96 DPI")
    for control, (text, rect) in large_texts.items():
        normal, _ = normal_texts[control]
        expect(text is not None and normal is not None, f"no text drawn in control {control}")
        size, normal_size = (text[2] - text[0], text[3] - text[1]), (normal[2] - normal[0], normal[3] - normal[1])
        expect(in_proportion(normal_size, size),
               f"text of control {control} is {size} at 144 DPI against {normal_size} at 96 DPI")
        # Centred or left-aligned, a text too large runs into the right edge.
        expect(text[2] < rect[2] and rect[1] < text[1] and text[3] < rect[3],
               f"text of control {control} at {text} is cut by its rect {rect}")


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
