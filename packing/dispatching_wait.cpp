#include "dispatching_wait.h"

bool waitDispatching(ProcessOperations& processes, ProcessOperations::ProcessHandle process,
                     unsigned milliseconds) {
    const unsigned long long deadline = processes.clockMilliseconds() + milliseconds;
    for (;;) {
        const unsigned long long now = processes.clockMilliseconds();
        if (now >= deadline) return false;
        // An ended process ends the wait before anything is dispatched.
        if (processes.waitForInputOrExit(process, static_cast<unsigned>(deadline - now))) return true;
        processes.processPendingEvents();
    }
}
