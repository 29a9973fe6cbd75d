#include "pack_job.h"

#include <vector>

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

    view_.setButtonsEnabled(false);
    view_.setProgressFailed(false);
    view_.setProgress(20);

    processes_.acquireJobLock();
    bool packed = packInto(destination, count);
    cleanUpWorkFolder(fs_, processes_);
    processes_.releaseJobLock();

    if (packed)
        view_.setProgress(100);
    else
        view_.setProgressFailed(true);
    view_.setButtonsEnabled(true);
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
    // Whatever an earlier run left behind must not decide this one.
    fs_.deleteDirectoryTree(work.path());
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

    ProcessOperations::ProcessHandle script = processes_.startHidden(WorkFolder::kScriptName, work.path());
    if (!script) return false;
    // The marker is written once the tool has ended; a script that ends
    // without writing it must not leave the job waiting forever.
    bool ended = false;
    while (!fs_.fileExists(marker) && !ended) {
        ended = processes_.waitForInputOrExit(script, kPollMilliseconds);
        processes_.processPendingEvents();
    }
    processes_.closeProcess(script);
    // Once the marker is there the tool has ended: no archive means it failed.
    return fs_.fileExists(marker) && fs_.fileExists(archive);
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
