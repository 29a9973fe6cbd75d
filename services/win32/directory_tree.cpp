#include "win32_file_operations.h"

#include <windows.h>

#include <cstring>

#include "ansi_path.h"

namespace {

bool fitsMaxPath(const std::string& path) { return path.size() <= kMaxPathBytes; }

bool isDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool clearFolder(const std::string& path);

// A drive's root ("C:\") keeps its backslash: without it, it would name
// the drive's current folder.
std::string withoutTrailingBackslash(const std::string& path) {
    if (!endsWithBackslash(path) || path.size() < 2 || path[path.size() - 2] == ':') return path;
    return path.substr(0, path.size() - 1);
}

// A junction or a symbolic link: what it points to belongs to someone else,
// so the link itself goes and nothing behind it is touched.
bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool isFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool deleteEntry(const std::string& folder, const WIN32_FIND_DATAA& entry) {
    const std::string entryPath = folder + entry.cFileName;
    if (!fitsMaxPath(entryPath)) return false;
    const DWORD attributes = entry.dwFileAttributes;
    if (isFolder(attributes) && isLink(attributes)) return RemoveDirectoryA(entryPath.c_str()) != 0;
    if (isFolder(attributes)) return clearFolder(entryPath) && RemoveDirectoryA(entryPath.c_str());
    return DeleteFileA(entryPath.c_str()) != 0;
}

// Empties the folder, stopping at the first entry that cannot go.
bool clearFolder(const std::string& path) {
    const std::string folder = withTrailingBackslash(path);
    const std::string pattern = folder + "*";
    if (!fitsMaxPath(folder) || !fitsMaxPath(pattern)) return false;

    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA(pattern.c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return false;
    bool cleared = true;
    do {
        if (isDotEntry(entry.cFileName)) continue;
        if (!deleteEntry(folder, entry)) {
            cleared = false;
            break;
        }
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return cleared;
}

}  // namespace

// Depth first in listing order. A link (junction or symbolic link) is removed
// itself, never entered. The first entry that cannot be deleted stops the
// whole deletion: it, the entries listed after it and every enclosing
// folder stay. Refuses "" and "\\" (the root of the current drive).
bool Win32FileOperations::deleteDirectoryTree(const std::string& path) {
    if (path.empty() || path == "\\") return false;
    // Asked without a trailing backslash, which would have the platform
    // look through the link to its target.
    const std::string named = withoutTrailingBackslash(path);
    const DWORD attributes = GetFileAttributesA(named.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && isFolder(attributes) && isLink(attributes))
        return RemoveDirectoryA(named.c_str()) != 0;
    if (!clearFolder(path)) return false;
    return RemoveDirectoryA(path.c_str()) != 0;
}
