// The lock that keeps apart the packing jobs of several instances, against
// real files, threads and processes. Another instance is a JobLock of its
// own, on a thread of its own or in a helper process.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_support.h"
#include "win32/job_lock.h"
#include "win32/win32_process_operations.h"

namespace {

const char kLockFileName[] = "tar_tools.lock";

JobLock::FolderSource folderSource(const std::string& folder) {
    return [folder] { return folder; };
}

// Another instance on a thread of its own, so that a hang fails the test
// instead of hanging it. It acquires, and holds until letGo().
class OtherInstance {
public:
    explicit OtherInstance(const std::string& folder) : folder_(folder) {
        answered_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        letGo_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
    }
    ~OtherInstance() {
        letGo();
        endedWithin(10000);
        CloseHandle(thread_);
        CloseHandle(answered_);
        CloseHandle(letGo_);
    }
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;

    // Whether acquire() returned within the time, whatever it returned.
    bool answeredWithin(DWORD milliseconds) { return WaitForSingleObject(answered_, milliseconds) == WAIT_OBJECT_0; }
    bool acquiredWithin(DWORD milliseconds) { return answeredWithin(milliseconds) && acquired_; }
    // Releases, if it acquired, and ends.
    void letGo() { SetEvent(letGo_); }
    bool endedWithin(DWORD milliseconds) { return WaitForSingleObject(thread_, milliseconds) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI run(void* self) {
        auto* other = static_cast<OtherInstance*>(self);
        JobLock lock(folderSource(other->folder_));
        other->acquired_ = lock.acquire();
        SetEvent(other->answered_);
        WaitForSingleObject(other->letGo_, INFINITE);
        if (other->acquired_) lock.release();
        return 0;
    }

    std::string folder_;
    std::atomic<bool> acquired_{false};
    HANDLE answered_, letGo_, thread_;
};

// Another instance in a process of its own, holding the lock in `scratch`
// until told to let go (helpers/lock_holder.cpp).
std::string lockHolderCommand(const ScratchFolder& scratch) {
    const std::string folder = scratch.path().substr(0, scratch.path().size() - 1);
    return "\"" + helperPath("plovex_lock_holder.exe") + "\" \"" + folder + "\"";
}

TEST(JobLock, KeepsAnotherInstanceOutUntilItsHolderReleasesIt) {
    ScratchFolder scratch;
    ChildProcess holder(lockHolderCommand(scratch));
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(waitForFile(scratch / "held", 10000));

    OtherInstance other(scratch.path());
    EXPECT_FALSE(other.answeredWithin(500));
    writeTextFile(scratch / "release", "");
    ASSERT_TRUE(waitForFile(scratch / "released", 10000));
    EXPECT_TRUE(other.acquiredWithin(10000));
    // The release let it in, not the end of the holder.
    EXPECT_FALSE(holder.hasEndedWithin(0));
}

TEST(JobLock, KeepsOthersOutUntilEveryNestedAcquireIsReleased) {
    ScratchFolder scratch;
    JobLock lock(folderSource(scratch.path()));
    ASSERT_TRUE(lock.acquire());
    ASSERT_TRUE(lock.acquire());  // a nested job on the same thread

    OtherInstance other(scratch.path());
    EXPECT_FALSE(other.answeredWithin(500));
    lock.release();
    EXPECT_FALSE(other.answeredWithin(500));
    lock.release();
    EXPECT_TRUE(other.acquiredWithin(10000));
}

TEST(JobLock, IsAcquiredOnceItsHolderIsKilled) {
    ScratchFolder scratch;
    ChildProcess holder(lockHolderCommand(scratch));
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(waitForFile(scratch / "held", 10000));

    OtherInstance other(scratch.path());
    EXPECT_FALSE(other.answeredWithin(500));
    // Ended as the task manager ends a process: none of its code runs.
    ASSERT_TRUE(TerminateProcess(holder.handle(), 1));
    EXPECT_TRUE(other.acquiredWithin(10000));
}

TEST(JobLock, KeepsOutOnlyTheInstancesThatShareItsTemporaryFolder) {
    ScratchFolder mine;
    ScratchFolder another;
    JobLock lock(folderSource(mine.path()));
    ASSERT_TRUE(lock.acquire());

    OtherInstance elsewhere(another.path());
    OtherInstance sharing(mine.path());
    EXPECT_TRUE(elsewhere.acquiredWithin(10000));
    EXPECT_FALSE(sharing.answeredWithin(500));
    lock.release();
    EXPECT_TRUE(sharing.acquiredWithin(10000));
}

// Which refusals of the lock file's open mean "held, try again". Windows
// refuses a file whose deletion is pending with ERROR_ACCESS_DENIED while
// the folder still lists it, and a read-only file as well, which it never
// deletes; Wine opens both as if nothing were, so the refusal is given
// here, with a file, a read-only file or a folder in place or none.
TEST(lockFileIsHeld, WaitsForAHolderOrADeletionAndForNothingElse) {
    ScratchFolder scratch;
    makeFolder(scratch / "file");
    writeTextFile(scratch / "file\\" + kLockFileName, "");
    makeFolder(scratch / "readonly");
    writeTextFile(scratch / "readonly\\" + kLockFileName, "");
    setReadOnly(scratch / "readonly\\" + kLockFileName);
    makeFolder(scratch / "folder");
    makeFolder(scratch / "folder\\" + kLockFileName);
    makeFolder(scratch / "none");
    const struct {
        const char* what;
        const char* in;
        DWORD error;
        bool held;
    } rows[] = {
        {"held by another instance", "file", ERROR_SHARING_VIOLATION, true},
        {"being deleted", "file", ERROR_ACCESS_DENIED, true},
        {"a read-only leftover", "readonly", ERROR_ACCESS_DENIED, false},
        {"no right to make files in the folder", "none", ERROR_ACCESS_DENIED, false},
        {"a folder in the lock file's place", "folder", ERROR_ACCESS_DENIED, false},
        {"no such folder", "missing", ERROR_PATH_NOT_FOUND, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(lockFileIsHeld(scratch / row.in + "\\" + kLockFileName, row.error), row.held);
    }
}

// What acquire does with a leftover that lockFileIsHeld calls no lock: a
// read-only file loses the attribute; anything else is no such leftover.
TEST(clearReadOnlyLeftover, MakesAReadOnlyFileWritable) {
    ScratchFolder scratch;
    writeTextFile(scratch / "read-only", "");
    setReadOnly(scratch / "read-only");
    writeTextFile(scratch / "writable", "");
    makeFolder(scratch / "folder");
    const struct {
        const char* name;
        bool cleared;
    } rows[] = {{"read-only", true}, {"writable", false}, {"folder", false}, {"missing", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(clearReadOnlyLeftover(scratch / row.name), row.cleared);
        EXPECT_FALSE(isReadOnly(scratch / row.name));
    }
}

TEST(JobLock, IsRefusedAtOnceWhereItCanNeverBeHad) {
    ScratchFolder scratch;
    makeFolder(scratch / "folder");
    makeFolder(scratch / "folder\\" + kLockFileName);
    const struct {
        const char* what;
        std::string folder;
    } rows[] = {
        {"no temporary folder", ""},
        {"a temporary folder that does not exist", scratch / "missing\\"},
        {"a folder in the lock file's place", scratch / "folder\\"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OtherInstance attempt(row.folder);
        ASSERT_TRUE(attempt.answeredWithin(5000));
        EXPECT_FALSE(attempt.acquiredWithin(0));
    }
    // Where nothing is in the way, the same attempt gets the lock.
    OtherInstance attempt(scratch.path());
    EXPECT_TRUE(attempt.acquiredWithin(5000));
}

TEST(JobLock, EndsItsWaitWithoutTheLockOnceTheStopSourceSaysSo) {
    ScratchFolder scratch;
    OtherInstance other(scratch.path());
    ASSERT_TRUE(other.acquiredWithin(10000));
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        Sleep(300);
        stop = true;
    });
    // Should the wait not end, the holder lets go: the test fails, not hangs.
    HANDLE answered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread watchdog([&other, answered] {
        if (WaitForSingleObject(answered, 5000) == WAIT_TIMEOUT) other.letGo();
    });
    JobLock lock(folderSource(scratch.path()), [&stop] { return stop.load(); });
    EXPECT_FALSE(lock.acquire());
    SetEvent(answered);
    stopper.join();
    watchdog.join();
    CloseHandle(answered);
}

// Releases the lock it holds once the test thread has dispatched a message.
struct DispatchWitness {
    std::string folder;
    HWND window;
    HANDLE held;
    HANDLE dispatched;
};

LRESULT CALLBACK witnessProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        SetEvent(reinterpret_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_USERDATA)));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI holdUntilDispatched(void* context) {
    auto* witness = static_cast<DispatchWitness*>(context);
    JobLock lock(folderSource(witness->folder));
    lock.acquire();
    SetEvent(witness->held);
    PostMessageA(witness->window, WM_APP, 0, 0);
    // Without dispatching, the waiter never sees the message; let go
    // anyway after a while so the test fails instead of hanging.
    WaitForSingleObject(witness->dispatched, 10000);
    lock.release();
    return 0;
}

TEST(JobLock, DispatchesMessagesWhileWaiting) {
    ScratchFolder scratch;
    MessageOnlyWindow witnessWindow("PlovexDispatchWitness", witnessProcedure);
    DispatchWitness witness;
    witness.folder = scratch.path();
    witness.window = witnessWindow.handle();
    ASSERT_NE(witness.window, nullptr);
    witness.held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    witness.dispatched = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetWindowLongPtrA(witness.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(witness.dispatched));

    HANDLE holder = CreateThread(nullptr, 0, holdUntilDispatched, &witness, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(witness.held, 10000), WAIT_OBJECT_0);
    JobLock lock(folderSource(scratch.path()));
    EXPECT_TRUE(lock.acquire());
    const bool dispatched = WaitForSingleObject(witness.dispatched, 0) == WAIT_OBJECT_0;
    lock.release();

    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);
    CloseHandle(witness.held);
    CloseHandle(witness.dispatched);
    EXPECT_TRUE(dispatched);
}

TEST(JobLock, DoesNotSpinWhileAQuitIsQueued) {
    ScratchFolder scratch;
    OtherInstance other(scratch.path());
    ASSERT_TRUE(other.acquiredWithin(10000));
    std::thread releaser([&other] {
        Sleep(1000);
        other.letGo();
    });
    PostQuitMessage(0);
    JobLock lock(folderSource(scratch.path()));
    const double cpuBefore = threadCpuMilliseconds();
    EXPECT_TRUE(lock.acquire());
    const double cpuUsed = threadCpuMilliseconds() - cpuBefore;
    lock.release();
    releaser.join();
    // A wait that kept waking would burn a good part of that second.
    EXPECT_LT(cpuUsed, 100.0);
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// The program's own lock: in the user's temporary folder, beside the work
// folder, and gone once released.
TEST(Win32ProcessOperations, JobLockIsAFileBesideTheWorkFolderUntilReleased) {
    char buffer[MAX_PATH];
    const std::string temporary(buffer, GetTempPathA(MAX_PATH, buffer));
    ASSERT_FALSE(exists(temporary + kLockFileName)) << "another job runs";

    Win32ProcessOperations processes;
    ASSERT_TRUE(processes.acquireJobLock());
    EXPECT_TRUE(exists(temporary + kLockFileName));
    OtherInstance other(temporary);
    EXPECT_FALSE(other.answeredWithin(500));
    processes.releaseJobLock();
    EXPECT_TRUE(other.acquiredWithin(10000));
    other.letGo();
    ASSERT_TRUE(other.endedWithin(10000));
    EXPECT_FALSE(exists(temporary + kLockFileName));
}

}  // namespace
