#include "job_lock.h"

#include <windows.h>

#include "pending_events.h"

namespace {
// "Local\" scopes the name to the logon session: instances of other users
// have work folders of their own.
constexpr char kMutexName[] = "Local\\PlovexPackJob";

void* createMutex(const char* name) { return CreateMutexA(nullptr, FALSE, name); }

void* openMutex(unsigned long access, const char* name) { return OpenMutexA(access, FALSE, name); }

}  // namespace

JobLock::JobLock() : source_{createMutex, openMutex} {}

JobLock::~JobLock() {
    if (mutex_) CloseHandle(mutex_);
}

bool JobLock::acquire() {
    if (!mutex_) mutex_ = source_.create(kMutexName);
    // Creating asks for full access to a mutex that exists already, which
    // one made by an elevated instance refuses; waiting on it needs less.
    // Releasing it needs the modify right, which may be refused as well.
    if (!mutex_) mutex_ = source_.open(SYNCHRONIZE | MUTEX_MODIFY_STATE, kMutexName);
    if (!mutex_) mutex_ = source_.open(SYNCHRONIZE, kMutexName);
    // Unlocked, two instances would share the work folder.
    if (!mutex_) return false;
    HANDLE mutex = mutex_;
    for (;;) {
        // A queued quit is never dispatched, so it must not wake the wait.
        const DWORD wake = quitIsPending() ? 0 : QS_ALLINPUT;
        const DWORD result =
            MsgWaitForMultipleObjectsEx(1, &mutex, INFINITE, wake, MWMO_INPUTAVAILABLE);
        // An abandoned mutex is ours all the same: its last owner died.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) return true;
        // A failed wait would fail again at once.
        if (result != WAIT_OBJECT_0 + 1) return false;
        processPendingEvents();
    }
}

void JobLock::release() {
    if (mutex_) ReleaseMutex(mutex_);
}
