#include "pending_events.h"

#include <windows.h>

#include <cwchar>

namespace {

// The dialog a message is for, when its top-level window is one: its
// keyboard interface (Tab, Enter, Escape) then works during a job as it
// does in the dialog's own loop.
HWND dialogOf(HWND window) {
    HWND top = window;
    while (top && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    wchar_t name[8];
    if (!top || GetClassNameW(top, name, 8) == 0) return nullptr;
    return std::wcscmp(name, L"#32770") == 0 ? top : nullptr;
}

}  // namespace

bool quitIsPending() {
    MSG message;
    return PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message == WM_QUIT;
}

// In the wide form, as the dialog's own loop takes them: the window and its
// controls are Unicode windows, and a character typed is not to pass
// through the ANSI code page on its way to them.
void processPendingEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
        // GetMessageW takes the message just seen (sent messages are handled
        // inside the call). Should it still take a quit, put it back.
        const BOOL taken = GetMessageW(&message, nullptr, 0, 0);
        if (taken == 0) PostQuitMessage(static_cast<int>(message.wParam));
        if (taken <= 0) return;
        HWND dialog = dialogOf(message.hwnd);
        if (dialog && IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
