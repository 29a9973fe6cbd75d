// The taskbar button's flash at a job's end: made only while another window
// is in front, with the flags that keep it flashing until the user comes
// back. Judged by the real foreground window under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "win32/taskbar_button.h"

namespace {

// What the button asked to flash, the call passed on to the system.
std::vector<FLASHWINFO> flashes;

BOOL WINAPI recordedFlash(PFLASHWINFO info) {
    flashes.push_back(*info);
    return FlashWindowEx(info);
}

HWND makeWindow(const wchar_t* title) {
    HWND window = CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    return window;
}

// Brings `window` to the front, as the user's click would, and lets the
// system catch up.
bool bringToFront(HWND window) {
    SetForegroundWindow(window);
    SetActiveWindow(window);
    for (int i = 0; i < 50 && GetForegroundWindow() != window; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    return GetForegroundWindow() == window;
}

TEST(TaskbarButton, FlashesOnlyWhileAnotherWindowIsInFront) {
    HWND own = makeWindow(L"own");
    HWND other = makeWindow(L"other");
    TaskbarButton::FlashCalls calls;
    calls.flash = recordedFlash;
    TaskbarButton button(calls);
    button.takeWindow(own);

    const struct {
        const char* what;
        HWND front;
        bool flashed;
    } cases[] = {{"another window in front", other, true}, {"the window itself in front", own, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        flashes.clear();
        ASSERT_TRUE(bringToFront(c.front));
        button.callUserBack();
        ASSERT_EQ(flashes.size(), c.flashed ? 1u : 0u);
        if (!c.flashed) continue;
        EXPECT_EQ(flashes[0].cbSize, sizeof(FLASHWINFO));
        EXPECT_EQ(flashes[0].hwnd, own);
        EXPECT_EQ(flashes[0].dwFlags, static_cast<DWORD>(FLASHW_TRAY | FLASHW_TIMERNOFG));
        EXPECT_EQ(flashes[0].uCount, 0u);
    }
    DestroyWindow(other);
    DestroyWindow(own);
}

// No window known yet: nothing to flash.
TEST(TaskbarButton, WithoutItsWindowFlashesNothing) {
    TaskbarButton::FlashCalls calls;
    calls.flash = recordedFlash;
    flashes.clear();
    TaskbarButton button(calls);
    button.callUserBack();
    EXPECT_TRUE(flashes.empty());
}

}  // namespace
