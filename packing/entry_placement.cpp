#include "entry_placement.h"

#include "failure_reasons.h"

// Asked right after the failed call, before anything else.
Met EntryPlacement::failed(const std::string& source) {
    return Met::failed(entryReasonOf(fs_.lastFailure(), source));
}

void EntryPlacement::placeEntry(EntryPlan& plan) {
    if (!plan.stageable || !placeTopLevel(plan)) return;
    for (std::size_t i = 1; i < plan.items.size(); ++i) {
        if (!stepUnlessStopped(pacer_, stop_) || lackedRoom_) return;
        const Met met = placeItem(plan, i, makeRoomFor(plan.items[i]));
        if (!met.ok) leaveOut(plan, plan.items[i].path, met.reason);
    }
}

bool EntryPlacement::placeTopLevel(EntryPlan& plan) {
    const std::string target = makeRoomFor(plan.items.front());
    const Met met = placeItem(plan, 0, target);
    if (met.ok) return true;
    plan.reason = met.reason;
    return nameTaken(target) && placeTopLevelInNextFolder(plan);
}

// Taken already under a name the file system does not tell apart from
// this one (it ignores letter case); in the next staging folder the two
// are apart, and the archive holds both. Asked only once staging failed:
// a look before every entry would cost a call to the file system each.
bool EntryPlacement::nameTaken(const std::string& target) { return fs_.fileExists(target); }

bool EntryPlacement::placeTopLevelInNextFolder(EntryPlan& plan) {
    return folders_.moveOn() && placeItem(plan, 0, makeRoomFor(plan.items.front())).ok;
}

// Creates the numbered folder and the folders above the item that it
// lacks; returns where the item goes.
std::string EntryPlacement::makeRoomFor(const PlannedItem& item) {
    for (const std::string& folder : folders_.makeRoom(item.parent)) fs_.createDirectory(stagingPath_ + folder);
    return stagingPath_ + std::to_string(folders_.current()) + '\\' + item.path;
}

Met EntryPlacement::placeItem(EntryPlan& plan, std::size_t index, const std::string& target) {
    const PlannedItem& item = plan.items[index];
    // The folder `target` lies in, asked before a file is staged: a batch of
    // links settled meanwhile may send another entry on to the next folder.
    const std::size_t folder = folders_.current();
    if (item.isFolder) {
        if (!fs_.createDirectory(target)) return failed(item.source);
        folders_.folderMade(item.path, item.parent);
        plan.size.addFolder();
        recordStagedFolder(plan, target);
    } else {
        const Met met = stageFile(plan, index, target);
        if (!met.ok) return met;
    }
    // The tool walks what it is given: an entry is named once in each
    // numbered folder it lies in.
    if (plan.placed.empty() || plan.placed.back().folder != folder)
        plan.placed.push_back(ToolName{folder, plan.items.front().toolName});
    return Met::done();
}

// Taken as staged until the link is made, with many others at once: under
// Wine each is three calls to another process, which answers several
// threads' calls faster than one thread's.
Met EntryPlacement::stageFile(EntryPlan& plan, std::size_t index, const std::string& target) {
    if (!linkedWhenStaged(plan, plan.items[index])) return copyFile(plan, index, target);
    if (askedLinks_.size() >= kLinksAtOnce) makeLinkBatch();
    if (plan.linksRefused) return copyInsteadOfLink(plan, index, target);
    askedLinks_.push_back(AskedLink{plan.entry, index, target, LinkResult::Unavailable, FileFacts()});
    return Met::done();
}

void EntryPlacement::makeAskedLinks() {
    while (!askedLinks_.empty() && !stopped()) makeLinkBatch();
}

void EntryPlacement::makeLinkBatch() {
    std::vector<AskedLink> links;
    links.swap(askedLinks_);
    processes_.runConcurrently(
        links.size(),
        [&](std::size_t i) {
            AskedLink& link = links[i];
            if (stopped()) return;
            link.result = fs_.createHardLink(plans_[link.entry].items[link.item].source, link.target, link.facts);
        },
        [this] { pacer_.step(); });
    for (const AskedLink& link : links) {
        if (!stepUnlessStopped(pacer_, stop_) || lackedRoom_) return;
        settleLink(link);
    }
}

// Where the link could not be made, the file is staged as it would have
// been without one, and what that met is its own entry's.
void EntryPlacement::settleLink(const AskedLink& link) {
    EntryPlan& plan = plans_[link.entry];
    const PlannedItem& item = plan.items[link.item];
    if (link.result == LinkResult::Made) {
        linked_.push_back(LinkedFile{plan.entry, item.source, link.target, link.facts});
        recordStagedFolder(plan, link.target);
        plan.size.addFile(item.size);
        addStaged(item.size);
        return;
    }
    if (link.result == LinkResult::Refused) {
        if (nameTaken(link.target)) {
            // A copy could not have the name either.
            markNotStaged(plan, link.item, EntryReason::SameName);
            if (link.item == 0) placeTopLevelInNextFolder(plan);
            return;
        }
        // A file system without links refuses every one: the rest of the
        // entry is copied without asking again.
        plan.linksRefused = true;
    }
    const Met copied = copyInsteadOfLink(plan, link.item, link.target);
    if (!copied.ok) markNotStaged(plan, link.item, copied.reason);
}

// Not counted before staging began: let through only while the room left
// for such copies takes it.
Met EntryPlacement::copyInsteadOfLink(EntryPlan& plan, std::size_t index, const std::string& target) {
    if (unforeseen_.take(plan.items[index].size)) return copyFile(plan, index, target);
    lackedRoom_ = true;
    return Met::failed(EntryReason::DiskFull);
}

void EntryPlacement::markNotStaged(EntryPlan& plan, std::size_t index, EntryReason reason) {
    if (index > 0) {
        leaveOut(plan, plan.items[index].path, reason);
        return;
    }
    // A file on its own: placed nowhere.
    plan.placed.clear();
    plan.reason = reason;
}

// Read from the staged path itself, not from the folders' count, so that the
// check stands apart from what it checks.
void EntryPlacement::recordStagedFolder(EntryPlan& plan, const std::string& target) {
    // Anywhere but in a numbered folder it lies where no name of the tool's leads.
    const bool inStaging = target.compare(0, stagingPath_.size(), stagingPath_) == 0;
    const std::size_t end = target.find('\\', stagingPath_.size());
    const std::string folder = target.substr(stagingPath_.size(), end - stagingPath_.size());
    plan.stagedIn.insert(inStaging ? StagingFolders::numberOf(folder) : StagingFolders::kUnlimited);
}

Met EntryPlacement::copyFile(EntryPlan& plan, std::size_t index, const std::string& target) {
    const PlannedItem& item = plan.items[index];
    FileFacts facts;
    // Nobody can vouch for the bytes of a file another program is writing:
    // it is not packed, as one that cannot be read.
    if (!fs_.fileFactsForReading(item.source, facts)) return failed(item.source);
    if (facts.heldForWriting)
        return Met::failed(facts.readRefused ? EntryReason::Locked : EntryReason::HeldForWriting);
    const unsigned long long before = stagedBytes_;
    const auto staged = [this, before](unsigned long long done) {
        progress_.staging(before + done, totalBytes_);
        return stepUnlessStopped(pacer_, stop_) && !lackedRoom_;
    };
    if (!fs_.copyInPieces(item.source, target, CopyLifetime::Temporary, staged))
        return Met::failed(stagingCopyReasonOf(fs_.lastFailure(), item.source));
    if (changedSince(fs_, item.source, facts)) plan.changed = true;
    recordStagedFolder(plan, target);
    plan.size.addFile(item.size);
    addStaged(item.size);
    return Met::done();
}

void EntryPlacement::addStaged(unsigned long long bytes) {
    stagedBytes_ += bytes;
    progress_.staging(stagedBytes_, totalBytes_);
}
