#include "win32_file_operations.h"

#include <windows.h>

#include "directory_tree.h"
#include "file_services.h"

std::string Win32FileOperations::tempFolderPath() { return ::tempFolderPath(); }

bool Win32FileOperations::createDirectory(const std::string& path) {
    return ::createDirectory(path) == 1;
}

bool Win32FileOperations::writeFileBytes(const std::string& path, const void* bytes,
                                         std::size_t size) {
    return ::writeFileBytes(path, {ByteBlock{bytes, size}}) == 1;
}

bool Win32FileOperations::copyFile(const std::string& source, const std::string& target) {
    return ::copyFile(source, target) == 1;
}

bool Win32FileOperations::moveFile(const std::string& source, const std::string& target) {
    return ::moveFile(source, target) == 1;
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

bool Win32FileOperations::deleteFile(const std::string& path) { return ::deleteFile(path) == 1; }

bool Win32FileOperations::fileExists(const std::string& path) { return ::fileExists(path) == 1; }

bool Win32FileOperations::deleteDirectoryTree(const std::string& path) {
    return ::deleteDirectoryTree(path) == 1;
}

bool Win32FileOperations::clearReadOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
    return SetFileAttributesA(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)) != 0;
}
