#include "pending_events.h"

#include <windows.h>

bool quitIsPending() {
    MSG message;
    return PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message == WM_QUIT;
}

void processPendingEvents() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
        // GetMessageA takes the message just seen (sent messages are handled
        // inside the call). Should it still take a quit, put it back.
        const BOOL taken = GetMessageA(&message, nullptr, 0, 0);
        if (taken == 0) PostQuitMessage(static_cast<int>(message.wParam));
        if (taken <= 0) return;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
