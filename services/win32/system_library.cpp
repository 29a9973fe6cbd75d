#include "system_library.h"

#include <string>

namespace {

using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);

// Looked up rather than imported: Windows 7 has it only with KB2533623.
SetDefaultDllDirectoriesCall setDefaultDllDirectories() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<SetDefaultDllDirectoriesCall>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                  : nullptr;
}

std::wstring systemFolderFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    return std::wstring(folder, length) + L"\\" + name;
}

}  // namespace

void restrictDllSearchToSystemFolder() {
    SetDefaultDllDirectoriesCall restrict = setDefaultDllDirectories();
    if (restrict && restrict(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    SetDllDirectoryW(L"");
}

HMODULE loadSystemLibrary(const wchar_t* name) {
    // The flag is understood where SetDefaultDllDirectories exists; it has
    // the DLL's own imports looked for in the system folder too.
    if (setDefaultDllDirectories()) return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return loadSystemLibraryByPath(name);
}

HMODULE loadSystemLibraryByPath(const wchar_t* name) {
    // The DLL's own imports are then searched from its folder first.
    const std::wstring path = systemFolderFile(name);
    return path.empty() ? nullptr : LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
