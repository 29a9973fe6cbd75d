#include "job_lock.h"

#include <windows.h>

#include "pending_events.h"
#include "wide_path.h"

namespace {

// Beside tar_tools\, not in it: the clean-up deletes that folder.
constexpr char kLockFileName[] = "tar_tools.lock";
// How often a held lock is tried again. There is nothing to wait on: the
// file of another instance can only be tried.
constexpr DWORD kRetryMilliseconds = 50;

// Waits `milliseconds`, dispatching what arrives meanwhile. Input does not
// end the pause: the file is tried at a steady pace, not at every message.
void pauseDispatching(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        const DWORD left = static_cast<DWORD>(end - now);
        // A queued quit is never dispatched, so it must not wake the wait.
        if (quitIsPending()) {
            Sleep(left);
            return;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        processPendingEvents();
    }
}

}  // namespace

bool lockFileIsHeld(const std::string& path, unsigned long openError) {
    if (openError == ERROR_SHARING_VIOLATION) return true;
    // No such folder, say.
    if (openError != ERROR_ACCESS_DENIED) return false;
    // A lock file its holder has closed goes only once every handle on it
    // is closed, and one that reads no more than its attributes (a
    // scanner's, say) gets past the sharing rules. Until then it refuses
    // every open, and the folder still lists it. Where no such file is
    // listed, files may not be made in this folder.
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW(widePath(path).c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return false;
    FindClose(listing);
    // A folder of that name is no lock and never goes. Nor is a read-only
    // file: Windows refuses to delete one, so no instance can have opened it
    // as the lock, and no holder's close takes it away.
    return !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

bool clearReadOnlyLeftover(const std::string& path) {
    const std::wstring wide = widePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != FILE_ATTRIBUTE_READONLY) return false;
    return SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

JobLock::~JobLock() {
    if (file_) CloseHandle(file_);
}

bool JobLock::acquire() {
    if (holds_ > 0 && owner_ == GetCurrentThreadId()) {
        ++holds_;
        return true;
    }
    const std::string folder = temporaryFolder_();
    // A bare name would put the lock in the current folder.
    if (folder.empty()) return false;
    const std::string path = folder + kLockFileName;
    bool leftoverCleared = false;
    for (;;) {
        // Without sharing, every other open of the file fails while it is
        // held. The system closes the handle when the process ends, however
        // it ends, and the file goes with it.
        HANDLE file = CreateFileW(widePath(path).c_str(), DELETE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            file_ = file;
            owner_ = GetCurrentThreadId();
            holds_ = 1;
            return true;
        }
        if (lockFileIsHeld(path, GetLastError())) {
            pauseDispatching(kRetryMilliseconds);
            if (stopWaiting_ && stopWaiting_()) return false;
            continue;
        }
        // A read-only leftover (restored from a backup, say) is nobody's
        // lock: without the attribute it serves as one. Once only: what
        // still refuses then is in the way for good.
        if (leftoverCleared || !clearReadOnlyLeftover(path)) return false;
        leftoverCleared = true;
    }
}

void JobLock::release() {
    if (holds_ == 0 || --holds_ > 0) return;
    CloseHandle(file_);
    file_ = nullptr;
    owner_ = 0;
}
