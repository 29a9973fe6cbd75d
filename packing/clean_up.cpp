#include "clean_up.h"

#include <string>
#include <vector>

#include "dispatching_wait.h"
#include "event_pacer.h"
#include "waiting_record.h"
#include "work_folder.h"

namespace {

const int kPasses = 30;
// A process just ended, or a scanner that has a file open, lets go within
// moments; passes back to back would all fail within those moments.
const unsigned kPauseMilliseconds = 100;
const unsigned kPausesInAllMilliseconds = 2000;

// The numbered staging folders, several at once, events dispatched
// meanwhile: deleting many thousand names takes a while, and under Wine the
// server answers several threads' calls sooner than one thread's.
void clearStagingFolders(FileOperations& fs, ProcessOperations& processes, EventPacer& pacer) {
    WorkFolder work(fs);
    // A link in the place of either folder (made by something else) leads
    // to folders that are not ours: the whole deletion removes the link
    // alone.
    if (fs.isLinkAt(work.path()) || fs.isLinkAt(work.stagingPath())) return;
    std::vector<FolderItem> items;
    if (!fs.listFolder(work.stagingPath(), items, [&pacer] {
        pacer.step();
        return true;
    })) return;
    std::vector<std::string> folders;
    for (const FolderItem& item : items)
        // A link left there is the whole deletion's to remove, never to enter.
        if (item.isFolder && !item.isLink) folders.push_back(work.stagingPath() + item.name);
    processes.runConcurrently(
        folders.size(), [&](std::size_t i) { fs.deleteDirectoryTree(folders[i]); }, [&pacer] { pacer.step(); });
}

}  // namespace

void cleanUpWorkFolder(FileOperations& fs, ProcessOperations& processes) {
    WorkFolder work(fs);
    EventPacer pacer(processes, false);
    const unsigned long long pausesEnd = processes.clockMilliseconds() + kPausesInAllMilliseconds;
    for (int pass = 1; pass <= kPasses; ++pass) {
        const bool endedATool = processes.endToolProcess(work.file(WorkFolder::kToolProcessName));
        clearStagingFolders(fs, processes, pacer);
        const bool removed = fs.deleteDirectoryTree(work.path());
        if (!endedATool && (removed || !fs.fileExists(work.path()))) return;
        if (pass == kPasses) return;
        const unsigned long long now = processes.clockMilliseconds();
        if (now < pausesEnd) {
            const unsigned long long left = pausesEnd - now;
            waitDispatching(processes, nullptr,
                            static_cast<unsigned>(left < kPauseMilliseconds ? left : kPauseMilliseconds));
        }
    }
}

void cleanUpEndedJob(FileOperations& fs, ProcessOperations& processes) {
    removeRecordedWaitingFile(fs);
    cleanUpWorkFolder(fs, processes);
}
