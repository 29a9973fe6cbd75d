#include "staging.h"

#include <algorithm>
#include <unordered_map>

#include "../services/utf8_text.h"
#include "failure_reasons.h"
#include "system_folder.h"
#include "work_folder.h"

namespace {

// The number a numbered staging folder's name spells, or kUnlimited for any
// other name: nine digits are more folders than any job makes.
std::size_t folderNumber(const std::string& name) {
    if (name.empty() || name.size() > 9) return StagingFolders::kUnlimited;
    std::size_t number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return StagingFolders::kUnlimited;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number;
}

}  // namespace

void EntryStaging::stageEntries(std::size_t count) {
    WorkFolder work(fs_);
    stagingPath_ = work.stagingPath();
    workVolume_ = fs_.volumeOf(work.path());
    redirectedSystemFolder_ = fs_.redirectedSystemFolder();
    literalNames_ = false;
    for (std::size_t i = 0; i < count; ++i)
        literalNames_ = literalNames_ || needsLiteralNames(files_.entry(i).memberName);
    folders_ = StagingFolders(literalNames_ ? StagingFolders::kUnlimited : kFolderLimit, firstFreeFolder());

    survey(count);
    if (stopped()) return;
    staged_.clear();
    toolNames_.clear();
    linked_.clear();
    pendingLinks_.clear();
    firstChanged_ = -1;
    changed_.assign(count, 0);
    archiveSize_ = ArchiveSize();
    stagedBytes_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        pacer_.step();
        if (stopped()) return;
        if (plans_[i].sameAs < 0) stageEntry(plans_[i]);
    }
    // A link that could not be made may stage its file anew.
    while (!pendingLinks_.empty() && !stopped()) makePendingLinks();
    if (stopped()) return;
    // Whatever staging left in a folder the tool is not sent to would be
    // missing from the archive without a word: counted missing instead.
    for (Plan& plan : plans_)
        if (!namedWhereStaged(plan)) plan.complete = false;
    for (std::size_t i = 0; i < count; ++i) {
        // The same path listed again is the same file: it shares the first
        // one's outcome, and the tool is given its names once more.
        const Plan& plan = plans_[i];
        const Plan& named = plan.sameAs >= 0 ? plans_[static_cast<std::size_t>(plan.sameAs)] : plan;
        staged_.push_back(outcomeOf(named));
        toolNames_.insert(toolNames_.end(), named.placed.begin(), named.placed.end());
        archiveSize_ += named.size;
    }
}

// The numbered folders start past any an earlier job's clean-up had to leave
// (a reader still held a file there): a name left in them is neither in the
// way of this job's nor walked by its tool. The next clean-up removes them.
std::size_t EntryStaging::firstFreeFolder() {
    std::vector<FolderItem> left;
    if (!fs_.listFolder(stagingPath_, left, [this] { return stepUnlessStopped(); })) return 0;
    std::size_t first = 0;
    for (const FolderItem& item : left) {
        const std::size_t number = folderNumber(item.name);
        if (number != StagingFolders::kUnlimited && number >= first) first = number + 1;
    }
    return first;
}

int EntryStaging::firstMissing() const {
    for (std::size_t i = 0; i < staged_.size(); ++i)
        if (staged_[i] != Staged::Whole) return static_cast<int>(i);
    return -1;
}

int EntryStaging::firstChanged() {
    // A call or two to the file system a file, many thousand times over:
    // made several at once.
    std::vector<char> changed(linked_.size(), 0);
    processes_.runConcurrently(
        linked_.size(), [&](std::size_t i) { changed[i] = !stopped() && linkedChanged(linked_[i]); },
        [this] { pacer_.step(); });
    for (std::size_t i = 0; i < linked_.size(); ++i)
        if (changed[i]) noteChanged(linked_[i].entry);
    linked_.clear();
    return firstChanged_;
}

// Asked through the staged name, which the clean-up would delete next
// anyway: one open of the file serves both. Sharing belongs to the file,
// whichever name opens it, so a writer holding it under the user's name
// shows. The user's name is looked up as well: a file saved anew under it,
// or deleted, is not the file that was packed.
bool EntryStaging::linkedChanged(const Linked& file) {
    FileFacts now;
    if (!fs_.fileFactsForReadingThenDelete(file.staged, now) || now.heldForWriting ||
        !sameSizeAndTime(now, file.facts))
        return true;
    if (fs_.fileFacts(file.source, now) && sameSizeAndTime(now, file.facts)) return false;
    // A file system may tell a name's size and time from its folder's entry,
    // which can lag behind the file: asked of the file itself before it
    // counts as changed.
    return changedSince(file.source, file.facts);
}

bool EntryStaging::sameSizeAndTime(const FileFacts& a, const FileFacts& b) {
    return a.size == b.size && a.lastWrite == b.lastWrite;
}

// A file cut short or saved again shows in its size or last-write time. One
// that a writer still holds may not: Windows need not move the time until
// the writer closes it, nor at all for writes through a mapped view.
bool EntryStaging::changedSince(const std::string& source, const FileFacts& before) {
    FileFacts now;
    return !fs_.fileFactsForReading(source, now) || now.heldForWriting || !sameSizeAndTime(now, before);
}

void EntryStaging::noteChanged(std::size_t entry) {
    if (entry < changed_.size()) changed_[entry] = 1;
    const int index = static_cast<int>(entry);
    if (firstChanged_ < 0 || index < firstChanged_) firstChanged_ = index;
}

// Everything is listed before anything is staged, so that the bar can
// follow the bytes staged out of all there are.
void EntryStaging::survey(std::size_t count) {
    plans_.clear();
    volumes_.clear();
    totalBytes_ = 0;
    // The first entry listed under each name: many thousand dropped files
    // are not each compared with all before them.
    std::unordered_map<std::string, std::size_t> firstNamed;
    for (std::size_t i = 0; i < count; ++i) {
        pacer_.step();
        if (stopped()) return;
        const std::size_t first = firstNamed.emplace(files_.entry(i).memberName, i).first->second;
        plans_.push_back(surveyEntry(i, first));
        plans_.back().entry = i;
        for (const Item& item : plans_.back().items) totalBytes_ += item.size;
    }
}

// `firstNamed`: the first entry listed under the same name, which keeps it.
EntryStaging::Plan EntryStaging::surveyEntry(std::size_t index, std::size_t firstNamed) {
    Plan plan;
    // A copy: a drop while the job dispatches events may move the list's entries.
    const FileEntry entry = files_.entry(index);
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
        if (files_.entry(firstNamed).sourcePath == entry.sourcePath) plan.sameAs = static_cast<int>(firstNamed);
        plan.reason = EntryReason::SameName;
        plan.keeper = static_cast<int>(firstNamed);
        return plan;
    }

    // What the user dropped, not what this process would be shown instead.
    const std::string source = pathPastRedirection(entry.sourcePath, redirectedSystemFolder_);
    FileFacts facts;
    if (!fs_.fileFacts(source, facts)) {
        plan.reason = failureReason(source);
        return plan;
    }
    const Item top{source, std::string(), entry.memberName, entry.memberName,
                   facts.isFolder,   facts.readOnly, facts.isFolder ? 0 : facts.size};
    plan.items.push_back(top);
    if (top.isFolder && !surveyFolder(top, plan)) {
        Plan none;
        none.reason = met_;
        return none;
    }
    plan.stageable = true;
    plan.onWorkVolume = onWorkVolume(entry);
    return plan;
}

bool EntryStaging::surveyFolder(const Item& folder, Plan& plan) {
    pacer_.step();
    std::vector<FolderItem> listed;
    if (!fs_.listFolder(folder.source, listed, [this] { return stepUnlessStopped(); })) {
        // Cut short by a stop: no reason of the folder's.
        if (stopped()) return true;
        met_ = failureReason(folder.source);
        return false;
    }
    // Windows reads the doubled backslash after a dropped "folder\\" as one.
    const std::string from = folder.source + '\\';
    for (const FolderItem& found : listed) {
        pacer_.step();
        if (stopped()) return true;
        // Links are not followed: what they lead to lies outside the folder,
        // and a link to an enclosing folder would never end.
        if (found.isLink) continue;
        // The rest of the folder is still staged: it is what the user asked for.
        if (!toolCanRead(found.name)) {
            leaveOut(plan, folder.path + '\\' + found.name, EntryReason::NoUtf8Spelling);
            continue;
        }
        const Item item{from + found.name,      folder.path,    folder.path + '\\' + found.name,
                        folder.toolName + '/' + found.name, found.isFolder, found.readOnly,
                        found.isFolder ? 0 : found.size};
        const std::size_t at = plan.items.size();
        plan.items.push_back(item);
        // A folder that cannot be listed is left out with all it holds.
        if (item.isFolder && !surveyFolder(item, plan)) {
            plan.items.resize(at);
            leaveOut(plan, item.path, met_);
        }
    }
    return true;
}

bool EntryStaging::onWorkVolume(const FileEntry& entry) {
    // Asked once per folder the entries come from: most come from one.
    const std::size_t name = entry.sourcePath.rfind(entry.memberName);
    const std::string folder = entry.sourcePath.substr(0, name == std::string::npos ? entry.sourcePath.size() : name);
    auto known = volumes_.find(folder);
    if (known == volumes_.end()) known = volumes_.emplace(folder, fs_.volumeOf(folder)).first;
    // Drive letters and share names compare without regard to case.
    return !workVolume_.empty() && foldedCase(known->second) == foldedCase(workVolume_);
}

// The tool reads its names in UTF-8. A name with an unpaired surrogate has
// no UTF-8 spelling: any the tool were given would name another file.
bool EntryStaging::toolCanRead(const std::string& name) { return isUtf8(name); }

void EntryStaging::stageEntry(Plan& plan) {
    if (!plan.stageable || !putTopLevel(plan)) return;
    for (std::size_t i = 1; i < plan.items.size(); ++i) {
        pacer_.step();
        if (stopped()) return;
        if (!put(plan, i, place(plan.items[i]))) leaveOut(plan, plan.items[i].path, met_);
    }
}

// The file or folder itself is placed first, and named to the tool.
EntryStaging::Staged EntryStaging::outcomeOf(const Plan& plan) {
    if (plan.placed.empty()) return Staged::None;
    return plan.complete ? Staged::Whole : Staged::Part;
}

bool EntryStaging::putTopLevel(Plan& plan) {
    const std::string target = place(plan.items.front());
    if (put(plan, 0, target)) return true;
    plan.reason = met_;
    return nameTaken(target) && putInNextFolder(plan);
}

// Taken already under a name the file system does not tell apart from
// this one (it ignores letter case); in the next staging folder the two
// are apart, and the archive holds both. Asked only once staging failed:
// a look before every entry would cost a call to the file system each.
bool EntryStaging::nameTaken(const std::string& target) { return fs_.fileExists(target); }

bool EntryStaging::putInNextFolder(Plan& plan) {
    return folders_.moveOn() && put(plan, 0, place(plan.items.front()));
}

std::string EntryStaging::place(const Item& item) {
    for (const std::string& folder : folders_.makeRoom(item.parent)) fs_.createDirectory(stagingPath_ + folder);
    return stagingPath_ + std::to_string(folders_.current()) + '\\' + item.path;
}

bool EntryStaging::put(Plan& plan, std::size_t index, const std::string& target) {
    const Item& item = plan.items[index];
    // The folder `target` lies in, asked before a file is staged: a batch of
    // links settled meanwhile may send another entry on to the next folder.
    const std::size_t folder = folders_.current();
    if (item.isFolder) {
        if (!fs_.createDirectory(target)) {
            met_ = entryReasonOf(fs_.lastFailure(), item.source);
            return false;
        }
        folders_.folderMade(item.path, item.parent);
        plan.size.addFolder();
        noteStaged(plan, target);
    } else if (!stageFile(plan, index, target)) {
        return false;
    }
    // The tool walks what it is given: an entry is named once in each
    // numbered folder it lies in.
    if (plan.placed.empty() || plan.placed.back().folder != folder)
        plan.placed.push_back(ToolName{folder, plan.items.front().toolName});
    return true;
}

// Taken as staged until the link is made, with many others at once: under
// Wine each is three calls to another process, which answers several
// threads' calls faster than one thread's.
bool EntryStaging::stageFile(Plan& plan, std::size_t index, const std::string& target) {
    const Item& item = plan.items[index];
    // A link shares its attributes with the user's file: a read-only one
    // could be deleted only by changing the user's file.
    if (!plan.onWorkVolume || item.readOnly) return copyFile(plan, index, target);
    if (pendingLinks_.size() >= kLinksAtOnce) makePendingLinks();
    if (plan.linksRefused) return copyFile(plan, index, target);
    pendingLinks_.push_back(PendingLink{plan.entry, index, target, LinkResult::Unavailable, FileFacts()});
    return true;
}

void EntryStaging::makePendingLinks() {
    std::vector<PendingLink> links;
    links.swap(pendingLinks_);
    processes_.runConcurrently(
        links.size(),
        [&](std::size_t i) {
            PendingLink& link = links[i];
            if (stopped()) return;
            link.result = fs_.createHardLink(plans_[link.entry].items[link.item].source, link.target, link.facts);
        },
        [this] { pacer_.step(); });
    for (const PendingLink& link : links) {
        pacer_.step();
        if (stopped()) return;
        settle(link);
    }
}

// Where the link could not be made, the file is staged as it would have
// been without one.
void EntryStaging::settle(const PendingLink& link) {
    Plan& plan = plans_[link.entry];
    const Item& item = plan.items[link.item];
    if (link.result == LinkResult::Made) {
        linked_.push_back(Linked{plan.entry, item.source, link.target, link.facts});
        noteStaged(plan, link.target);
        plan.size.addFile(item.size);
        addStaged(item.size);
        return;
    }
    if (link.result == LinkResult::Refused) {
        if (nameTaken(link.target)) {
            // A copy could not have the name either.
            lose(plan, link.item, EntryReason::SameName);
            if (link.item == 0) putInNextFolder(plan);
            return;
        }
        // A file system without links refuses every one: the rest of the
        // entry is copied without asking again.
        plan.linksRefused = true;
    }
    if (!copyFile(plan, link.item, link.target)) lose(plan, link.item, met_);
}

void EntryStaging::lose(Plan& plan, std::size_t index, EntryReason reason) {
    if (index > 0) {
        leaveOut(plan, plan.items[index].path, reason);
        return;
    }
    // A file on its own: placed nowhere.
    plan.placed.clear();
    plan.reason = reason;
}

void EntryStaging::leaveOut(Plan& plan, const std::string& path, EntryReason reason) {
    plan.complete = false;
    if (plan.leftOut.size() < JobReport::kLeftOutKept) plan.leftOut.push_back(LeftOut{path, reason});
    ++plan.leftOutCount;
}

// Asked right after the failed call, before anything else.
EntryReason EntryStaging::failureReason(const std::string& path) {
    return entryReasonOf(fs_.lastFailure(), path);
}

std::vector<EntryOutcome> EntryStaging::outcomes() const {
    std::vector<EntryOutcome> outcomes;
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        const Plan& plan = plans_[i];
        const Plan& named = plan.sameAs >= 0 ? plans_[static_cast<std::size_t>(plan.sameAs)] : plan;
        const bool changed = named.entry < changed_.size() && changed_[named.entry];
        if (staged_[i] == Staged::Whole && !changed) continue;
        EntryOutcome outcome;
        outcome.row = static_cast<int>(i);
        if (staged_[i] == Staged::None) {
            outcome.reason = named.reason;
            outcome.keeper = named.keeper;
        } else if (changed) {
            outcome.reason = EntryReason::Changed;
        } else {
            outcome.reason = EntryReason::PartLeftOut;
            outcome.leftOut = named.leftOut;
            outcome.leftOutCount = named.leftOutCount;
        }
        outcomes.push_back(outcome);
    }
    return outcomes;
}

// Read from the staged path itself, not from the folders' count, so that the
// check stands apart from what it checks.
void EntryStaging::noteStaged(Plan& plan, const std::string& target) {
    // Anywhere but in a numbered folder it lies where no name of the tool's leads.
    const bool inStaging = target.compare(0, stagingPath_.size(), stagingPath_) == 0;
    const std::size_t end = target.find('\\', stagingPath_.size());
    plan.stagedIn.insert(inStaging ? folderNumber(target.substr(stagingPath_.size(), end - stagingPath_.size()))
                                   : StagingFolders::kUnlimited);
}

bool EntryStaging::namedWhereStaged(const Plan& plan) {
    for (const std::size_t folder : plan.stagedIn) {
        const auto named = std::find_if(plan.placed.begin(), plan.placed.end(),
                                        [folder](const ToolName& name) { return name.folder == folder; });
        if (named == plan.placed.end()) return false;
    }
    return true;
}

bool EntryStaging::copyFile(Plan& plan, std::size_t index, const std::string& target) {
    const Item& item = plan.items[index];
    FileFacts facts;
    // Nobody can vouch for the bytes of a file another program is writing:
    // it is not packed, as one that cannot be read.
    if (!fs_.fileFactsForReading(item.source, facts)) {
        met_ = failureReason(item.source);
        return false;
    }
    if (facts.heldForWriting) {
        met_ = facts.readRefused ? EntryReason::Locked : EntryReason::HeldForWriting;
        return false;
    }
    const unsigned long long before = stagedBytes_;
    const auto staged = [this, before](unsigned long long done) {
        progress_.staging(before + done, totalBytes_);
        pacer_.step();
        return !stopped();
    };
    const bool copied = fs_.copyInPieces(item.source, target, CopyLifetime::Temporary, staged);
    if (!copied) {
        met_ = failureReason(item.source);
        return false;
    }
    if (changedSince(item.source, facts)) noteChanged(plan.entry);
    noteStaged(plan, target);
    plan.size.addFile(item.size);
    addStaged(item.size);
    return true;
}

void EntryStaging::addStaged(unsigned long long bytes) {
    stagedBytes_ += bytes;
    progress_.staging(stagedBytes_, totalBytes_);
}
