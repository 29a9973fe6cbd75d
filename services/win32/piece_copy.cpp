#include "piece_copy.h"

#include <windows.h>

#include <vector>

#include "wide_path.h"
#include "win32_file_operations.h"

namespace {

// Closes the handle on every way out.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    void close() {
        if (valid()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

bool copyBytes(HANDLE from, HANDLE to, const CopyProgress& progress) {
    std::vector<char> piece(kCopyPieceBytes);
    unsigned long long copied = 0;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, piece.data(), static_cast<DWORD>(piece.size()), &read, nullptr)) return false;
        if (read == 0) return true;
        DWORD written = 0;
        if (!WriteFile(to, piece.data(), read, &written, nullptr) || written != read) return false;
        copied += read;
        if (progress && !progress(copied)) {
            SetLastError(ERROR_OPERATION_ABORTED);
            return false;
        }
    }
}

}  // namespace

bool Win32FileOperations::copyInPieces(const std::string& source, const std::string& target,
                                       CopyLifetime lifetime, const CopyProgress& progress) {
    // Others may go on reading, writing or deleting the source, as they may
    // while CopyFile reads it.
    Handle from(CreateFileW(widePath(source).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!from.valid()) return false;
    FILETIME lastWrite;
    if (!GetFileTime(from.get(), nullptr, nullptr, &lastWrite)) return false;
    // A temporary file Windows keeps in memory rather than writing it to the
    // disk, where the archive is being written meanwhile.
    const DWORD attributes = lifetime == CopyLifetime::Temporary ? FILE_ATTRIBUTE_TEMPORARY : FILE_ATTRIBUTE_NORMAL;
    const std::wstring targetPath = widePath(target);
    Handle to(CreateFileW(targetPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
    if (!to.valid()) return false;
    bool copied = false;
    try {
        // The archive stores the last-write time of what it reads.
        copied = copyBytes(from.get(), to.get(), progress) && SetFileTime(to.get(), nullptr, nullptr, &lastWrite);
    } catch (...) {
        to.close();
        DeleteFileW(targetPath.c_str());
        throw;
    }
    // The caller reads why the copy failed, not how its clean-up went.
    const DWORD error = copied ? ERROR_SUCCESS : GetLastError();
    to.close();
    if (!copied) DeleteFileW(targetPath.c_str());
    if (!copied) SetLastError(error);
    return copied;
}
