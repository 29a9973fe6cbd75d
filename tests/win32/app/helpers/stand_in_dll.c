// A stand-in for a system DLL, planted beside a program under that DLL's
// name: if the loader ever takes it, its DllMain leaves a file beside it,
// named as it is with ".loaded" added. It exports what the program once
// imported from COMCTL32, so that an old build would start with it too.
#include <windows.h>

static void leaveMarker(HINSTANCE self) {
    wchar_t path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    lstrcatW(path, L".loaded");
    HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) leaveMarker(self);
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void* classes) {
    (void)classes;
    return TRUE;
}
