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
    // Whether a wait for another instance's lock is to end without it: the
    // window was asked to close, say. Asked after each pause of the wait.
    using StopSource = std::function<bool()>;

    explicit JobLock(FolderSource temporaryFolder, StopSource stopWaiting = nullptr)
        : temporaryFolder_(std::move(temporaryFolder)), stopWaiting_(std::move(stopWaiting)) {}
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    ~JobLock();

    // Waits, dispatching this thread's messages, until the lock is ours. The
    // thread that holds it may acquire again; each acquire that succeeded
    // needs one release. False at once where the lock can never be had (no
    // temporary folder, or no file can be made there), and false once the
    // stop source says so while another instance holds it.
    bool acquire();
    void release();

private:
    FolderSource temporaryFolder_;
    StopSource stopWaiting_;
    void* file_ = nullptr;  // while held
    unsigned long owner_ = 0;
    int holds_ = 0;
};

// Whether an open of the lock file at `path` that failed with `openError`
// means that the lock is held, to be tried again, rather than that it can
// never be had there. Apart, so that tests can give it the refusal that
// Windows gives for a file being deleted or a read-only one, which Wine
// never gives.
bool lockFileIsHeld(const std::string& path, unsigned long openError);

// Takes the read-only attribute off a file left at `path`, which Windows
// would otherwise never let be opened for deletion, so never as the lock.
// False when there was no such file or the attribute stays.
bool clearReadOnlyLeftover(const std::string& path);
