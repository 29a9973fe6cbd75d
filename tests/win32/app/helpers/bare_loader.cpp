// Loads the DLL named on its command line by bare name, as the system's
// own DLLs load theirs; with "--restricted" first, after the program's own
// start-up settings. Exits 0 when something was loaded.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "../../../../app/process_start.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2) return 2;
    const wchar_t* name = arguments[count - 1];
    if (count > 2 && std::wcscmp(arguments[1], L"--restricted") == 0) prepareProcess();
    return LoadLibraryW(name) ? 0 : 1;
}
