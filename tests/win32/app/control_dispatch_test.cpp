// Control objects bound to the real window of template 1000, driven with
// real messages while the window runs modally.
#include <windows.h>
#include <shellapi.h>

#include <map>
#include <new>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../app/control.h"
#include "../../../app/dialog_window.h"
#include "../../../app/label.h"
#include "../../../app/list_box.h"
#include "../../../app/progress_bar.h"
#include "../../../app/push_button.h"
#include "../../../resources/resource_ids.h"
#include "window_test_support.h"

namespace {

// A window procedure asked in the window's own form comes back as itself,
// not as a conversion handle.
WNDPROC procedureOf(HWND window) {
    return reinterpret_cast<WNDPROC>(IsWindowUnicode(window) ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                             : GetWindowLongPtrA(window, GWLP_WNDPROC));
}

HFONT stockGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

class ControlDispatchTest : public ::testing::Test {
protected:
    // Runs the window with the fixture's objects bound in its Created
    // handler, then `created` (if any); `body` runs while it is shown.
    INT_PTR run(const std::function<void(HWND)>& body, const std::function<void(HWND)>& created = nullptr) {
        return runMainTemplateWhileShown(
            window,
            [&](HWND dialog) {
                bindToItem(listBox, dialog, IDC_FILE_LIST);
                bindToItem(button, dialog, IDC_DELETE_SELECTED);
                bindToItem(progress, dialog, IDC_PROGRESS);
                bindToItem(label, dialog, IDC_SHOP_LINK);
                if (created) created(dialog);
            },
            body);
    }

    ProgressBar progress;  // first: its class must exist before the window
    DialogWindow window;
    ListBox listBox;
    PushButton button;
    Label label;
};

TEST_F(ControlDispatchTest, CreatedHandlerRunsOnceBeforeTheWindowIsShown) {
    int calls = 0;
    HWND given = nullptr;
    bool visible = true;
    DispatchTarget* registered = nullptr;
    HWND shown = nullptr;
    INT_PTR result = run([&](HWND dialog) { shown = dialog; },
                         [&](HWND dialog) {
                             ++calls;
                             given = dialog;
                             visible = IsWindowVisible(dialog) != FALSE;
                             registered = dispatchTargetOf(dialog);
                         });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(given, shown);
    EXPECT_FALSE(visible);
    EXPECT_EQ(registered, &window);
    EXPECT_EQ(result, 0);
}

TEST_F(ControlDispatchTest, BindToItemAttachesOnceAndOnlyToAnExistingItem) {
    PushButton stray;
    bool again = true, missing = true;
    run([&](HWND dialog) {
        HWND item = GetDlgItem(dialog, IDC_DELETE_SELECTED);
        EXPECT_EQ(button.handle(), item);
        EXPECT_EQ(dispatchTargetOf(item), &button);
        EXPECT_EQ(procedureOf(item), dispatchProcedure);
        EXPECT_NE(button.previousProcedure(), nullptr);
        EXPECT_NE(button.previousProcedure(), dispatchProcedure);

        again = bindToItem(button, dialog, IDC_DELETE_ALL);
        missing = bindToItem(stray, dialog, 1234);
        EXPECT_EQ(button.handle(), item);
        EXPECT_EQ(stray.handle(), nullptr);
    });
    EXPECT_FALSE(again);
    EXPECT_FALSE(missing);
}

TEST_F(ControlDispatchTest, BindingGivesEachKindItsFontAndColours) {
    run([&](HWND) {
        struct Row {
            const char* name;
            Control& control;
            bool guiFont;
            bool brush;
            COLORREF background;
        } rows[] = {
            {"button", button, true, false, 0},
            {"list box", listBox, true, true, 0x00FFFFFF},
            {"progress bar", progress, false, false, 0},
            {"label", label, true, true, GetSysColor(COLOR_BTNFACE)},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            HFONT font = reinterpret_cast<HFONT>(SendMessageA(row.control.handle(), WM_GETFONT, 0, 0));
            EXPECT_EQ(font == stockGuiFont(), row.guiFont);
            EXPECT_EQ(row.control.backgroundBrush() != nullptr, row.brush);
            if (row.brush) {
                LOGBRUSH drawn = {};
                GetObjectA(row.control.backgroundBrush(), sizeof drawn, &drawn);
                EXPECT_EQ(drawn.lbStyle, static_cast<UINT>(BS_SOLID));
                EXPECT_EQ(drawn.lbColor, row.background);
                EXPECT_EQ(row.control.backgroundColour(), row.background);
            }
        }
        EXPECT_EQ(listBox.textColour(), 0x00000000u);
    });
}

TEST_F(ControlDispatchTest, ColourRequestsAreAnsweredByTheControlsObject) {
    run([&](HWND dialog) {
        label.setTextColour(0x00ABCDEF);

        ColourAnswer list = askColours(dialog, listBox.handle(), WM_CTLCOLORLISTBOX);
        EXPECT_EQ(list.brush, listBox.backgroundBrush());
        EXPECT_EQ(list.text, 0x00000000u);
        EXPECT_EQ(list.background, 0x00FFFFFFu);

        ColourAnswer text = askColours(dialog, label.handle(), WM_CTLCOLORSTATIC);
        EXPECT_EQ(text.brush, label.backgroundBrush());
        EXPECT_EQ(text.text, 0x00ABCDEFu);
        EXPECT_EQ(text.background, GetSysColor(COLOR_BTNFACE));

        ColourAnswer page = askColours(dialog, dialog, WM_CTLCOLORDLG);
        EXPECT_EQ(page.brush, window.backgroundBrush());

        // An object without a brush leaves the request to the platform.
        ColourAnswer bar = askColours(dialog, progress.handle(), WM_CTLCOLORSTATIC);
        EXPECT_NE(bar.brush, label.backgroundBrush());
        EXPECT_NE(bar.brush, listBox.backgroundBrush());
        EXPECT_NE(bar.text, 0x00ABCDEFu);
    });
}

TEST_F(ControlDispatchTest, ClickedIsRaisedForBnClickedOnly) {
    int clicks = 0;
    button.onClicked = [&] { ++clicks; };
    run([&](HWND dialog) {
        const struct {
            WORD code;
            int clicks;
        } rows[] = {{BN_CLICKED, 1}, {BN_PUSHED, 0}, {BN_UNPUSHED, 0}, {BN_DOUBLECLICKED, 0},
                    {BN_SETFOCUS, 0}, {BN_KILLFOCUS, 0}};
        for (const auto& row : rows) {
            clicks = 0;
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELETE_SELECTED, row.code),
                         reinterpret_cast<LPARAM>(button.handle()));
            EXPECT_EQ(clicks, row.clicks) << "code " << row.code;
        }

        // The button's own report of a press and release.
        clicks = 0;
        SendMessageA(button.handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(clicks, 1);

        // A notification from an unbound control reaches nobody.
        clicks = 0;
        HWND unbound = GetDlgItem(dialog, IDC_DELETE_ALL);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELETE_ALL, BN_CLICKED), reinterpret_cast<LPARAM>(unbound));
        EXPECT_EQ(clicks, 0);
    });
}

TEST_F(ControlDispatchTest, DropRaisesOneEventWithItsPaths) {
    std::vector<std::vector<std::string>> received;
    SIZE_T dropHandleSizeInHandler = 1;
    HGLOBAL drop = nullptr;
    listBox.onFilesDropped = [&](std::vector<std::string> paths) {
        received.push_back(paths);
        dropHandleSizeInHandler = GlobalSize(drop);
    };

    // A Chinese path of 400 characters: far past MAX_PATH, in characters and
    // more so in bytes.
    std::string longPath = "C:";
    for (int i = 0; i < 40; ++i) longPath += "\\\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE4\xBB\xB6" "abcde";
    const std::string hangul = "C:\\\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C\\\xF0\x9F\x98\x80 \xD8\xB9.txt";
    const struct {
        const char* name;
        std::vector<std::string> paths;
        std::vector<std::string> received;
        bool wide;
    } rows[] = {
        {"one file", {"C:\\data\\report.txt"}, {"C:\\data\\report.txt"}, true},
        {"three files in drop order",
         {"C:\\b\\two.dat", "C:\\a\\one.txt", "D:\\three"},
         {"C:\\b\\two.dat", "C:\\a\\one.txt", "D:\\three"}, true},
        {"a folder", {"C:\\photos\\"}, {"C:\\photos\\"}, true},
        {"Hangul, an emoji and Arabic", {hangul, "C:\\a"}, {hangul, "C:\\a"}, true},
        {"a path longer than MAX_PATH, whole", {longPath}, {longPath}, true},
        // An ANSI program's drop: code page 936 bytes, read as UTF-8 all the same.
        {"code page 936 names", {"C:\\\xD6\xD0\xCE\xC4\\\xCE\xC4\xBC\xFE.txt"},
         {"C:\\\xE4\xB8\xAD\xE6\x96\x87\\\xE6\x96\x87\xE4\xBB\xB6.txt"}, false},
    };
    run([&](HWND) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            received.clear();
            drop = makeDrop(row.paths, row.wide);
            SendMessageA(listBox.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0], row.received);
            // Released before the handler ran.
            EXPECT_EQ(dropHandleSizeInHandler, 0u);
        }
    });
}

TEST_F(ControlDispatchTest, DropWithoutHandlerIsLeftToTheListBox) {
    run([&](HWND) {
        HGLOBAL drop = makeDrop({"C:\\a.txt"});
        SendMessageA(listBox.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        // Nothing read it, nothing released it.
        EXPECT_NE(GlobalSize(drop), 0u);
        GlobalFree(drop);
    });
}

TEST_F(ControlDispatchTest, AcceptDroppedFilesSwitchesTheListBoxOnAndOff) {
    run([&](HWND dialog) {
        auto accepts = [](HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; };
        EXPECT_FALSE(accepts(listBox.handle()));
        listBox.acceptDroppedFiles(true);
        EXPECT_TRUE(accepts(listBox.handle()));
        for (int id : {IDC_DELETE_SELECTED, IDC_DELETE_ALL, IDC_START_PACKING, IDC_PROGRESS, IDC_SHOP_LINK})
            EXPECT_FALSE(accepts(GetDlgItem(dialog, id))) << id;
        EXPECT_FALSE(accepts(dialog));
        listBox.acceptDroppedFiles(false);
        EXPECT_FALSE(accepts(listBox.handle()));
    });
}

TEST_F(ControlDispatchTest, MouseEnterAndLeaveAlternate) {
    int enters = 0, leaves = 0;
    label.onMouseEnter = [&] { ++enters; };
    label.onMouseLeave = [&] { ++leaves; };
    run([&](HWND dialog) {
        // The label takes mouse input only with the notify style.
        SetWindowLongA(label.handle(), GWL_STYLE, GetWindowLongA(label.handle(), GWL_STYLE) | SS_NOTIFY);
        RECT area;
        GetWindowRect(label.handle(), &area);
        SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        pumpFor(dialog, 100);

        for (int x : {5, 20, 40})
            SendMessageA(label.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 5));
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(leaves, 0);
        EXPECT_TRUE(label.hoverInside());

        // Off the window: the platform reports the leave.
        SetCursorPos(area.left - 200 > 0 ? area.left - 200 : 0, 0);
        EXPECT_TRUE(pumpUntil(dialog, [&] { return leaves > 0; }, 3000));
        pumpFor(dialog, 100);
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(leaves, 1);
        EXPECT_FALSE(label.hoverInside());

        // Coming back is a new enter.
        SendMessageA(label.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(enters, 2);
        SendMessageA(label.handle(), WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(leaves, 2);
    });
}

TEST_F(ControlDispatchTest, MouseMoveWithoutEnterHandlerTracksNothing) {
    int leaves = 0;
    label.onMouseLeave = [&] { ++leaves; };
    run([&](HWND dialog) {
        SendMessageA(label.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_FALSE(label.hoverInside());
        // No leave notice was asked for, so none arrives.
        pumpFor(dialog, 300);
        EXPECT_EQ(leaves, 0);
    });
}

TEST_F(ControlDispatchTest, LeftButtonUpGivesPositionAndKeyFlags) {
    struct Call {
        int x, y, flags;
    };
    std::vector<Call> calls;
    label.onLeftButtonUp = [&](int x, int y, int flags) { calls.push_back({x, y, flags}); };
    run([&](HWND) {
        BYTE saved[256];
        GetKeyboardState(saved);
        const struct {
            std::vector<int> keysDown;
            int flags;
        } rows[] = {
            {{}, 0},
            {{VK_CONTROL}, KeyFlagCtrl},
            {{VK_SHIFT}, KeyFlagShift},
            {{VK_MENU}, KeyFlagAlt},
            {{VK_CONTROL, VK_MENU}, KeyFlagCtrl | KeyFlagAlt},
            {{VK_CONTROL, VK_SHIFT, VK_MENU}, KeyFlagCtrl | KeyFlagShift | KeyFlagAlt},
        };
        for (const auto& row : rows) {
            BYTE keys[256] = {};
            for (int key : row.keysDown) keys[key] = 0x80;
            SetKeyboardState(keys);
            calls.clear();
            SendMessageA(label.handle(), WM_LBUTTONUP, 0, MAKELPARAM(17, 9));
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].x, 17);
            EXPECT_EQ(calls[0].y, 9);
            EXPECT_EQ(calls[0].flags, row.flags);
        }
        SetKeyboardState(saved);

        // A release after a press elsewhere can lie left of the label.
        calls.clear();
        SendMessageA(label.handle(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-3), 4));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].x, -3);
    });
}

TEST_F(ControlDispatchTest, EscapeAndEnterLeaveTheWindowOpen) {
    INT_PTR result = run([&](HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(IsWindowVisible(dialog));

        // The keys themselves, through the dialog's keyboard handling.
        SetFocus(listBox.handle());
        for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
            PostMessageA(listBox.handle(), WM_KEYDOWN, key, 1);
            PostMessageA(listBox.handle(), WM_KEYUP, key, 0xC0000001);
        }
        pumpFor(dialog, 200);
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_TRUE(IsWindowVisible(dialog));
    });
    EXPECT_EQ(result, 0);
}

TEST_F(ControlDispatchTest, CloseRequestEndsTheRunWithZero) {
    bool hiddenAtOnce = false;
    INT_PTR result = run([&](HWND dialog) {
        SendMessageA(dialog, WM_CLOSE, 0, 0);
        hiddenAtOnce = !IsWindowVisible(dialog);
    });
    EXPECT_TRUE(hiddenAtOnce);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window.handle(), nullptr);
}

// Records, as each window is destroyed, which procedure it has once the
// dispatch has seen WM_NCDESTROY.
std::map<HWND, WNDPROC> procedureAfterDestroy;
std::map<HWND, WNDPROC> procedureBelowSpy;

LRESULT CALLBACK destroySpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC below = procedureBelowSpy[window];
    LRESULT result = CallWindowProcA(below, window, message, wParam, lParam);
    if (message == WM_NCDESTROY)
        procedureAfterDestroy[window] = procedureOf(window);
    return result;
}

TEST_F(ControlDispatchTest, DestroyedWindowsGetTheirOwnProcedureBack) {
    std::map<HWND, WNDPROC> previous;
    procedureAfterDestroy.clear();
    procedureBelowSpy.clear();
    run([&](HWND dialog) {
        const DispatchTarget* targets[] = {&window, &listBox, &button, &progress, &label};
        for (const DispatchTarget* target : targets) {
            HWND handle = target->handle();
            previous[handle] = target->previousProcedure();
            // In the window's own form, which gives the procedure itself back.
            const LONG_PTR spy = reinterpret_cast<LONG_PTR>(destroySpy);
            procedureBelowSpy[handle] = reinterpret_cast<WNDPROC>(
                IsWindowUnicode(handle) ? SetWindowLongPtrW(handle, GWLP_WNDPROC, spy)
                                        : SetWindowLongPtrA(handle, GWLP_WNDPROC, spy));
            EXPECT_EQ(procedureBelowSpy[handle], dispatchProcedure);
        }
        SendMessageA(dialog, WM_CLOSE, 0, 0);
    });

    ASSERT_EQ(procedureAfterDestroy.size(), previous.size());
    for (const auto& entry : previous) {
        EXPECT_EQ(procedureAfterDestroy[entry.first], entry.second);
        EXPECT_EQ(dispatchTargetOf(entry.first), nullptr);
    }
    for (const DispatchTarget* target :
         std::initializer_list<const DispatchTarget*>{&window, &listBox, &button, &progress, &label}) {
        EXPECT_EQ(target->handle(), nullptr);
        EXPECT_EQ(target->previousProcedure(), nullptr);
    }
}

TEST_F(ControlDispatchTest, ReleasedObjectLetsGoOfAWindowThatStillExists) {
    auto early = std::make_unique<PushButton>();
    HWND item = nullptr;
    run(
        [&](HWND) {
            WNDPROC before = early->previousProcedure();
            early.reset();
            EXPECT_EQ(procedureOf(item), before);
            EXPECT_EQ(dispatchTargetOf(item), nullptr);
            // The button goes on working without its object.
            SendMessageA(item, BM_CLICK, 0, 0);
        },
        [&](HWND dialog) {
            bindToItem(*early, dialog, IDC_DELETE_ALL);
            item = early->handle();
        });
    EXPECT_NE(item, nullptr);
}

// A handler that throws must not take the window down: the exception ends
// at the procedure it would otherwise leave, and the window goes on.
TEST_F(ControlDispatchTest, HandlerThatThrowsLeavesTheWindowWorking) {
    int drops = 0, clicks = 0;
    run([&](HWND dialog) {
        // Reached through the control's taken-over procedure.
        SendMessageA(listBox.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({"C:\\a"})), 0);
        // Reached through the dialog's procedure (WM_COMMAND from the button).
        SendMessageA(button.handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(drops, 1);
        EXPECT_EQ(clicks, 1);

        // Both are raised again, and the window still answers.
        SendMessageA(listBox.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({"C:\\b"})), 0);
        SendMessageA(button.handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(drops, 2);
        EXPECT_EQ(clicks, 2);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(askColours(dialog, label.handle(), WM_CTLCOLORSTATIC).brush, label.backgroundBrush());
    },
        [&](HWND) {
            listBox.onFilesDropped = [&](std::vector<std::string>) {
                ++drops;
                throw std::bad_alloc();
            };
            button.onClicked = [&] {
                ++clicks;
                throw std::runtime_error("handler failed");
            };
        });
}

}  // namespace
