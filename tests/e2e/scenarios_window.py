"""Scenarios of the window itself: how it starts, drops, rows, the shop link
and the keys. The first checks the drag source on a plain window of our own,
so that a failing drop scenario is known to be the program's."""
import json
import math
import subprocess
import time

from harness import (ALL_BUTTONS, DELETE_ALL, DELETE_SELECTED, LIST_BOX, PROGRESS_BAR, SHOP_LABEL, START_PACKING,
                     centre, control_rect, expect, windows_path)
from scenario_support import (DROP_ACCEPTED, DROP_REFUSED, LINK_BLUE, LINK_HOVER, clipboard_now, drop_onto_list,
                              focus_list_box, label_address, make_files, put_files_on_clipboard,
                              put_text_on_clipboard, scenario, screen_dpi, url_log_lines)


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

    normal_sizes, normal_texts = look()
    with screen_dpi(h, 144):
        large_sizes, large_texts = look()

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


# --- the keyboard instead of the mouse ----------------------------------------------------------

def rows_after_key(h, app, key, want, settle=1.0):
    """Presses `key` through the X server; waits for `want` rows, or, when
    the count is not to change, lets the window settle. Returns the rows."""
    h.xdotool("key", key)
    if want is None:
        time.sleep(settle)
        return app.state()["rows"]
    rc, state = app.probe(["wait-rows", want, 10000], timeout=60, check=False)
    expect(state is not None, f"no answer after {key}")
    expect(rc == 0, f"{key} left {len(state['rows'])} rows, not {want}: {state['rows']}")
    return state["rows"]


@scenario("paste-files")
def paste_files(h):
    """Ctrl+V and Shift+Insert add the files on the clipboard as a drop of the
    same paths does, whichever control has the focus; text adds nothing; a
    paste after a Cut moves nothing."""
    d = h.scratch("paste-files")
    names = ["a b.txt", "中文名.txt", "x&y%z(1)!.txt", "-dash.txt", "semi;colon,comma^.dat"]
    files = make_files(d, [(n, 100 + i) for i, n in enumerate(names)])
    folder = d / "a folder"
    folder.mkdir()
    make_files(folder, [("inside.txt", 7)])
    paths = files[:2] + [folder] + files[2:]
    app = h.start_app()
    dropped = drop_onto_list(h, app, paths, len(paths))["rows"]
    expect(dropped == names[:2] + ["a folder"] + names[2:], f"rows after the drop: {dropped}")
    app.probe(["click", DELETE_ALL])
    h.wait_until("the list to empty", lambda: app.state()["rows"] == [], 10)

    focus_list_box(h, app)
    put_files_on_clipboard(h, paths)
    expect(rows_after_key(h, app, "ctrl+v", len(paths)) == dropped, "Ctrl+V gave other rows than the drop")

    put_text_on_clipboard(h, windows_path(files[0]))
    expect(rows_after_key(h, app, "ctrl+v", None) == dropped, "Ctrl+V of text changed the list")
    expect(rows_after_key(h, app, "shift+Insert", None) == dropped, "Shift+Insert of text changed the list")

    # With the focus on a button, appended at the end.
    h.xdotool("key", "Tab")
    h.wait_until("the focus on 删除选中", lambda: app.state()["focus"] == DELETE_SELECTED, 5)
    put_files_on_clipboard(h, paths[1:3])
    rows = rows_after_key(h, app, "shift+Insert", len(paths) + 2)
    expect(rows == dropped + dropped[1:3], f"Shift+Insert gave {rows}")

    # Explorer's Cut: the names are added, nothing moves, and the program
    # tells Explorer of no paste that it would finish by deleting.
    cut = [files[0], folder]
    put_files_on_clipboard(h, cut, cut=True)
    rows = rows_after_key(h, app, "ctrl+v", len(paths) + 4)
    expect(rows == dropped + dropped[1:3] + [names[0], "a folder"], f"Ctrl+V after a Cut gave {rows}")
    expect(all(p.exists() for p in paths) and (folder / "inside.txt").exists(), "a paste after a Cut moved a file")
    after = clipboard_now(h)
    expect(after["files"] == [windows_path(p) for p in cut], f"the clipboard changed: {after}")
    expect(not {"Performed DropEffect", "Paste Succeeded"} & set(after["formats"]),
           f"the program answered the Cut as a move: {after['formats']}")

    # Nothing on the clipboard at all.
    expect(h.probe(["clip-empty"])[1]["formats"] == [], "the clipboard could not be emptied")
    expect(rows_after_key(h, app, "ctrl+v", None) == rows, "Ctrl+V of an empty clipboard changed the list")
    h.finish_app(app)


@scenario("delete-key")
def delete_key(h):
    """The Delete key in the list removes the selected row and nothing else;
    with no row selected it removes nothing."""
    d = h.scratch("delete-key")
    names = ["first.txt", "second.txt", "third.txt"]
    files = make_files(d, [(n, 10) for n in names])
    app = h.start_app()
    drop_onto_list(h, app, files, 3)
    focus_list_box(h, app)
    app.probe(["select", 1])
    expect(rows_after_key(h, app, "Delete", 2) == ["first.txt", "third.txt"], "Delete removed the wrong row")
    expect(app.state()["sel"] == -1, "a row is still selected after Delete")
    expect(rows_after_key(h, app, "Delete", None) == ["first.txt", "third.txt"],
           "Delete without a selection removed a row")
    expect(all(f.exists() for f in files), "Delete touched a file")
    h.finish_app(app)


def changed_pixels(before, after, rect):
    left, top, right, bottom = rect
    changed = 0
    for y in range(top, bottom):
        start, end = (y * before.width + left) * 3, (y * before.width + right) * 3
        a, b = before.pixels[start:end], after.pixels[start:end]
        changed += sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    return changed


@scenario("tab-to-link")
def tab_to_link(h):
    """Real Tab presses go round the list, the three buttons and the shop
    link; the link then shows a focus rectangle in its own colours, and Enter
    or Space opens its address once each; Escape leaves the window open."""
    app = h.start_app()
    state = app.state()
    address = label_address(state)
    label = control_rect(state, SHOP_LABEL)
    focus_list_box(h, app)
    resting = h.screenshot()
    order = []
    for _ in range(5):
        h.xdotool("key", "Tab")
        time.sleep(0.3)
        order.append(app.state()["focus"])
    expect(order == [DELETE_SELECTED, DELETE_ALL, START_PACKING, SHOP_LABEL, LIST_BOX], f"Tab went {order}")
    h.xdotool("key", "shift+Tab")
    h.wait_until("Shift+Tab back to the link", lambda: app.state()["focus"] == SHOP_LABEL, 5)

    focused = h.wait_until("the focus rectangle", lambda: (lambda p: changed_pixels(resting, p, label) > 0 and p)(
        h.screenshot()), 5)
    expect(focused.count(label, LINK_BLUE) > 0 and focused.count(label, LINK_HOVER) == 0,
           "the focused link is not in its colour at rest")

    before = len(url_log_lines(h))
    for key, opened in (("Return", 1), ("space", 2)):
        h.xdotool("key", key)
        h.wait_until(f"{key} to open the address", lambda: len(url_log_lines(h)) >= before + opened, 15)
        time.sleep(1.5)
        lines = url_log_lines(h)
        expect(len(lines) == before + opened, f"{key} opened the address {len(lines) - before - opened + 1} times")
        expect(lines[-1] == address, f"{key} opened {lines[-1]!r}, the label shows {address!r}")
    h.xdotool("key", "Escape")
    time.sleep(0.8)
    after = app.state()
    expect(after["visible"] == 1 and app.proc.poll() is None, "Escape on the link closed the window")
    expect(len(url_log_lines(h)) == before + 2, "Escape on the link opened the address")

    h.xdotool("key", "Tab")
    h.wait_until("the focus back on the list", lambda: app.state()["focus"] == LIST_BOX, 5)
    h.wait_until("the focus rectangle to go",
                 lambda: changed_pixels(resting, h.screenshot(), label) == 0, 5)
    h.finish_app(app)
