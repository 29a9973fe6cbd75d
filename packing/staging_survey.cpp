#include "staging_survey.h"

#include <map>
#include <unordered_map>

#include "../services/utf8_text.h"
#include "failure_reasons.h"
#include "system_folder.h"

namespace {

// What a survey asks of the file system, and what it keeps while it goes.
struct Surveyor {
    const FileList& files;
    FileOperations& fs;
    EventPacer& pacer;
    const StopRequest& stop;
    const std::string workVolume;
    const std::string redirectedSystemFolder;
    std::map<std::string, std::string> volumes;  // by source folder

    bool stopped() const { return stop.requested(); }
    // Asked right after the failed call, before anything else.
    EntryReason failureReason(const std::string& path) { return entryReasonOf(fs.lastFailure(), path); }

    EntryPlan surveyEntry(std::size_t index, std::size_t firstNamed);
    Met surveyFolder(const PlannedItem& folder, EntryPlan& plan);
    bool onWorkVolume(const FileEntry& entry);
};

// The tool reads its names in UTF-8. A name with an unpaired surrogate has
// no UTF-8 spelling: any the tool were given would name another file.
bool toolCanRead(const std::string& name) { return isUtf8(name); }

// `firstNamed`: the first entry listed under the same name, which keeps it.
EntryPlan Surveyor::surveyEntry(std::size_t index, std::size_t firstNamed) {
    EntryPlan plan;
    // A copy: a drop while the job dispatches events may move the list's entries.
    const FileEntry entry = files.entry(index);
    // A drive root, or a path without a backslash, has no name to go by.
    if (entry.memberName.empty()) {
        plan.reason = EntryReason::NoName;
        return plan;
    }
    if (!toolCanRead(entry.memberName)) {
        plan.reason = EntryReason::NoUtf8Spelling;
        return plan;
    }

    if (firstNamed != index) {
        if (files.entry(firstNamed).sourcePath == entry.sourcePath) plan.sameAs = static_cast<int>(firstNamed);
        plan.reason = EntryReason::SameName;
        plan.keeper = static_cast<int>(firstNamed);
        return plan;
    }

    // What the user dropped, not what this process would be shown instead.
    const std::string source = pathPastRedirection(entry.sourcePath, redirectedSystemFolder);
    FileFacts facts;
    if (!fs.fileFacts(source, facts)) {
        plan.reason = failureReason(source);
        return plan;
    }
    const PlannedItem top{source, std::string(), entry.memberName, entry.memberName,
                          facts.isFolder,   facts.readOnly, facts.isFolder ? 0 : facts.size};
    plan.items.push_back(top);
    if (top.isFolder) {
        const Met listed = surveyFolder(top, plan);
        if (!listed.ok) {
            EntryPlan none;
            none.reason = listed.reason;
            return none;
        }
    }
    plan.stageable = true;
    plan.onWorkVolume = onWorkVolume(entry);
    return plan;
}

// Fails with the folder's own reason when it cannot be listed.
Met Surveyor::surveyFolder(const PlannedItem& folder, EntryPlan& plan) {
    pacer.step();
    std::vector<FolderItem> listed;
    if (!fs.listFolder(folder.source, listed, [this] { return stepUnlessStopped(pacer, stop); })) {
        // Cut short by a stop: no reason of the folder's.
        if (stopped()) return Met::done();
        return Met::failed(failureReason(folder.source));
    }
    // Windows reads the doubled backslash after a dropped "folder\\" as one.
    const std::string from = folder.source + '\\';
    for (const FolderItem& found : listed) {
        if (!stepUnlessStopped(pacer, stop)) return Met::done();
        // Links are not followed: what they lead to lies outside the folder,
        // and a link to an enclosing folder would never end.
        if (found.isLink) continue;
        // The rest of the folder is still staged: it is what the user asked for.
        if (!toolCanRead(found.name)) {
            leaveOut(plan, folder.path + '\\' + found.name, EntryReason::NoUtf8Spelling);
            continue;
        }
        const PlannedItem item{from + found.name,      folder.path,    folder.path + '\\' + found.name,
                               folder.toolName + '/' + found.name, found.isFolder, found.readOnly,
                               found.isFolder ? 0 : found.size};
        const std::size_t at = plan.items.size();
        plan.items.push_back(item);
        // A folder that cannot be listed is left out with all it holds.
        if (item.isFolder) {
            const Met listedBelow = surveyFolder(item, plan);
            if (!listedBelow.ok) {
                plan.items.resize(at);
                leaveOut(plan, item.path, listedBelow.reason);
            }
        }
    }
    return Met::done();
}

bool Surveyor::onWorkVolume(const FileEntry& entry) {
    // Asked once per folder the entries come from: most come from one.
    const std::size_t name = entry.sourcePath.rfind(entry.memberName);
    const std::string folder = entry.sourcePath.substr(0, name == std::string::npos ? entry.sourcePath.size() : name);
    auto known = volumes.find(folder);
    if (known == volumes.end()) known = volumes.emplace(folder, fs.volumeOf(folder)).first;
    // Drive letters and share names compare without regard to case.
    return !workVolume.empty() && foldedCase(known->second) == foldedCase(workVolume);
}

}  // namespace

StagingSurvey surveyEntries(const FileList& files, std::size_t count, FileOperations& fs,
                            const std::string& workVolume, EventPacer& pacer, const StopRequest& stop) {
    Surveyor surveyor{files, fs, pacer, stop, workVolume, fs.redirectedSystemFolder(), {}};
    StagingSurvey survey;
    // The first entry listed under each name: many thousand dropped files
    // are not each compared with all before them.
    std::unordered_map<std::string, std::size_t> firstNamed;
    for (std::size_t i = 0; i < count; ++i) {
        if (!stepUnlessStopped(pacer, stop)) break;
        const std::size_t first = firstNamed.emplace(files.entry(i).memberName, i).first->second;
        survey.plans.push_back(surveyor.surveyEntry(i, first));
        survey.plans.back().entry = i;
        for (const PlannedItem& item : survey.plans.back().items) survey.totalBytes += item.size;
    }
    return survey;
}
