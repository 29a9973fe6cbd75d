#include "pack_job.h"

#include "../services/utf8_text.h"
#include "clean_up.h"
#include "destination_path.h"
#include "disk_room.h"
#include "dispatching_wait.h"
#include "event_pacer.h"
#include "failure_reasons.h"
#include "job_script.h"
#include "waiting_record.h"
#include "work_folder.h"
#include "work_folder_check.h"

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
// A stopped job's tool is ended again at this pace until its interpreter
// has exited: the interpreter may start it only after the first try.
const unsigned kEndToolPauseMilliseconds = 50;

template <typename Step>
void ignoringFailure(Step step) {
    try {
        step();
    } catch (...) {
    }
}

// What the script runs is written into the user's own temporary folder,
// where any program of the user may change it, also while a job run as
// administrator has yet to start it: each file is held unchanged from its
// writing until the script has ended. JobReason::None once it is.
JobReason writeAndHold(FileOperations& fs, const std::string& path, const void* bytes, std::size_t size) {
    if (!fs.writeFileBytes(path, bytes, size)) return workFolderReasonOf(fs.lastFailure());
    return fs.holdUnchanged(path, bytes, size) ? JobReason::None : JobReason::WorkFileChanged;
}

// Lets go of the held files however the stretch that holds them ends, so
// that the clean-up can remove them.
class HeldFiles {
public:
    explicit HeldFiles(FileOperations& fs) : fs_(fs) {}
    HeldFiles(const HeldFiles&) = delete;
    HeldFiles& operator=(const HeldFiles&) = delete;
    ~HeldFiles() { release(); }

    void release() {
        if (released_) return;
        released_ = true;
        ignoringFailure([this] { fs_.releaseHeldFiles(); });
    }

private:
    FileOperations& fs_;
    bool released_ = false;
};

// How a job ended; all the window shows of it, and whether the work folder
// is cleaned up, follows from this alone.
struct JobEnding {
    enum class Kind {
        Packed,   // every entry in the archive at the destination
        Failed,   // red, with the report of what is missing and why
        Refused,  // red, with the report; nothing was touched
        Stopped,  // a stop was asked: what the job began is undone
        Broken,   // an exception: red, with no report to show
    };
    Kind kind;
    JobReport report;
    // The first entry not in the archive, or -1.
    int firstMissing = -1;

    static JobEnding refused(const JobReport& report) {
        return {Kind::Refused, report, report.entries.empty() ? -1 : report.entries.front().row};
    }
    static JobEnding stopped() {
        JobReport report;
        report.job = JobReason::Stopped;
        return {Kind::Stopped, report, -1};
    }
};

// The stretch of a job from the disabled buttons to the enabled ones. It
// ends once, through end(); however else it ends (an exception), it ends
// there as a broken job: the lock let go, the work folder cleaned up if the
// lock was held, and the buttons given back.
class RunningJob {
public:
    RunningJob(JobView& view, FileOperations& fs, ProcessOperations& processes)
        : view_(view), fs_(fs), processes_(processes), progress_(view) {
        view_.setButtonsEnabled(false);
        view_.setProgressFailed(false);
        view_.showReport(JobReport());
        progress_.reach(JobProgress::kStarted);
    }
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;

    ~RunningJob() {
        if (ended_) return;
        // Nothing may leave a destructor; each step is tried on its own.
        unwinding_ = true;
        end({JobEnding::Kind::Broken, JobReport(), -1});
    }

    bool lock() {
        locked_ = processes_.acquireJobLock();
        return locked_;
    }

    // The one way a job ends. A refused job touched nothing: no clean-up.
    // The bar shows at once that a stop was taken: deleting many thousand
    // staged names takes a while.
    void end(const JobEnding& ending) {
        using Kind = JobEnding::Kind;
        if (ending.kind == Kind::Stopped) step([this] { view_.showStopped(); });
        if (locked_ && ending.kind != Kind::Refused) step([this] { cleanUpWorkFolder(fs_, processes_); });
        step([this] { unlock(); });
        if (ending.kind == Kind::Packed)
            step([this] { progress_.reach(JobProgress::kDone); });
        else if (ending.kind != Kind::Stopped)
            step([this] { view_.setProgressFailed(true); });
        if (ending.kind != Kind::Broken) step([&] { view_.showReport(ending.report); });
        if (ending.firstMissing >= 0) step([&] { view_.showMissingEntry(ending.firstMissing); });
        step([this] { view_.setButtonsEnabled(true); });
        ended_ = true;
    }

    JobProgress& progress() { return progress_; }

private:
    template <typename Step>
    void step(Step action) {
        if (unwinding_)
            ignoringFailure(action);
        else
            action();
    }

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
    bool ended_ = false;
    bool unwinding_ = false;
};

}  // namespace

void PackJob::run() {
    if (files_.rowCount() < 1) return;
    std::string chosen = askDestination();
    if (chosen.empty()) return;
    std::string destination = withTarExtension(chosen);
    // An Escape before this job began asked nothing of it.
    stop_.clear();

    // The list may have been emptied while the dialog was open. Once the
    // buttons are disabled it can only grow.
    if (files_.size() == 0) return;

    RunningJob job(view_, fs_, processes_);
    // Without a temporary folder the work folder would be "tar_tools\"
    // under the current folder, which the save dialog may have moved next
    // to the user's files.
    JobReport refused;
    if (fs_.tempFolderPath().empty()) {
        refused.job = JobReason::NoWorkFolder;
        job.end(JobEnding::refused(refused));
        return;
    }
    // Running unlocked would share the work folder with another instance.
    // The wait for it ends on a stop request too.
    if (!job.lock()) {
        if (stopped()) {
            job.end(JobEnding::stopped());
            return;
        }
        refused.job = JobReason::LockNotHad;
        job.end(JobEnding::refused(refused));
        return;
    }
    // Taken here, with the lock held: files dropped while another instance
    // packed are part of this job, files dropped from here on are not.
    const std::size_t count = files_.size();
    int row = -1;
    if (workFolderHolds(destination, count, row)) {
        if (row >= 0) {
            EntryOutcome entry;
            entry.row = row;
            entry.reason = EntryReason::InWorkFolder;
            refused.entries.push_back(entry);
        } else {
            refused.job = JobReason::DestinationInWorkFolder;
        }
        job.end(JobEnding::refused(refused));
        return;
    }
    // Stopped during the check, which undid itself: the stop ends the job
    // as anywhere else.
    if (stopped()) {
        job.end(JobEnding::stopped());
        return;
    }
    // A tool left running by an instance that died mid-job still holds the
    // payload files: it is ended, and what it left removed, first, the
    // file it made beside its destination too.
    cleanUpEndedJob(fs_, processes_);
    Outcome outcome = packInto(destination, count, job.progress());
    // The steps end early on a stop; once the archive has taken its place,
    // none is looked at.
    if (stopped()) {
        job.end(JobEnding::stopped());
        return;
    }
    // Named by path: the keeper's row may move or go before the report is read.
    for (EntryOutcome& entry : outcome.report.entries)
        if (entry.keeper >= 0) entry.keeperPath = files_.entry(static_cast<std::size_t>(entry.keeper)).sourcePath;
    job.end({outcome.everythingPacked ? JobEnding::Kind::Packed : JobEnding::Kind::Failed, outcome.report,
             outcome.firstMissing});
}

// The work folder is deleted before and after every job: a destination or
// an entry inside it would go with it.
bool PackJob::workFolderHolds(const std::string& destination, std::size_t count, int& row) {
    return workFolderHoldsAny(files_, count, destination, fs_, processes_, stop_, row);
}

std::string PackJob::askDestination() {
    return dialog_.askTarDestination();
}

// A stop request is looked at after each step: the steps end early on one,
// and what they left is the clean-up's; the job then ends as a stopped one.
PackJob::Outcome PackJob::packInto(const std::string& destination, std::size_t count, JobProgress& progress) {
    WorkFolder work(fs_);
    EntryStaging staging(files_, fs_, processes_, progress, stop_);
    Outcome outcome;
    HeldFiles held(fs_);
    JobReport& report = outcome.report;

    bool staged = stage(count, staging, progress, report);
    if (stopped()) return outcome;
    outcome.firstMissing = staging.firstMissing();
    if (!staged) {
        report.entries = staging.outcomes();
        return outcome;
    }
    // An archive larger than the destination's file system holds (a FAT
    // stick's 4 GiB) would fail only once copied there whole: refused
    // before the tool writes it. The archive is never smaller than expected.
    const unsigned long long largest = fs_.largestFileOn(destination);
    if (largest > 0 && staging.expectedArchiveBytes() > largest) {
        report.entries = staging.outcomes();
        report.job = JobReason::DestinationTooSmallForArchive;
        return outcome;
    }
    report.job = roomForArchive(destination, staging.expectedArchiveBytes());
    if (report.job != JobReason::None) {
        report.entries = staging.outcomes();
        return outcome;
    }
    ToolRun tool = runScript(staging.expectedArchiveBytes(), progress);
    held.release();
    if (stopped()) return outcome;
    const int changed = staging.firstChanged();
    report.entries = staging.outcomes();
    if (changed >= 0 && (outcome.firstMissing < 0 || changed < outcome.firstMissing)) outcome.firstMissing = changed;
    if (!tool.started)
        report.job = JobReason::ToolNotStarted;
    else if (!tool.archiveWritten || !tool.storedEverything)
        report.job = JobReason::ToolFailed;
    // An archive with fewer entries is still what the user asked for, less
    // what is missing, so it goes to the destination all the same. One the
    // tool gave up on (it stops at the first file it cannot read, or when
    // the disk is full) lacks entries nobody knows of, and one with a file
    // that changed as it was read holds a wrong entry: neither takes the
    // place of what the user has.
    if (!tool.archiveWritten || !tool.storedEverything || changed >= 0) return outcome;
    progress.reach(JobProgress::kPacked);
    if (!putInPlace(work.file(WorkFolder::kArchiveName), destination, progress, report)) return outcome;
    outcome.everythingPacked = outcome.firstMissing < 0;
    return outcome;
}

bool PackJob::stage(std::size_t count, EntryStaging& staging, JobProgress& progress, JobReport& report) {
    WorkFolder work(fs_);
    fs_.createDirectory(work.path());
    fs_.createDirectory(work.stagingPath());

    for (std::size_t i = 0; i < payload_.count; ++i) {
        const PayloadFile& file = payload_.files[i];
        report.job = writeAndHold(fs_, work.file(file.name), file.bytes, file.size);
        if (report.job != JobReason::None) return false;
    }

    staging.stageEntries(count);
    if (stopped()) return false;
    if (staging.lackedRoom()) {
        report.job = JobReason::WorkDiskTooSmall;
        return false;
    }
    // Nothing to pack: the tool would write no archive.
    if (staging.toolNames().empty()) return false;

    JobScript script = makeJobScript(staging.toolNames(), staging.literalNames());
    progress.reach(JobProgress::kStaged);

    // The tool reads its names in UTF-8 on every Windows.
    const std::string& names = script.namesFile;
    report.job = writeAndHold(fs_, work.file(WorkFolder::kNamesFileName), names.data(), names.size());
    if (report.job == JobReason::None)
        report.job = writeAndHold(fs_, work.file(WorkFolder::kScriptName), script.text.data(), script.text.size());
    return report.job == JobReason::None;
}

// Asked before the tool writes the archive in the work folder, keeping the
// temporary folder's volume its free room, and before it is copied onto the
// destination's volume where that is another (on the same one it is only
// renamed). JobReason::None where both can take it, or do not say.
JobReason PackJob::roomForArchive(const std::string& destination, unsigned long long bytes) {
    WorkFolder work(fs_);
    if (!roomFor(fs_, work.path(), bytes, kTemporaryVolumeKeptFree)) return JobReason::WorkDiskTooSmall;
    const std::string workVolume = fs_.volumeOf(work.path());
    const std::string folder = destination.substr(0, destination.rfind('\\') + 1);
    const bool sameVolume = !workVolume.empty() && foldedCase(fs_.volumeOf(folder)) == foldedCase(workVolume);
    if (!sameVolume && !roomFor(fs_, folder, bytes)) return JobReason::DestinationDiskTooSmall;
    return JobReason::None;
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
    run.started = true;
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
        if (stopped()) {
            if (!ended) endScript(script);
            processes_.closeProcess(script);
            return run;
        }
    }
    if (!ended) waitDispatching(processes_, script, kScriptEndMilliseconds);
    processes_.closeProcess(script);
    // The last line may have been written just before the script ended.
    if (!markerWritten()) return run;
    run.archiveWritten = fs_.fileExists(archive);
    run.storedEverything = toolSucceeded(status);
    return run;
}

// The tool is ended as the clean-up ends it; its interpreter then writes the
// marker and exits, and only then lets go of the work folder.
void PackJob::endScript(ProcessOperations::ProcessHandle script) {
    WorkFolder work(fs_);
    const unsigned long long deadline = processes_.clockMilliseconds() + kScriptEndMilliseconds;
    for (;;) {
        processes_.endToolProcess(work.file(WorkFolder::kToolProcessName));
        if (waitDispatching(processes_, script, kEndToolPauseMilliseconds)) return;
        if (processes_.clockMilliseconds() >= deadline) return;
    }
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
    bool recorded = false;
    return fs_.copyInPieces(archive, waiting, lifetime, [&](unsigned long long copied) {
        // Told first as soon as the copy exists: from then, should the job
        // be ended from outside, the next one removes it.
        if (!recorded) recorded = recordWaitingFile(fs_, waiting, fs_.identityOf(waiting));
        progress.moving(copied, facts.size);
        return stepUnlessStopped(pacer, stop_);
    });
}

bool PackJob::putInPlace(const std::string& archive, const std::string& destination, JobProgress& progress,
                         JobReport& report) {
    // The new archive is completed beside the destination first, so that the
    // file already there is only replaced by a complete one.
    std::string waiting = freeNameBeside(fs_, destination);
    if (waiting.empty()) {
        report.job = JobReason::DestinationUnwritable;
        return false;
    }
    // The file system may record the rename before it writes the bytes: a
    // power cut or a pulled stick soon after would leave the user neither
    // the old archive nor the new one. Flushed first, only where there is
    // an old one to lose; a copy as it is made, through its own handle.
    const bool oldOne = fs_.fileExists(destination);
    bool flushed = !oldOne;
    // A rename keeps the file's identity: recorded before it is made.
    recordWaitingFile(fs_, waiting, fs_.identityOf(archive));
    if (!fs_.moveFile(archive, waiting)) {
        if (!copyBeside(archive, waiting, oldOne ? CopyLifetime::Flushed : CopyLifetime::Lasting, progress)) {
            report.job = destinationReasonOf(fs_.lastFailure());
            fs_.deleteFile(waiting);
            return false;
        }
        flushed = true;
    }
    progress.reach(JobProgress::kMoved);

    // A scanner or a sync client that has just opened the new file may keep
    // the flush out for a moment, as it may the replace. A flush cannot be
    // cut short: a stop request made meanwhile is taken once it returns.
    EventPacer pacer(processes_, false);
    unsigned long long deadline = processes_.clockMilliseconds() + kReplaceMilliseconds;
    while (!stopped()) {
        if (!flushed && fs_.flushFile(waiting, [&] { pacer.step(); })) {
            flushed = true;
            // A flush of seconds leaves the replace its own second.
            deadline = processes_.clockMilliseconds() + kReplaceMilliseconds;
        }
        if (stopped()) break;
        if (flushed && fs_.replaceFile(waiting, destination)) {
            progress.reach(JobProgress::kReplaced);
            return true;
        }
        report.job = destinationReasonOf(fs_.lastFailure());
        const unsigned long long now = processes_.clockMilliseconds();
        if (now >= deadline) break;
        const unsigned long long left = deadline - now;
        waitDispatching(processes_, nullptr,
                        static_cast<unsigned>(left < kReplacePauseMilliseconds ? left : kReplacePauseMilliseconds));
    }
    fs_.deleteFile(waiting);
    return false;
}
