#pragma once
#include <cstddef>
#include <functional>
#include <string>

// The process and message-queue operations the packing job needs.
class ProcessOperations {
public:
    using ProcessHandle = void*;

    virtual ~ProcessOperations() = default;
    // Runs the batch script at `script` (a full path) with the command
    // interpreter itself, hidden, with `folder` as its current folder.
    // Returns the interpreter's process, or nullptr.
    virtual ProcessHandle startHidden(const std::string& script, const std::string& folder) = 0;
    // Blocks until input arrives for this thread, `process` ends (when not
    // nullptr) or `milliseconds` pass. True when `process` has ended.
    virtual bool waitForInputOrExit(ProcessHandle process, unsigned milliseconds) = 0;
    // Milliseconds on a clock that only moves forward, for deadlines.
    virtual unsigned long long clockMilliseconds() = 0;
    virtual void closeProcess(ProcessHandle process) = 0;
    // Dispatches what is queued; leaves a quit message queued.
    virtual void processPendingEvents() = 0;
    // Runs step(0) to step(count - 1), maybe several at once on other
    // threads and in any order, and returns when all have run; this thread
    // calls `meanwhile` every few milliseconds until then. The steps may
    // only make file operations and change what no other step touches. An
    // exception that leaves a step stops the rest and reaches the caller.
    virtual void runConcurrently(std::size_t count, const std::function<void(std::size_t)>& step,
                                 const std::function<void()>& meanwhile) = 0;
    // Ends at most one process of this session whose program is the file at
    // `toolPath` (reached by whatever path), with a status that says it
    // failed. True when one was ended.
    virtual bool endToolProcess(const std::string& toolPath) = 0;
    // Keeps the jobs of several running instances apart. acquire() waits,
    // dispatching events, until no other instance holds the lock; the
    // owning thread may acquire it again (a nested job). False when the
    // lock cannot be had at all, or the wait was called off (the window is
    // closing): the job must not run then.
    virtual bool acquireJobLock() = 0;
    virtual void releaseJobLock() = 0;
};
