#include "common_controls.h"

#include <commctrl.h>

#include "../services/win32/system_library.h"

bool loadCommonControls(DWORD classes) {
    using InitCommonControlsExCall = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    HMODULE library = loadSystemLibrary(L"comctl32.dll");
    if (!library) return false;
    auto initialise = reinterpret_cast<InitCommonControlsExCall>(
        reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControlsEx")));
    if (!initialise) return false;
    INITCOMMONCONTROLSEX wanted = {};
    wanted.dwSize = sizeof wanted;
    wanted.dwICC = classes;
    return initialise(&wanted) != FALSE;
}
