#include "win32_file_operations.h"

#include <windows.h>

#include <cwchar>

#include "wide_path.h"

namespace {

bool isDotEntry(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

bool clearFolder(const std::wstring& path);

// A drive's root ("C:\") keeps its backslash: without it, it would name
// the drive's current folder.
std::wstring withoutTrailingBackslash(const std::wstring& path) {
    if (path.size() < 2 || path.back() != L'\\' || path[path.size() - 2] == L':') return path;
    return path.substr(0, path.size() - 1);
}

std::wstring withBackslash(const std::wstring& path) {
    return !path.empty() && path.back() == L'\\' ? path : path + L'\\';
}

// A junction or a symbolic link: what it points to belongs to someone else,
// so the link itself goes and nothing behind it is touched.
bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool isFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool deleteEntry(const std::wstring& folder, const WIN32_FIND_DATAW& entry) {
    const std::wstring entryPath = folder + entry.cFileName;
    const DWORD attributes = entry.dwFileAttributes;
    if (isFolder(attributes) && isLink(attributes)) return RemoveDirectoryW(entryPath.c_str()) != 0;
    if (isFolder(attributes)) return clearFolder(entryPath) && RemoveDirectoryW(entryPath.c_str());
    return DeleteFileW(entryPath.c_str()) != 0;
}

// Empties the folder, stopping at the first entry that cannot go.
bool clearFolder(const std::wstring& path) {
    const std::wstring folder = withBackslash(path);
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return false;
    bool cleared = true;
    do {
        if (isDotEntry(entry.cFileName)) continue;
        if (!deleteEntry(folder, entry)) {
            cleared = false;
            break;
        }
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return cleared;
}

}  // namespace

// Depth first in listing order. A link (junction or symbolic link) is removed
// itself, never entered. The first entry that cannot be deleted stops the
// whole deletion: it, the entries listed after it and every enclosing
// folder stay. Refuses "" and "\" (the root of the current drive). Whatever
// staging made below, however deep, is reached: the walk uses the prefixed
// form of the path.
bool Win32FileOperations::deleteDirectoryTree(const std::string& path) {
    if (path.empty() || path == "\\") return false;
    const std::wstring folder = prefixedPath(path);
    // Asked without a trailing backslash, which would have the platform
    // look through the link to its target.
    const std::wstring named = withoutTrailingBackslash(folder);
    const DWORD attributes = GetFileAttributesW(named.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && isFolder(attributes) && isLink(attributes))
        return RemoveDirectoryW(named.c_str()) != 0;
    if (!clearFolder(folder)) return false;
    return RemoveDirectoryW(folder.c_str()) != 0;
}
