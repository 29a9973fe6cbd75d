#pragma once
#include <functional>
#include <string>

// Keeps apart the packing jobs of the instances that share a work folder,
// elevated or not: the lock is a file beside the work folder, held open
// without sharing while a job runs. The system deletes it once it is
// closed, by release() or by the end of the process that held it, however
// that ended. Instances with another temporary folder (another user's, say)
// have a work folder of their own and are not kept out.
class JobLock {
public:
    // Gives the temporary folder the work folder is made in, ending in a
    // backslash ("" when there is none). Asked at each acquire, as the work
    // folder's path is.
    using FolderSource = std::function<std::string()>;

    explicit JobLock(FolderSource temporaryFolder) : temporaryFolder_(std::move(temporaryFolder)) {}
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    ~JobLock();

    // Waits, dispatching this thread's messages, until the lock is ours. The
    // thread that holds it may acquire again; each acquire that succeeded
    // needs one release. False at once where the lock can never be had (no
    // temporary folder, or no file can be made there).
    bool acquire();
    void release();

private:
    FolderSource temporaryFolder_;
    void* file_ = nullptr;  // while held
    unsigned long owner_ = 0;
    int holds_ = 0;
};

// Whether an open of the lock file at `path` that failed with `openError`
// means that the lock is held, to be tried again, rather than that it can
// never be had there. Apart, so that tests can give it the refusal that
// Windows gives for a file being deleted, which Wine never gives.
bool lockFileIsHeld(const std::string& path, unsigned long openError);
