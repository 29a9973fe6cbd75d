#pragma once

// A lock shared by every instance of the program in this session, so that
// two instances never run packing jobs at the same time: they share the
// work folder and the tool's process name.
class JobLock {
public:
    // How the named mutex is had: made (or taken if it exists), or opened
    // with the access given. Each gives nullptr on failure.
    struct MutexSource {
        void* (*create)(const char* name);
        void* (*open)(unsigned long access, const char* name);
    };

    JobLock();
    explicit JobLock(MutexSource source) : source_(source) {}
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    ~JobLock();

    // Waits, dispatching this thread's messages, until the lock is ours. The
    // owning thread may acquire again; each acquire that succeeded needs one
    // release. False when the lock can be neither made nor opened.
    bool acquire();
    void release();

private:
    MutexSource source_;
    void* mutex_ = nullptr;
};
