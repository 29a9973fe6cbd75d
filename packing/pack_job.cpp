#include "pack_job.h"

#include "../filelist/member_name.h"
#include "clean_up.h"
#include "destination_path.h"
#include "job_script.h"
#include "work_folder.h"

namespace {

// "保存文件(*.tar)|*.tar" in code page 936.
const char kTarFilter[] = "\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE(*.tar)|*.tar";

// How long a wait blocks before the files are tested again.
const unsigned kPollMilliseconds = 50;
// A destination that stays locked is given up after this many tries.
const int kReplaceTries = 10;
const unsigned kReplacePauseMilliseconds = 100;
// The marker holds one short line.
const std::size_t kMaxMarkerBytes = 64;

}  // namespace

void PackJob::run() {
    if (files_.rowCount() < 1) return;
    std::string chosen = askDestination();
    if (chosen.empty()) return;
    std::string destination = withTarExtension(chosen);

    // The list may have been emptied while the dialog was open. Once the
    // buttons are disabled it can only grow.
    if (files_.size() == 0) return;

    view_.setButtonsEnabled(false);
    view_.setProgressFailed(false);
    view_.setProgress(20);

    processes_.acquireJobLock();
    Outcome outcome = packInto(destination);
    cleanUpWorkFolder(fs_, processes_);
    processes_.releaseJobLock();

    if (outcome.everythingPacked)
        view_.setProgress(100);
    else
        view_.setProgressFailed(true);
    if (outcome.firstMissing >= 0) view_.showMissingEntry(outcome.firstMissing);
    view_.setButtonsEnabled(true);
}

std::string PackJob::askDestination() {
    dialog_.setUpDialog("", kTarFilter, 0, "", "");
    dialog_.showSaveDialog(nullptr);
    return dialog_.chosenPath();
}

PackJob::Outcome PackJob::packInto(const std::string& destination) {
    WorkFolder work(fs_);
    std::string archiveName = memberNameOf(destination, codePage_);
    EntryStaging staging(files_, fs_, processes_);
    Outcome outcome;

    bool staged = stage(archiveName, staging);
    outcome.firstMissing = staging.firstMissing();
    if (!staged) return outcome;
    ToolRun tool = runScript(archiveName);
    // An archive with fewer entries is still what the user asked for, less
    // what is missing, so it goes to the destination all the same.
    if (!tool.archiveWritten) return outcome;
    view_.setProgress(70);
    if (!putInPlace(work.file(archiveName), destination)) return outcome;
    outcome.everythingPacked = tool.storedEverything && outcome.firstMissing < 0;
    return outcome;
}

bool PackJob::stage(const std::string& archiveName, EntryStaging& staging) {
    WorkFolder work(fs_);
    // Whatever an earlier run left behind must not decide this one.
    fs_.deleteDirectoryTree(work.path());
    fs_.createDirectory(work.path());
    fs_.createDirectory(work.stagingPath());

    for (std::size_t i = 0; i < payload_.count; ++i) {
        const PayloadFile& file = payload_.files[i];
        if (!fs_.writeFileBytes(work.file(file.name), file.bytes, file.size)) return false;
    }

    // Taken here, with the lock held: files dropped while another instance
    // packed are part of this job.
    std::size_t count = files_.size();
    staging.stageEntries(count);
    // Nothing to pack: the tool would write no archive.
    if (staging.toolNames().empty()) return false;

    JobScript script = makeJobScript(archiveName, staging.toolNames(),
                                     [this](const std::string& text, std::string& batch) {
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

PackJob::ToolRun PackJob::runScript(const std::string& archiveName) {
    WorkFolder work(fs_);
    std::string marker = work.file(WorkFolder::kMarkerName);
    std::string archive = work.file(archiveName);
    fs_.deleteFile(marker);
    fs_.deleteFile(archive);
    ToolRun run;
    if (fs_.fileExists(marker) || fs_.fileExists(archive)) return run;

    ProcessOperations::ProcessHandle script = processes_.startHidden(WorkFolder::kScriptName, work.path());
    if (!script) return run;
    // The marker is written once the tool has ended, and holds its exit
    // status; a script that ends without writing it must not leave the job
    // waiting forever.
    bool ended = false;
    std::string status;
    auto markerWritten = [&] {
        return fs_.readFileBytes(marker, kMaxMarkerBytes, status) && markerComplete(status);
    };
    while (!markerWritten() && !ended) {
        ended = processes_.waitForInputOrExit(script, kPollMilliseconds);
        processes_.processPendingEvents();
    }
    processes_.closeProcess(script);
    // The last line may have been written just before the script ended.
    if (!markerWritten()) return run;
    run.archiveWritten = fs_.fileExists(archive);
    run.storedEverything = toolSucceeded(status);
    return run;
}

bool PackJob::putInPlace(const std::string& archive, const std::string& destination) {
    // The new archive is completed beside the destination first, so that the
    // file already there is only replaced by a complete one.
    std::string waiting = freeNameBeside(fs_, destination);
    if (!fs_.moveFile(archive, waiting)) {
        fs_.deleteFile(waiting);
        return false;
    }
    view_.setProgress(75);

    for (int attempt = 0; attempt < kReplaceTries; ++attempt) {
        if (fs_.replaceFile(waiting, destination)) {
            view_.setProgress(95);
            return true;
        }
        processes_.waitForInputOrExit(nullptr, kReplacePauseMilliseconds);
        processes_.processPendingEvents();
    }
    fs_.deleteFile(waiting);
    return false;
}
