#include "pack_job.h"

#include "clean_up.h"
#include "destination_path.h"
#include "dispatching_wait.h"
#include "event_pacer.h"
#include "job_script.h"
#include "work_folder.h"

namespace {

// How often the marker and the archive's size are looked at while the tool
// runs: often enough for the bar, seldom enough to leave the tool alone. Under
// Wine each look is work for the one server process that every file call of
// the tool waits on as well.
const unsigned kLookMilliseconds = 250;
// After the marker the interpreter still has to exit; until it has, its
// current folder (the work folder) cannot be removed.
const unsigned kScriptEndMilliseconds = 5000;
// A destination that a virus scanner or a preview holds for a moment is
// tried again for about this long.
const unsigned kReplaceMilliseconds = 1000;
const unsigned kReplacePauseMilliseconds = 100;
// The marker holds one short line.
const std::size_t kMaxMarkerBytes = 64;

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
        : view_(view), fs_(fs), processes_(processes), progress_(view) {
        view_.setButtonsEnabled(false);
        view_.setProgressFailed(false);
        progress_.reach(JobProgress::kStarted);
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

    // Nothing was touched: no clean-up, only the failure shown.
    void refuse(int row) {
        unlock();
        view_.setProgressFailed(true);
        if (row >= 0) view_.showMissingEntry(row);
        view_.setButtonsEnabled(true);
        finished_ = true;
    }

    // `firstMissing`: the first entry not in the archive, or -1.
    void finish(bool everythingPacked, int firstMissing) {
        cleanUpWorkFolder(fs_, processes_);
        unlock();
        if (everythingPacked)
            progress_.reach(JobProgress::kDone);
        else
            view_.setProgressFailed(true);
        if (firstMissing >= 0) view_.showMissingEntry(firstMissing);
        view_.setButtonsEnabled(true);
        finished_ = true;
    }

    JobProgress& progress() { return progress_; }

private:
    void unlock() {
        if (!locked_) return;
        locked_ = false;
        processes_.releaseJobLock();
    }

    JobView& view_;
    FileOperations& fs_;
    ProcessOperations& processes_;
    JobProgress progress_;
    bool locked_ = false;
    bool finished_ = false;
};

}  // namespace

void PackJob::run() {
    if (files_.rowCount() < 1) return;
    std::string chosen = askDestination();
    if (chosen.empty()) return;
    std::string destination = withTarExtension(chosen);

    // The list may have been emptied while the dialog was open. Once the
    // buttons are disabled it can only grow.
    if (files_.size() == 0) return;

    RunningJob job(view_, fs_, processes_);
    // Without a temporary folder the work folder would be "tar_tools\"
    // under the current folder, which the save dialog may have moved next
    // to the user's files.
    if (fs_.tempFolderPath().empty()) return;
    // Running unlocked would share the work folder with another instance.
    if (!job.lock()) return;
    // Taken here, with the lock held: files dropped while another instance
    // packed are part of this job, files dropped from here on are not.
    const std::size_t count = files_.size();
    int row = -1;
    if (workFolderHolds(destination, count, row)) {
        job.refuse(row);
        return;
    }
    // A tool left running by an instance that died mid-job still holds the
    // payload files: it is ended, and what it left removed, first.
    cleanUpWorkFolder(fs_, processes_);
    Outcome outcome = packInto(destination, count, job.progress());
    job.finish(outcome.everythingPacked, outcome.firstMissing);
}

// The work folder is deleted before and after every job: a destination or
// an entry inside it would go with it. `row` is the first such entry, or -1
// when only the destination lies there.
bool PackJob::workFolderHolds(const std::string& destination, std::size_t count, int& row) {
    WorkFolderBounds bounds(fs_);
    for (std::size_t i = 0; i < count; ++i) {
        if (!bounds.holds(files_.entry(i).sourcePath)) continue;
        row = static_cast<int>(i);
        return true;
    }
    return bounds.holds(destination);
}

std::string PackJob::askDestination() {
    return dialog_.askTarDestination();
}

PackJob::Outcome PackJob::packInto(const std::string& destination, std::size_t count, JobProgress& progress) {
    WorkFolder work(fs_);
    EntryStaging staging(files_, fs_, processes_, progress);
    Outcome outcome;

    bool staged = stage(count, staging, progress);
    outcome.firstMissing = staging.firstMissing();
    if (!staged) return outcome;
    // An archive larger than the destination's file system holds (a FAT
    // stick's 4 GiB) would fail only once copied there whole: refused
    // before the tool writes it. The archive is never smaller than expected.
    const unsigned long long largest = fs_.largestFileOn(destination);
    if (largest > 0 && staging.expectedArchiveBytes() > largest) return outcome;
    ToolRun tool = runScript(staging.expectedArchiveBytes(), progress);
    const int changed = staging.firstChanged();
    if (changed >= 0 && (outcome.firstMissing < 0 || changed < outcome.firstMissing)) outcome.firstMissing = changed;
    // An archive with fewer entries is still what the user asked for, less
    // what is missing, so it goes to the destination all the same. One the
    // tool gave up on (it stops at the first file it cannot read, or when
    // the disk is full) lacks entries nobody knows of, and one with a file
    // that changed as it was read holds a wrong entry: neither takes the
    // place of what the user has.
    if (!tool.archiveWritten || !tool.storedEverything || changed >= 0) return outcome;
    progress.reach(JobProgress::kPacked);
    if (!putInPlace(work.file(WorkFolder::kArchiveName), destination, progress)) return outcome;
    outcome.everythingPacked = outcome.firstMissing < 0;
    return outcome;
}

bool PackJob::stage(std::size_t count, EntryStaging& staging, JobProgress& progress) {
    WorkFolder work(fs_);
    fs_.createDirectory(work.path());
    fs_.createDirectory(work.stagingPath());

    for (std::size_t i = 0; i < payload_.count; ++i) {
        const PayloadFile& file = payload_.files[i];
        if (!fs_.writeFileBytes(work.file(file.name), file.bytes, file.size)) return false;
    }

    staging.stageEntries(count);
    // Nothing to pack: the tool would write no archive.
    if (staging.toolNames().empty()) return false;

    JobScript script = makeJobScript(staging.toolNames(), staging.literalNames());
    progress.reach(JobProgress::kStaged);

    // The tool reads its names in UTF-8 on every Windows.
    const std::string& names = script.namesFile;
    if (!fs_.writeFileBytes(work.file(WorkFolder::kNamesFileName), names.data(), names.size())) return false;
    return fs_.writeFileBytes(work.file(WorkFolder::kScriptName), script.text.data(),
                              script.text.size());
}

PackJob::ToolRun PackJob::runScript(unsigned long long expectedBytes, JobProgress& progress) {
    WorkFolder work(fs_);
    std::string marker = work.file(WorkFolder::kMarkerName);
    std::string archive = work.file(WorkFolder::kArchiveName);
    fs_.deleteFile(marker);
    fs_.deleteFile(archive);
    ToolRun run;
    if (fs_.fileExists(marker) || fs_.fileExists(archive)) return run;

    ProcessOperations::ProcessHandle script =
        processes_.startHidden(work.file(WorkFolder::kScriptName), work.path());
    if (!script) return run;
    // The marker is written once the tool has ended, and holds its exit
    // status; a script that ends without writing it must not leave the job
    // waiting forever.
    bool ended = false;
    std::string status;
    auto markerWritten = [&] {
        return fs_.readFileBytes(marker, kMaxMarkerBytes, status) && markerComplete(status);
    };
    FileFacts written;
    // The window's events wake the wait far more often than the files need
    // a look (another program may ask the window something every few
    // milliseconds): the looks keep their own pace.
    unsigned long long nextLook = processes_.clockMilliseconds();
    while (!ended) {
        const unsigned long long now = processes_.clockMilliseconds();
        if (now >= nextLook) {
            if (markerWritten()) break;
            if (fs_.fileFacts(archive, written)) progress.packing(written.size, expectedBytes);
            nextLook = now + kLookMilliseconds;
        }
        ended = processes_.waitForInputOrExit(script, static_cast<unsigned>(nextLook - now));
        processes_.processPendingEvents();
    }
    if (!ended) waitDispatching(processes_, script, kScriptEndMilliseconds);
    processes_.closeProcess(script);
    // The last line may have been written just before the script ended.
    if (!markerWritten()) return run;
    run.archiveWritten = fs_.fileExists(archive);
    run.storedEverything = toolSucceeded(status);
    return run;
}

// The destination lies on another volume: the archive is copied there in
// pieces, so that the window keeps answering however slow that volume is.
// The clean-up removes the original with the work folder.
bool PackJob::copyBeside(const std::string& archive, const std::string& waiting, CopyLifetime lifetime,
                         JobProgress& progress) {
    FileFacts facts;
    if (!fs_.fileFacts(archive, facts)) return false;
    // Events were dispatched while the tool ran.
    EventPacer pacer(processes_, false);
    return fs_.copyInPieces(archive, waiting, lifetime, [&](unsigned long long copied) {
        progress.moving(copied, facts.size);
        pacer.step();
        return true;
    });
}

bool PackJob::putInPlace(const std::string& archive, const std::string& destination, JobProgress& progress) {
    // The new archive is completed beside the destination first, so that the
    // file already there is only replaced by a complete one.
    std::string waiting = freeNameBeside(fs_, destination);
    if (waiting.empty()) return false;
    // The file system may record the rename before it writes the bytes: a
    // power cut or a pulled stick soon after would leave the user neither
    // the old archive nor the new one. Flushed first, only where there is
    // an old one to lose; a copy as it is made, through its own handle.
    const bool oldOne = fs_.fileExists(destination);
    bool flushed = !oldOne;
    if (!fs_.moveFile(archive, waiting)) {
        if (!copyBeside(archive, waiting, oldOne ? CopyLifetime::Flushed : CopyLifetime::Lasting, progress)) {
            fs_.deleteFile(waiting);
            return false;
        }
        flushed = true;
    }
    progress.reach(JobProgress::kMoved);

    // A scanner or a sync client that has just opened the new file may keep
    // the flush out for a moment, as it may the replace.
    EventPacer pacer(processes_, false);
    unsigned long long deadline = processes_.clockMilliseconds() + kReplaceMilliseconds;
    for (;;) {
        if (!flushed && fs_.flushFile(waiting, [&] { pacer.step(); })) {
            flushed = true;
            // A flush of seconds leaves the replace its own second.
            deadline = processes_.clockMilliseconds() + kReplaceMilliseconds;
        }
        if (flushed && fs_.replaceFile(waiting, destination)) {
            progress.reach(JobProgress::kReplaced);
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
