#include "file_services.h"

#include <windows.h>
#include <shlwapi.h>

#include "ansi_path.h"

std::string tempFolderPath() {
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    // A result of MAX_PATH or more is the size the path would need.
    if (length == 0 || length >= MAX_PATH) return std::string();
    return withTrailingBackslash(std::string(buffer, length));
}

int createDirectory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) ? 1 : 0;
}

namespace {

bool writeAll(HANDLE file, const ByteBlock& block) {
    const char* next = static_cast<const char*>(block.bytes);
    std::size_t left = block.size;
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

int writeFileBytes(const std::string& path, std::initializer_list<ByteBlock> blocks) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    bool allWritten = true;
    for (const ByteBlock& block : blocks) {
        if (!writeAll(file, block)) {
            allWritten = false;
            break;
        }
    }
    CloseHandle(file);
    return allWritten ? 1 : 0;
}

int copyFile(const std::string& source, const std::string& target) {
    if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) return 0;
    // Wine's CopyFileA drops the read-only attribute when it overwrites an
    // existing target, where Windows keeps it; a read-only copy is what
    // stops the clean-up, so it must not depend on the platform.
    const DWORD sourceAttributes = GetFileAttributesA(source.c_str());
    const DWORD targetAttributes = GetFileAttributesA(target.c_str());
    if (sourceAttributes != INVALID_FILE_ATTRIBUTES && targetAttributes != INVALID_FILE_ATTRIBUTES &&
        (sourceAttributes & FILE_ATTRIBUTE_READONLY) && !(targetAttributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(target.c_str(), targetAttributes | FILE_ATTRIBUTE_READONLY);
    return 1;
}

int moveFile(const std::string& source, const std::string& target) {
    return MoveFileA(source.c_str(), target.c_str()) ? 1 : 0;
}

int deleteFile(const std::string& path) {
    return DeleteFileA(path.c_str()) ? 1 : 0;
}

int fileExists(const std::string& path) {
    return PathFileExistsA(path.c_str()) ? 1 : 0;
}
