#pragma once
#include "../process_operations.h"
#include "job_lock.h"

class Win32ProcessOperations : public ProcessOperations {
public:
    ProcessHandle startHidden(const std::string& file, const std::string& folder) override;
    bool waitForInputOrExit(ProcessHandle process, unsigned milliseconds) override;
    void closeProcess(ProcessHandle process) override;
    void processPendingEvents() override;
    bool killProcess(const std::string& name) override;
    bool toBatchText(const std::string& ansi, std::string& batch) override;
    void acquireJobLock() override;
    void releaseJobLock() override;

private:
    JobLock jobLock_;
};
