#include "process_kill.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "code_page_text.h"
#include "file_identity.h"
#include "wide_path.h"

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

DWORD sessionOf(DWORD processId) {
    DWORD session = 0;
    return ProcessIdToSessionId(processId, &session) ? session : ~DWORD(0);
}

// The path of the program file the process runs; "" when it cannot be had.
std::wstring programOf(HANDLE process) {
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process, 0, &path[0], &length)) return std::wstring();
    path.resize(length);
    return path;
}

// Ends the process when it runs the program of that identity.
bool endedIfRunning(DWORD processId, const std::string& program, unsigned exitCode) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, processId);
    if (!process) return false;
    const std::wstring path = programOf(process);
    const bool ended = !path.empty() && fileIdentityOf(path) == program && TerminateProcess(process, exitCode);
    CloseHandle(process);
    return ended;
}

}  // namespace

int EndProcessRunning(const std::string& programPath, unsigned exitCode) {
    // A program file that is not there runs in no process: a running
    // program's file cannot be deleted.
    const std::wstring wide = widePath(programPath);
    const std::string program = fileIdentityOf(wide);
    if (program.empty()) return 0;
    const std::wstring fileName = wide.substr(wide.rfind(L'\\') + 1);
    // Another session's process may run another user's job, or this user's
    // from another desktop with its own work folder.
    const DWORD ownSession = sessionOf(GetCurrentProcessId());
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    bool ended = false;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !ended; more = Process32NextW(snapshot, &entry)) {
        // The name first: it costs nothing to look at.
        if (!sameFileName(entry.szExeFile, fileName) || sessionOf(entry.th32ProcessID) != ownSession) continue;
        ended = endedIfRunning(entry.th32ProcessID, program, exitCode);
    }
    CloseHandle(snapshot);
    return ended ? 1 : 0;
}

bool sameFileNameIgnoringCase(const std::string& a, const std::string& b) {
    // Compared as the file system compares names: code by code after
    // upper-casing, with none of a locale's linguistic equivalences.
    const std::wstring wideA = wideFromAnsi(a);
    const std::wstring wideB = wideFromAnsi(b);
    if (wideA.empty() || wideB.empty()) return a.empty() && b.empty();
    return sameFileName(wideA, wideB);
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
