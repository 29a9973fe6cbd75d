// Loads the DLL named last on its command line by bare name, as the
// system's own DLLs load theirs. First, with "--restricted", the program's
// own start-up; with "--by-system-path" the DLL is loaded instead as the
// program loads COMCTL32 on a Windows 7 without KB2533623. Exits 0 when
// something was loaded.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "../../../../app/process_start.h"
#include "../../../../services/win32/system_library.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2) return 2;
    const wchar_t* name = arguments[count - 1];
    const wchar_t* how = count > 2 ? arguments[1] : L"";
    if (std::wcscmp(how, L"--restricted") == 0) prepareProcess();
    if (std::wcscmp(how, L"--by-system-path") == 0) return loadSystemLibraryByPath(name) ? 0 : 1;
    return LoadLibraryW(name) ? 0 : 1;
}
