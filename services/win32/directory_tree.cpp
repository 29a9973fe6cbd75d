#include "directory_tree.h"

#include <windows.h>

#include <cstring>

#include "ansi_path.h"

namespace {

bool fitsMaxPath(const std::string& path) { return path.size() <= kMaxPathBytes; }

bool isDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool clearFolder(const std::string& path);

bool deleteEntry(const std::string& folder, const WIN32_FIND_DATAA& entry) {
    const std::string entryPath = folder + entry.cFileName;
    if (!fitsMaxPath(entryPath)) return false;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return clearFolder(entryPath) && RemoveDirectoryA(entryPath.c_str());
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

int deleteDirectoryTree(const std::string& path) {
    // "\" would be the root of the current drive.
    if (path.empty() || path == "\\") return 0;
    if (!clearFolder(path)) return 0;
    return RemoveDirectoryA(path.c_str()) ? 1 : 0;
}
