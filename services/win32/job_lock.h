#pragma once

// A lock shared by every instance of the program in this session, so that
// two instances never run packing jobs at the same time: they share the
// work folder and the tool's process name.
class JobLock {
public:
    JobLock() = default;
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    ~JobLock();

    // Waits, dispatching this thread's messages, until the lock is ours. The
    // owning thread may acquire again; each acquire needs one release.
    void acquire();
    void release();

private:
    void* mutex_ = nullptr;
};
