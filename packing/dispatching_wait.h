#pragma once
#include "../services/process_operations.h"

// Waits until `process` ends (when not nullptr) or `milliseconds` have
// passed, dispatching events meanwhile so that the window stays alive.
// Measured against a deadline: queued input does not cut the wait short.
// True when the process has ended.
bool waitDispatching(ProcessOperations& processes, ProcessOperations::ProcessHandle process,
                     unsigned milliseconds);
