#include "window_test_support.h"

#include <shlobj.h>  // DROPFILES

#include <cstring>

#include <gtest/gtest.h>

#include "../../../resources/resource_ids.h"
#include "../../../services/win32/wide_path.h"

namespace {

struct ShownRun {
    std::function<HWND()> window;
    std::function<void(HWND)> body;
    bool ran;
};

ShownRun* currentRun = nullptr;

void CALLBACK playBody(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    ShownRun* run = currentRun;
    if (!run || run->ran) return;
    run->ran = true;
    HWND window = run->window();
    if (!window) return;
    run->body(window);
    // The body may have ended the run itself; ending it twice is harmless
    // but would hide what the body did.
    if (IsWindow(window) && IsWindowVisible(window)) SendMessageA(window, WM_CLOSE, 0, 0);
}

}  // namespace

INT_PTR runWhileShown(const std::function<INT_PTR()>& start, const std::function<HWND()>& window,
                      const std::function<void(HWND)>& body) {
    ShownRun run{window, body, false};
    currentRun = &run;
    // A thread timer: its message is only dispatched by the window's modal
    // loop, which starts once the window is shown.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, playBody);
    INT_PTR result = start();
    KillTimer(nullptr, timer);
    currentRun = nullptr;
    EXPECT_TRUE(run.ran) << "the window's message loop never ran";
    return result;
}

INT_PTR runMainTemplateWhileShown(DialogWindow& window, const std::function<void(HWND)>& created,
                                  const std::function<void(HWND)>& body) {
    return runWhileShown([&] { return window.runModal(GetModuleHandleA(nullptr), IDD_MAIN_WINDOW, created); },
                         [&] { return window.handle(); }, body);
}

bool pumpUntil(HWND dialog, const std::function<bool()>& done, DWORD milliseconds) {
    DWORD started = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return done();
            }
            if (!IsDialogMessageA(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        if (done()) return true;
        DWORD elapsed = GetTickCount() - started;
        if (elapsed >= milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

void pumpFor(HWND dialog, DWORD milliseconds) {
    pumpUntil(dialog, [] { return false; }, milliseconds);
}

HGLOBAL makeDrop(const std::vector<std::string>& paths, bool wide) {
    std::string list;
    for (const std::string& path : paths) {
        if (wide) {
            const std::wstring widePath = wideOf(path);
            list.append(reinterpret_cast<const char*>(widePath.c_str()), (widePath.size() + 1) * sizeof(wchar_t));
        } else {
            list.append(path).push_back('\0');
        }
    }
    list.append(wide ? sizeof(wchar_t) : 1, '\0');

    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = wide ? TRUE : FALSE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(memory);
    return memory;
}

ColourAnswer askColours(HWND dialog, HWND control, UINT message) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Colours no answer would leave, so that an unchanged context shows.
    SetTextColor(dc, 0x00123456);
    SetBkColor(dc, 0x00654321);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(dialog, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    ColourAnswer answer{brush, GetTextColor(dc), GetBkColor(dc)};
    DeleteDC(dc);
    return answer;
}

std::string ansiText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::wstring wideText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}
