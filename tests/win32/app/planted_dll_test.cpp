// A DLL planted beside the program under a system DLL's name, the way a web
// page can drop one into Downloads. Wine puts its builtin in place of a file
// it finds unless told "name=n,b" in WINEDLLOVERRIDES, which it reads from
// the environment Wine itself was started with (one set inside a Wine
// process does not reach its children): CTest runs these tests so told for
// every name below. A stand-in that leaves a marker when loaded shows
// whether the loader took it.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include <gtest/gtest.h>

#include "../../../resources/resource_ids.h"
#include "../../../services/win32/wide_path.h"

namespace {

// The system DLLs that the program, the save dialog, the shell and the
// permission calls load by bare name. Two Wine cannot show: its user32
// imports version.dll, and its comctl32 delay-loads uxtheme.dll, both
// looked for through the program's folder by Wine's loader whatever the
// program asked for. On Windows user32 and comctl32's dependants come from
// the system folder (a KnownDLL's dependencies are the system's, and
// SetDefaultDllDirectories covers every later load by bare name:
// "Dynamic-link library search order").
struct PlantedName {
    const wchar_t* name;
    bool wineTakesItBeforeTheProgramRuns;  // version.dll: user32's import
    bool wineTakesItForTheWindow;          // uxtheme.dll: comctl32's delayed import
};
const PlantedName kPlantedNames[] = {
    {L"comctl32", false, false}, {L"uxtheme", false, true}, {L"dwmapi", false, false},
    {L"propsys", false, false},  {L"version", true, true},  {L"cryptbase", false, false},
};

std::wstring narrowToWide(const char* text) { return wideOf(text); }

std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A fresh folder holding `program` and the stand-in under `name`.dll.
class PlantedFolder {
public:
    PlantedFolder(const std::wstring& name, const std::wstring& program) : name_(name) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"plovex_planted_" + name + L"\\";
        clear();
        CreateDirectoryW(folder_.c_str(), nullptr);
        programPath_ = folder_ + program.substr(program.find_last_of(L"\\/") + 1);
        CopyFileW(program.c_str(), programPath_.c_str(), FALSE);
        CopyFileW(narrowToWide(PLOVEX_STAND_IN_PATH).c_str(), dllPath().c_str(), FALSE);
    }
    ~PlantedFolder() { clear(); }

    std::wstring dllPath() const { return folder_ + name_ + L".dll"; }
    std::wstring programPath() const { return programPath_; }
    bool markerLeft() const { return exists(dllPath() + L".loaded"); }

    // Starts the program from its folder.
    PROCESS_INFORMATION start(const std::wstring& arguments) const {
        std::wstring commandLine = L"\"" + programPath_ + L"\" " + arguments;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        const BOOL made = CreateProcessW(programPath_.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                                         nullptr, folder_.c_str(), &startup, &started);
        if (!made) ZeroMemory(&started, sizeof started);
        return started;
    }

private:
    void clear() {
        for (const wchar_t* left : {L".dll.loaded", L".dll"}) DeleteFileW((folder_ + name_ + left).c_str());
        if (!programPath_.empty()) DeleteFileW(programPath_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    std::wstring name_;
    std::wstring folder_;
    std::wstring programPath_;
};

// The bare loader's exit status: 0 when it loaded the name.
DWORD runBareLoader(const PlantedFolder& folder, const std::wstring& arguments) {
    PROCESS_INFORMATION started = folder.start(arguments);
    if (!started.hProcess) return 99;
    WaitForSingleObject(started.hProcess, 30000);
    DWORD status = 99;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return status;
}

struct WindowSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK findDialogOf(HWND window, LPARAM lParam) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (owner != search.process || !IsWindowVisible(window) || std::wstring(className) != L"#32770") return TRUE;
    search.found = window;
    return FALSE;
}

HWND waitForWindowOf(DWORD process) {
    for (int tries = 0; tries < 300; ++tries) {
        WindowSearch search = {process, nullptr};
        EnumWindows(findDialogOf, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(50);
    }
    return nullptr;
}

// The window is there and its controls answer: the progress bar (a common
// control, from the system's COMCTL32) gives its range, the list its count.
bool windowWorks(HWND window) {
    DWORD_PTR top = 0, rows = 1;
    HWND bar = GetDlgItem(window, IDC_PROGRESS);
    HWND list = GetDlgItem(window, IDC_FILE_LIST);
    if (!bar || !list) return false;
    if (!SendMessageTimeoutW(bar, PBM_GETRANGE, FALSE, 0, SMTO_ABORTIFHUNG, 5000, &top)) return false;
    if (!SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &rows)) return false;
    return top == 100 && rows == 0;
}

}  // namespace

// So that the other tests can fail: the stand-in leaves its marker when
// loaded on purpose, and a program that loads the name by bare name without
// the program's start-up takes the planted file under every name.
TEST(PlantedDll, TheStandInIsTakenWhereTheSearchIsNotRestricted) {
    const std::wstring loader = narrowToWide(PLOVEX_BARE_LOADER_PATH);
    {
        PlantedFolder folder(L"plovex_stand_in_on_purpose", loader);
        HMODULE loaded = LoadLibraryW(folder.dllPath().c_str());
        ASSERT_NE(loaded, nullptr);
        FreeLibrary(loaded);
        EXPECT_TRUE(folder.markerLeft());
    }
    for (const PlantedName& planted : kPlantedNames) {
        SCOPED_TRACE(utf8Of(planted.name));
        PlantedFolder folder(planted.name, loader);
        EXPECT_EQ(runBareLoader(folder, std::wstring(planted.name) + L".dll"), 0u);
        EXPECT_TRUE(folder.markerLeft());
    }
}

// What the save dialog and the shell load later, by bare name, comes from
// the system folder once the program's start-up has run (cryptbase.dll is
// not in Wine's system folder: nothing is loaded at all).
TEST(PlantedDll, LoadsByBareNameAfterTheStartUpSkipThePlantedFile) {
    const std::wstring loader = narrowToWide(PLOVEX_BARE_LOADER_PATH);
    for (const PlantedName& planted : kPlantedNames) {
        SCOPED_TRACE(utf8Of(planted.name));
        if (planted.wineTakesItBeforeTheProgramRuns) continue;
        PlantedFolder folder(planted.name, loader);
        runBareLoader(folder, std::wstring(L"--restricted ") + planted.name + L".dll");
        EXPECT_FALSE(folder.markerLeft());
    }
}

// On a Windows 7 without KB2533623 COMCTL32 is loaded through its full path
// in the system folder, never the file beside the program. (What the
// start-up does there, SetDllDirectoryW(L""), Wine cannot show: it keeps
// the current folder in the search all the same.)
TEST(PlantedDll, WithoutTheSearchFlagsTheSystemPathIsTaken) {
    PlantedFolder folder(L"comctl32", narrowToWide(PLOVEX_BARE_LOADER_PATH));
    EXPECT_EQ(runBareLoader(folder, L"--by-system-path comctl32.dll"), 0u);
    EXPECT_FALSE(folder.markerLeft());
}

// The program itself: its window comes up and works, and the planted file
// never ran inside it.
TEST(PlantedDll, TheProgramStartsWithoutThePlantedFile) {
    const std::wstring program = narrowToWide(PLOVEX_EXE_PATH);
    for (const PlantedName& planted : kPlantedNames) {
        SCOPED_TRACE(utf8Of(planted.name));
        if (planted.wineTakesItForTheWindow) continue;
        PlantedFolder folder(planted.name, program);
        PROCESS_INFORMATION started = folder.start(L"");
        ASSERT_NE(started.hProcess, nullptr);
        HWND window = waitForWindowOf(started.dwProcessId);
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(windowWorks(window));
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        if (WaitForSingleObject(started.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(started.hProcess, 1);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        EXPECT_FALSE(folder.markerLeft());
    }
}
