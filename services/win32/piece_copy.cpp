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

// How often the caller is told while the copy goes on.
const DWORD kTellMilliseconds = 20;

// One copy, shared by the thread that reads and writes and the caller's,
// which tells the progress.
struct Copy {
    HANDLE from;
    HANDLE to;
    FILETIME lastWrite;
    bool flush;
    PieceRead read;
    const CopyProgress* progress;  // told between pieces where the caller's thread copies
    bool onCallersThread;          // the copy thread is missing or busy
    std::vector<char> piece;
    std::atomic<unsigned long long> copied{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> finished{false};  // the copy thread is done with it
    bool succeeded = false;
    DWORD error = ERROR_SUCCESS;  // why it failed, on the thread that made it
};

// A write that takes only part of the piece (Wine's, on a disk that fills
// up) leaves no error behind: the rest is written again, so that the call
// that fails says why, a full disk rather than nothing.
bool writeAll(HANDLE file, const char* bytes, DWORD size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, bytes, size, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

bool copyBytes(Copy& copy) {
    for (;;) {
        if (copy.stopped.load()) {
            SetLastError(ERROR_OPERATION_ABORTED);
            return false;
        }
        DWORD read = 0;
        if (!copy.read(copy.from, copy.piece.data(), static_cast<DWORD>(copy.piece.size()), &read)) return false;
        if (read == 0) return true;
        if (!writeAll(copy.to, copy.piece.data(), read)) return false;
        copy.copied += read;
        if (copy.onCallersThread && *copy.progress && !(*copy.progress)(copy.copied.load())) {
            SetLastError(ERROR_OPERATION_ABORTED);
            return false;
        }
    }
}

void makeCopy(Copy& copy) {
    // The archive stores the last-write time of what it reads. A copy that
    // must be on its disk is flushed through its own handle: no other
    // program can be holding that one.
    copy.succeeded = copyBytes(copy) && SetFileTime(copy.to, nullptr, nullptr, &copy.lastWrite) &&
                     (!copy.flush || FlushFileBuffers(copy.to));
    if (!copy.succeeded) copy.error = GetLastError();
}

// The thread that makes the copies, one after another, started at the first
// and kept for the life of the process: a thread started for each file
// would cost more than a small file's copy (under Wine every start is a
// call into each loaded DLL). The caller's thread only tells the progress,
// every few milliseconds, not after each piece, which under Wine would be
// two calls to another process a piece. A read that takes long (a network,
// a disk waking up, a file kept only in the cloud fetched inside one read)
// holds this thread, not the caller's window.
class CopyThread {
public:
    CopyThread() {
        InitializeCriticalSection(&busy_);
        start_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (start_ && done_) thread_ = CreateThread(nullptr, 0, &CopyThread::loop, this, 0, nullptr);
    }

    // False where it could not be started, or while it copies for another
    // thread of the process: the caller then copies on its own.
    bool take() { return thread_ && TryEnterCriticalSection(&busy_); }

    // Once taken: the copy made there, the caller told until it is done.
    // A false stops it before its next piece, and the caller is still told
    // until the piece under way is done; an exception thrown by the
    // progress waits for the copy before it goes on.
    void run(Copy& copy, const CopyProgress& progress) {
        copy_ = &copy;
        SetEvent(start_);
        unsigned long long told = 0;
        try {
            for (;;) {
                const DWORD woken = WaitForSingleObject(done_, kTellMilliseconds);
                const bool ended = woken != WAIT_TIMEOUT;
                const unsigned long long copied = copy.copied.load();
                if (ended && copied == told) break;
                if (progress && !progress(copied)) copy.stopped.store(true);
                told = copied;
                if (ended) break;
            }
        } catch (...) {
            copy.stopped.store(true);
            WaitForSingleObject(done_, INFINITE);
            LeaveCriticalSection(&busy_);
            throw;
        }
        LeaveCriticalSection(&busy_);
    }

private:
    static DWORD WINAPI loop(void* parameter) {
        CopyThread& self = *static_cast<CopyThread*>(parameter);
        for (;;) {
            WaitForSingleObject(self.start_, INFINITE);
            makeCopy(*self.copy_);
            self.copy_->finished.store(true);
            SetEvent(self.done_);
        }
    }

    CRITICAL_SECTION busy_;
    HANDLE start_ = nullptr;
    HANDLE done_ = nullptr;
    HANDLE thread_ = nullptr;
    Copy* copy_ = nullptr;
};

CopyThread& copyThread() {
    static CopyThread thread;
    return thread;
}

BOOL readPiece(HANDLE file, void* bytes, DWORD size, DWORD* read) { return ReadFile(file, bytes, size, read, nullptr); }

// The copy this thread has under way, for abandonCopyInPieces.
struct Running {
    Copy* copy;
    Handle* from;
    Handle* to;
    const std::wstring* target;
};
thread_local Running* running = nullptr;

class RunningCopy {
public:
    explicit RunningCopy(Running& now) : earlier_(running) { running = &now; }
    ~RunningCopy() { running = earlier_; }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

private:
    Running* earlier_;
};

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
    // No copy thread is at work yet: an abandon meanwhile waits for none.
    copy.onCallersThread = true;
    Running now{&copy, &from, &to, &target};
    RunningCopy registered(now);
    // Told once the target exists, before anything is written to it: the
    // caller may note the new file at once.
    if (progress && !progress(0)) {
        to.close();
        DeleteFileW(target.c_str());
        SetLastError(ERROR_OPERATION_ABORTED);
        return false;
    }
    CopyThread& thread = copyThread();
    copy.onCallersThread = !thread.take();
    try {
        if (copy.onCallersThread)
            makeCopy(copy);
        else
            thread.run(copy, progress);
    } catch (...) {
        to.close();
        DeleteFileW(target.c_str());
        throw;
    }
    to.close();
    const bool copied = copy.succeeded && !copy.stopped.load();
    if (!copied) {
        DeleteFileW(target.c_str());
        // The caller reads why the copy failed, not how its clean-up went,
        // and on its own thread.
        SetLastError(copy.succeeded ? ERROR_OPERATION_ABORTED : copy.error);
    }
    return copied;
}

void abandonCopyInPieces() {
    if (!running) return;
    Copy& copy = *running->copy;
    copy.stopped.store(true);
    // The piece under way is the copy thread's to finish: a few milliseconds.
    if (!copy.onCallersThread)
        while (!copy.finished.load()) Sleep(1);
    running->to->close();
    running->from->close();
    DeleteFileW(running->target->c_str());
    running = nullptr;
}

bool Win32FileOperations::copyInPieces(const std::string& source, const std::string& target,
                                       CopyLifetime lifetime, const CopyProgress& progress) {
    return copyFileInPieces(widePath(source), widePath(target), lifetime, progress, readPiece);
}

void Win32FileOperations::abandonCopy() { abandonCopyInPieces(); }
