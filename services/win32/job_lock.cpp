#include "job_lock.h"

#include <windows.h>

#include "pending_events.h"

namespace {
// "Local\" scopes the name to the logon session: instances of other users
// have work folders of their own.
constexpr char kMutexName[] = "Local\\PlovexPackJob";
}  // namespace

JobLock::~JobLock() {
    if (mutex_) CloseHandle(mutex_);
}

void JobLock::acquire() {
    if (!mutex_) mutex_ = CreateMutexA(nullptr, FALSE, kMutexName);
    // Without the mutex there is nothing to keep apart; go on unlocked
    // rather than stop the job.
    if (!mutex_) return;
    HANDLE mutex = mutex_;
    for (;;) {
        // A queued quit is never dispatched, so it must not wake the wait.
        const DWORD wake = quitIsPending() ? 0 : QS_ALLINPUT;
        const DWORD result =
            MsgWaitForMultipleObjectsEx(1, &mutex, INFINITE, wake, MWMO_INPUTAVAILABLE);
        // An abandoned mutex is ours all the same: its last owner died.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) return;
        // A failed wait would fail again at once: go on unlocked instead.
        if (result != WAIT_OBJECT_0 + 1) return;
        processPendingEvents();
    }
}

void JobLock::release() {
    if (mutex_) ReleaseMutex(mutex_);
}
