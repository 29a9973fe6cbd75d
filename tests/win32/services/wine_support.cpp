#include "wine_support.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <vector>

namespace {

// The input of Wine's mount manager request that maps a drive letter onto
// a Unix folder (what Wine's own configuration tool sends). Names made with
// DefineDosDevice do not reach Wine's file system, so this is the way to
// get a drive of our own under Wine.
struct WineUnixDrive {
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};
constexpr DWORD kDefineWineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// Maps `letter` onto `unixFolder`, or removes the mapping when it is empty.
bool defineWineDrive(char letter, const std::string& unixFolder) {
    const std::size_t textSize = unixFolder.empty() ? 0 : unixFolder.size() + 1;
    std::vector<char> request(sizeof(WineUnixDrive) + textSize, '\0');
    WineUnixDrive drive = {};
    drive.size = static_cast<ULONG>(request.size());
    drive.type = unixFolder.empty() ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
    drive.letter = static_cast<WCHAR>(letter);
    if (textSize) {
        drive.mountPointOffset = sizeof(WineUnixDrive);
        std::copy(unixFolder.begin(), unixFolder.end(), request.begin() + sizeof(WineUnixDrive));
    }
    std::copy_n(reinterpret_cast<const char*>(&drive), sizeof drive, request.begin());

    HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    if (manager == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    const BOOL done = DeviceIoControl(manager, kDefineWineUnixDrive, request.data(),
                                      static_cast<DWORD>(request.size()), nullptr, 0, &returned,
                                      nullptr);
    CloseHandle(manager);
    return done != 0;
}

// Waits a while for `done` to hold of the path's attributes.
bool waitForAttributes(const std::string& path, bool (*done)(DWORD)) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    for (;;) {
        if (done(GetFileAttributesA(path.c_str()))) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
}

// Runs a Unix program, which Wine can start. The handle Wine gives for it
// does not tell when the program is done, so callers wait for its effect.
void runUnixProgram(const char* program, std::string commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessA(program, &commandLine[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

}  // namespace

std::string unixPathOf(const std::string& windowsPath) {
    using UnixFileName = char*(CDECL*)(const WCHAR*);
    auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName) return std::string();
    WCHAR wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_UTF8, 0, windowsPath.c_str(), -1, wide, MAX_PATH))
        return std::string();
    char* unix = unixFileName(wide);
    if (!unix) return std::string();
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// A symbolic link to a folder. Wine's CreateSymbolicLinkA does nothing, but
// Wine shows a Unix symbolic link to a folder as a folder reparse point, so
// under Wine the link is made with ln.
bool makeFolderLink(const std::string& link, const std::string& target) {
    const std::string unixLink = unixPathOf(link);
    const std::string unixTarget = unixPathOf(target);
    if (!unixLink.empty() && !unixTarget.empty())
        runUnixProgram("Z:\\bin\\ln", "ln -s \"" + unixTarget + "\" \"" + unixLink + "\"");
    else
        CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    if (!waitForAttributes(link, [](DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES; }))
        return false;
    const DWORD attributes = GetFileAttributesA(link.c_str());
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void removeFolderLink(const std::string& link) {
    const std::string unixLink = unixPathOf(link);
    if (unixLink.empty())
        RemoveDirectoryA(link.c_str());
    else
        runUnixProgram("Z:\\bin\\rm", "rm -f \"" + unixLink + "\"");
    waitForAttributes(link, [](DWORD attributes) { return attributes == INVALID_FILE_ATTRIBUTES; });
}

ScratchDrive::ScratchDrive(const std::string& folder) {
    const std::string unixFolder = unixPathOf(folder);
    if (unixFolder.empty()) return;
    const DWORD used = GetLogicalDrives();
    for (char letter = 'P'; letter <= 'Y'; ++letter) {
        if (used & (1u << (letter - 'A'))) continue;
        if (defineWineDrive(letter, unixFolder)) letter_ = letter;
        return;
    }
}

ScratchDrive::~ScratchDrive() {
    if (letter_) defineWineDrive(letter_, std::string());
}
