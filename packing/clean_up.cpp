#include "clean_up.h"

#include "dispatching_wait.h"
#include "work_folder.h"

namespace {

const int kPasses = 30;
// A process just ended, or a scanner that has a file open, lets go within
// moments; passes back to back would all fail within those moments.
const unsigned kPauseMilliseconds = 100;
const unsigned kPausesInAllMilliseconds = 2000;

}  // namespace

void cleanUpWorkFolder(FileOperations& fs, ProcessOperations& processes) {
    WorkFolder work(fs);
    const unsigned long long pausesEnd = processes.clockMilliseconds() + kPausesInAllMilliseconds;
    for (int pass = 1; pass <= kPasses; ++pass) {
        const bool endedATool = processes.killProcess(WorkFolder::kToolProcessName);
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
