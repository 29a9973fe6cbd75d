#include "pack_job.h"

#include <vector>

#include "../filelist/member_name.h"
#include "clean_up.h"
#include "destination_path.h"
#include "dispatching_wait.h"
#include "job_script.h"
#include "work_folder.h"

namespace {

// "保存文件(*.tar)|*.tar" in code page 936.
const char kTarFilter[] = "\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE(*.tar)|*.tar";

// How long a wait blocks before the files are tested again.
const unsigned kPollMilliseconds = 50;
// After the marker the interpreter still has to exit; until it has, its
// current folder (the work folder) cannot be removed.
const unsigned kScriptEndMilliseconds = 5000;
// A destination that a virus scanner or a preview holds for a moment is
// tried again for about this long.
const unsigned kReplaceMilliseconds = 1000;
const unsigned kReplacePauseMilliseconds = 100;

template <typename Step>
void ignoringFailure(Step step) {
    try {
        step();
    } catch (...) {
    }
}

// The stretch of a job from the disabled buttons to the enabled ones.
// However it ends (an exception included), the lock is let go, the work
// folder cleaned up if the lock was held, and the buttons given back.
class RunningJob {
public:
    RunningJob(JobView& view, FileOperations& fs, ProcessOperations& processes)
        : view_(view), fs_(fs), processes_(processes) {
        view_.setButtonsEnabled(false);
        view_.setProgressFailed(false);
        view_.setProgress(20);
    }
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;

    ~RunningJob() {
        if (finished_) return;
        // Nothing may leave a destructor; each step is tried on its own.
        if (locked_) ignoringFailure([this] { cleanUpWorkFolder(fs_, processes_); });
        ignoringFailure([this] { unlock(); });
        ignoringFailure([this] { view_.setProgressFailed(true); });
        ignoringFailure([this] { view_.setButtonsEnabled(true); });
    }

    bool lock() {
        locked_ = processes_.acquireJobLock();
        return locked_;
    }

    void finish(bool packed) {
        cleanUpWorkFolder(fs_, processes_);
        unlock();
        if (packed)
            view_.setProgress(100);
        else
            view_.setProgressFailed(true);
        view_.setButtonsEnabled(true);
        finished_ = true;
    }

private:
    void unlock() {
        if (!locked_) return;
        locked_ = false;
        processes_.releaseJobLock();
    }

    JobView& view_;
    FileOperations& fs_;
    ProcessOperations& processes_;
    bool locked_ = false;
    bool finished_ = false;
};

}  // namespace

void PackJob::run() {
    if (files_.rowCount() < 1) return;
    std::string chosen = askDestination();
    if (chosen.empty()) return;
    std::string destination = withTarExtension(chosen);

    // Nothing is dispatched from here to the copy loop, so this is the count
    // the loop sees. The list may have been emptied while the dialog was open.
    std::size_t count = files_.size();
    if (count == 0) return;

    RunningJob job(view_, fs_, processes_);
    // Without a temporary folder the work folder would be "tar_tools\"
    // under the current folder, which the save dialog may have moved next
    // to the user's files.
    if (fs_.tempFolderPath().empty()) return;
    // Running unlocked would share the work folder with another instance.
    if (!job.lock()) return;
    // A tool left running by an instance that died mid-job still holds the
    // payload files: it is ended, and what it left removed, first.
    cleanUpWorkFolder(fs_, processes_);
    job.finish(packInto(destination, count));
}

std::string PackJob::askDestination() {
    dialog_.setUpDialog("", kTarFilter, 0, "", "");
    dialog_.showSaveDialog(nullptr);
    return dialog_.chosenPath();
}

bool PackJob::packInto(const std::string& destination, std::size_t count) {
    WorkFolder work(fs_);
    std::string archiveName = memberNameOf(destination);

    if (!stage(archiveName, count)) return false;
    if (!runScript(archiveName)) return false;
    view_.setProgress(70);
    return putInPlace(work.file(archiveName), destination);
}

bool PackJob::stage(const std::string& archiveName, std::size_t count) {
    WorkFolder work(fs_);
    fs_.createDirectory(work.path());
    fs_.createDirectory(work.stagingPath());

    for (std::size_t i = 0; i < payload_.count; ++i) {
        const PayloadFile& file = payload_.files[i];
        if (!fs_.writeFileBytes(work.file(file.name), file.bytes, file.size)) return false;
    }

    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        processes_.processPendingEvents();
        const FileEntry& entry = files_.entry(i);
        names.push_back(entry.memberName);
        if (entry.memberName.empty()) continue;
        std::string staged = work.staged(entry.memberName);
        // The tool reports a missing source itself and packs the rest.
        if (fs_.copyFile(entry.sourcePath, staged)) fs_.clearReadOnly(staged);
    }

    JobScript script = makeJobScript(archiveName, names, [this](const std::string& text, std::string& batch) {
        return processes_.toBatchText(text, batch);
    });
    view_.setProgress(50);

    if (script.usesNamesFile &&
        !fs_.writeFileBytes(work.file(WorkFolder::kNamesFileName), script.namesFile.data(),
                            script.namesFile.size()))
        return false;
    return fs_.writeFileBytes(work.file(WorkFolder::kScriptName), script.text.data(),
                              script.text.size());
}

bool PackJob::runScript(const std::string& archiveName) {
    WorkFolder work(fs_);
    std::string marker = work.file(WorkFolder::kMarkerName);
    std::string archive = work.file(archiveName);
    fs_.deleteFile(marker);
    fs_.deleteFile(archive);
    if (fs_.fileExists(marker) || fs_.fileExists(archive)) return false;

    ProcessOperations::ProcessHandle script =
        processes_.startHidden(work.file(WorkFolder::kScriptName), work.path());
    if (!script) return false;
    // The marker is written once the tool has ended; a script that ends
    // without writing it must not leave the job waiting forever.
    bool ended = false;
    while (!fs_.fileExists(marker) && !ended) {
        ended = processes_.waitForInputOrExit(script, kPollMilliseconds);
        processes_.processPendingEvents();
    }
    if (!ended) waitDispatching(processes_, script, kScriptEndMilliseconds);
    processes_.closeProcess(script);
    // Once the marker is there the tool has ended: no archive means it failed.
    return fs_.fileExists(marker) && fs_.fileExists(archive);
}

bool PackJob::putInPlace(const std::string& archive, const std::string& destination) {
    // The new archive is completed beside the destination first, so that the
    // file already there is only replaced by a complete one.
    std::string waiting = freeNameBeside(fs_, destination);
    if (waiting.empty()) return false;
    if (!fs_.moveFile(archive, waiting)) {
        fs_.deleteFile(waiting);
        return false;
    }
    view_.setProgress(75);

    const unsigned long long deadline = processes_.clockMilliseconds() + kReplaceMilliseconds;
    for (;;) {
        if (fs_.replaceFile(waiting, destination)) {
            view_.setProgress(95);
            return true;
        }
        const unsigned long long now = processes_.clockMilliseconds();
        if (now >= deadline) break;
        const unsigned long long left = deadline - now;
        waitDispatching(processes_, nullptr,
                        static_cast<unsigned>(left < kReplacePauseMilliseconds ? left : kReplacePauseMilliseconds));
    }
    fs_.deleteFile(waiting);
    return false;
}
