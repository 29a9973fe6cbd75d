#include "process_kill.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "code_page_text.h"

namespace {

DWORD processOfWindowTitled(const std::string& title) {
    HWND window = FindWindowA(nullptr, title.c_str());
    if (!window) return 0;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

DWORD firstProcessNamed(const std::string& exeName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    DWORD found = 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && !found;
         more = Process32Next(snapshot, &entry)) {
        if (sameFileNameIgnoringCase(entry.szExeFile, exeName)) found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

bool sameFileNameIgnoringCase(const std::string& a, const std::string& b) {
    // Compared as the file system compares names: code by code after
    // upper-casing, with none of a locale's linguistic equivalences.
    const std::wstring wideA = wideFromAnsi(a);
    const std::wstring wideB = wideFromAnsi(b);
    if (wideA.empty() || wideB.empty()) return a.empty() && b.empty();
    return CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

int KillProcess(const std::string& windowTitleOrExeName) {
    if (windowTitleOrExeName.empty()) return 0;
    DWORD processId = processOfWindowTitled(windowTitleOrExeName);
    if (!processId) processId = firstProcessNamed(windowTitleOrExeName);
    if (!processId) return 0;
    return KillProcess(static_cast<unsigned long>(processId));
}

int KillProcess(unsigned long processId) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (!process) return 0;
    const BOOL ended = TerminateProcess(process, 0);
    CloseHandle(process);
    return ended ? 1 : 0;
}
