#include "win32_file_operations.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstring>

#include "ansi_path.h"
#include "reparse_link.h"

namespace {

// Windows' ANSI functions reach no longer path; Wine's would, so such a path
// is refused here as Windows refuses it.
bool withinMaxPath(const std::string& path) { return path.size() <= kMaxPathBytes; }

bool writeAll(HANDLE file, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    std::size_t left = size;
    while (left > 0) {
        // WriteFile takes a 32-bit count; on 64-bit a block may be larger.
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, next, chunk, &written, nullptr) || written == 0) return false;
        next += written;
        left -= written;
    }
    return true;
}

}  // namespace

std::string Win32FileOperations::tempFolderPath() {
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    // A result of MAX_PATH or more is the size the path would need.
    if (length == 0 || length >= MAX_PATH) return std::string();
    return withTrailingBackslash(std::string(buffer, length));
}

bool Win32FileOperations::createDirectory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool Win32FileOperations::writeFileBytes(const std::string& path, const void* bytes, std::size_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = writeAll(file, bytes, size);
    CloseHandle(file);
    return written;
}

bool Win32FileOperations::moveFile(const std::string& source, const std::string& target) {
    return MoveFileExA(source.c_str(), target.c_str(), 0) != 0;
}

bool Win32FileOperations::replaceFile(const std::string& source, const std::string& target) {
    // Windows refuses to replace a read-only file or a folder; Wine replaces
    // a read-only file all the same, so both are refused here first.
    const DWORD targetAttributes = GetFileAttributesA(target.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES &&
        (targetAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    // One call, so the target is never found missing in between; across
    // volumes the copy is flushed before the call returns.
    return MoveFileExA(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED |
                           MOVEFILE_WRITE_THROUGH) != 0;
}

bool Win32FileOperations::deleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool Win32FileOperations::fileExists(const std::string& path) { return PathFileExistsA(path.c_str()) != 0; }

namespace {

unsigned long long fromHalves(DWORD high, DWORD low) {
    return (static_cast<unsigned long long>(high) << 32) | low;
}

}  // namespace

bool Win32FileOperations::fileFacts(const std::string& path, FileFacts& facts) {
    facts = FileFacts();
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    facts.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    facts.size = fromHalves(data.nFileSizeHigh, data.nFileSizeLow);
    facts.lastWrite = fromHalves(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    return true;
}

std::string Win32FileOperations::volumeOf(const std::string& path) {
    char root[MAX_PATH];
    if (!GetVolumePathNameA(path.c_str(), root, MAX_PATH)) return std::string();
    return root;
}

LinkResult Win32FileOperations::createHardLink(const std::string& source, const std::string& target) {
    if (!withinMaxPath(source) || !withinMaxPath(target)) return LinkResult::Refused;
    // Sharing belongs to the file, whichever name opens it. A program that
    // holds the file without letting others read it would keep the tool from
    // reading the link; one that does not let others delete it (as a program
    // writing the file does) would keep the clean-up from deleting the link.
    // So the file is opened first as the tool and the clean-up open it, and
    // held meanwhile; where that fails, the caller copies it instead (also a
    // file the user may not delete: a copy is always safe).
    HANDLE opened = CreateFileA(source.c_str(), GENERIC_READ | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return LinkResult::Unavailable;
    const bool linked = CreateHardLinkA(target.c_str(), source.c_str(), nullptr) != 0;
    CloseHandle(opened);
    return linked ? LinkResult::Made : LinkResult::Refused;
}

bool Win32FileOperations::listFolder(const std::string& path, std::vector<FolderItem>& items) {
    items.clear();
    // The doubled backslash after a path that ends in one is read as one.
    const std::string pattern = path + "\\*";
    if (pattern.size() > kMaxPathBytes) return false;
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA(pattern.c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return false;
    do {
        if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0) continue;
        const DWORD attributes = entry.dwFileAttributes;
        items.push_back(FolderItem{entry.cFileName, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                   isLinkReparsePoint(attributes, entry.dwReserved0),
                                   (attributes & FILE_ATTRIBUTE_READONLY) != 0,
                                   fromHalves(entry.nFileSizeHigh, entry.nFileSizeLow)});
    } while (FindNextFileA(listing, &entry));
    // A listing cut short by an error would pass for a complete one.
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(listing);
    return complete;
}

bool Win32FileOperations::readFileBytes(const std::string& path, std::size_t limit, std::string& bytes) {
    bytes.clear();
    // Shared with a writer that still has the file open.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string buffer(limit, '\0');
    DWORD read = 0;
    const bool ok = ReadFile(file, &buffer[0], static_cast<DWORD>(limit), &read, nullptr) != 0;
    CloseHandle(file);
    if (!ok) return false;
    buffer.resize(read);
    bytes.swap(buffer);
    return true;
}

std::string Win32FileOperations::longPathOf(const std::string& path) {
    char full[MAX_PATH];
    const DWORD fullLength = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (fullLength == 0 || fullLength >= MAX_PATH) return std::string();
    char longPath[MAX_PATH];
    const DWORD longLength = GetLongPathNameA(full, longPath, MAX_PATH);
    if (longLength == 0 || longLength >= MAX_PATH) return std::string();
    return std::string(longPath, longLength);
}

std::string Win32FileOperations::redirectedSystemFolder() {
    BOOL underWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &underWow64) || !underWow64) return std::string();
    // A 32-bit process is told the 64-bit system folder's name, the one that
    // is redirected.
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return std::string(system, length);
}
