#pragma once
#include "../process_operations.h"
#include "job_lock.h"

class Win32ProcessOperations : public ProcessOperations {
public:
    // The job lock lies in the user's temporary folder, beside the work
    // folder. A wait for another instance's lock ends, the lock not had,
    // once `stopWaitingForLock` says so.
    explicit Win32ProcessOperations(JobLock::StopSource stopWaitingForLock = nullptr);

    ProcessHandle startHidden(const std::string& script, const std::string& folder) override;
    bool waitForInputOrExit(ProcessHandle process, unsigned milliseconds) override;
    unsigned long long clockMilliseconds() override;
    void closeProcess(ProcessHandle process) override;
    void processPendingEvents() override;
    void runConcurrently(std::size_t count, const std::function<void(std::size_t)>& step,
                         const std::function<void()>& meanwhile) override;
    bool endToolProcess(const std::string& toolPath) override;
    bool acquireJobLock() override;
    void releaseJobLock() override;

private:
    JobLock jobLock_;
};
