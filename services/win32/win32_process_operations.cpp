#include "win32_process_operations.h"

#include <windows.h>

#include "batch_start.h"
#include "concurrent_steps.h"
#include "pending_events.h"
#include "process_kill.h"
#include "win32_file_operations.h"

namespace {

// Where the work folder is made: the lock must cover exactly the instances
// that share it.
std::string userTemporaryFolder() { return Win32FileOperations().tempFolderPath(); }

}  // namespace

Win32ProcessOperations::Win32ProcessOperations(JobLock::StopSource stopWaitingForLock)
    : jobLock_(userTemporaryFolder, std::move(stopWaitingForLock)) {}

ProcessOperations::ProcessHandle Win32ProcessOperations::startHidden(const std::string& script,
                                                                     const std::string& folder) {
    return startBatchHidden(script, folder);
}

bool Win32ProcessOperations::waitForInputOrExit(ProcessHandle process, unsigned milliseconds) {
    HANDLE handle = process;
    const DWORD handleCount = handle ? 1 : 0;
    if (quitIsPending()) {
        // processPendingEvents leaves a quit queued, and it would wake every
        // wait on input at once: wait for the process or the time alone.
        if (handle) WaitForSingleObject(handle, milliseconds);
        else Sleep(milliseconds);
    } else {
        // MWMO_INPUTAVAILABLE: input already seen but still queued wakes us too.
        MsgWaitForMultipleObjectsEx(handleCount, handle ? &handle : nullptr, milliseconds,
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

unsigned long long Win32ProcessOperations::clockMilliseconds() { return GetTickCount64(); }

void Win32ProcessOperations::closeProcess(ProcessHandle process) {
    if (process) CloseHandle(process);
}

void Win32ProcessOperations::processPendingEvents() { ::processPendingEvents(); }

void Win32ProcessOperations::runConcurrently(std::size_t count, const std::function<void(std::size_t)>& step,
                                             const std::function<void()>& meanwhile) {
    runStepsConcurrently(count, step, meanwhile);
}

bool Win32ProcessOperations::endToolProcess(const std::string& toolPath) {
    // The job script reads any status of 1 or more as the tool's failure
    // ("1" in the marker), as it reads the tool's own failure: an archive
    // cut short by the end never passes for a complete one.
    const unsigned kEndedToolStatus = 1;
    return EndProcessRunning(toolPath, kEndedToolStatus) == 1;
}

bool Win32ProcessOperations::acquireJobLock() { return jobLock_.acquire(); }

void Win32ProcessOperations::releaseJobLock() { jobLock_.release(); }
