#include "piece_copy.h"

#include <windows.h>

#include <atomic>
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
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    void close() {
        if (valid()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// How often the caller is told while a piece takes long.
const DWORD kTellMilliseconds = 20;

// One copy, shared by the thread that reads and writes and the caller's,
// which tells the progress.
struct Copy {
    HANDLE from;
    HANDLE to;
    FILETIME lastWrite;
    bool flush;
    PieceRead read;
    HANDLE pieceDone;  // set after each piece; null where the caller's thread copies
    const CopyProgress* progress;  // told between pieces where the caller's thread copies
    std::vector<char> piece;
    std::atomic<unsigned long long> copied{0};
    std::atomic<bool> stopped{false};
    bool succeeded = false;
};

bool copyBytes(Copy& copy) {
    for (;;) {
        if (copy.stopped.load()) return false;
        DWORD read = 0;
        if (!copy.read(copy.from, copy.piece.data(), static_cast<DWORD>(copy.piece.size()), &read)) return false;
        if (read == 0) return true;
        DWORD written = 0;
        if (!WriteFile(copy.to, copy.piece.data(), read, &written, nullptr) || written != read) return false;
        copy.copied += read;
        if (copy.pieceDone)
            SetEvent(copy.pieceDone);
        else if (*copy.progress && !(*copy.progress)(copy.copied.load()))
            return false;
    }
}

DWORD WINAPI copyOnItsOwn(void* parameter) {
    Copy& copy = *static_cast<Copy*>(parameter);
    // The archive stores the last-write time of what it reads. A copy that
    // must be on its disk is flushed through its own handle: no other
    // program can be holding that one.
    copy.succeeded = copyBytes(copy) && SetFileTime(copy.to, nullptr, nullptr, &copy.lastWrite) &&
                     (!copy.flush || FlushFileBuffers(copy.to));
    return 0;
}

// Until the copying thread ends: the caller is told after each piece and
// every few milliseconds while a piece takes long (a file kept only in the
// cloud is fetched inside one read), so that its window keeps answering.
// A false stops the copy before its next piece; an exception thrown by the
// progress waits for the thread before it goes on.
void tellUntilCopied(Copy& copy, HANDLE thread, const CopyProgress& progress) {
    const HANDLE waited[] = {thread, copy.pieceDone};
    unsigned long long told = 0;
    try {
        for (;;) {
            const DWORD woken = WaitForMultipleObjects(2, waited, FALSE, kTellMilliseconds);
            const bool ended = woken == WAIT_OBJECT_0 || woken == WAIT_FAILED;
            const unsigned long long copied = copy.copied.load();
            if (ended && copied == told) break;
            if (!copy.stopped.load() && progress && !progress(copied)) copy.stopped.store(true);
            told = copied;
            if (ended) break;
        }
    } catch (...) {
        copy.stopped.store(true);
        WaitForSingleObject(thread, INFINITE);
        throw;
    }
    // The thread uses this frame: it may not outlive it.
    WaitForSingleObject(thread, INFINITE);
}

BOOL readPiece(HANDLE file, void* bytes, DWORD size, DWORD* read) { return ReadFile(file, bytes, size, read, nullptr); }

}  // namespace

bool copyFileInPieces(const std::wstring& source, const std::wstring& target, CopyLifetime lifetime,
                      const CopyProgress& progress, PieceRead read) {
    // Others may go on reading, writing or deleting the source, as they may
    // while CopyFile reads it.
    Handle from(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!from.valid()) return false;
    Copy copy;
    copy.from = from.get();
    copy.read = read;
    if (!GetFileTime(from.get(), nullptr, nullptr, &copy.lastWrite)) return false;
    copy.piece.resize(kCopyPieceBytes);
    // A temporary file Windows keeps in memory rather than writing it to the
    // disk, where the archive is being written meanwhile.
    const DWORD attributes = lifetime == CopyLifetime::Temporary ? FILE_ATTRIBUTE_TEMPORARY : FILE_ATTRIBUTE_NORMAL;
    Handle to(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
    if (!to.valid()) return false;
    copy.to = to.get();
    copy.flush = lifetime == CopyLifetime::Flushed;
    copy.progress = &progress;
    // Read and written on a thread of its own, which a slow read (a network,
    // a disk waking up, a placeholder being fetched) holds instead of the
    // caller's window.
    Handle pieceDone(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle thread(pieceDone.valid() ? CreateThread(nullptr, 0, copyOnItsOwn, &copy, CREATE_SUSPENDED, nullptr)
                                    : nullptr);
    try {
        if (thread.valid()) {
            copy.pieceDone = pieceDone.get();
            ResumeThread(thread.get());
            tellUntilCopied(copy, thread.get(), progress);
        } else {
            // No thread to be had: copied here, the caller told between pieces.
            copy.pieceDone = nullptr;
            copyOnItsOwn(&copy);
        }
    } catch (...) {
        to.close();
        DeleteFileW(target.c_str());
        throw;
    }
    to.close();
    const bool copied = copy.succeeded && !copy.stopped.load();
    if (!copied) DeleteFileW(target.c_str());
    return copied;
}

bool Win32FileOperations::copyInPieces(const std::string& source, const std::string& target,
                                       CopyLifetime lifetime, const CopyProgress& progress) {
    return copyFileInPieces(widePath(source), widePath(target), lifetime, progress, readPiece);
}
