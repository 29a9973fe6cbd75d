#include "staging.h"

#include <algorithm>

#include "disk_room.h"
#include "entry_placement.h"
#include "staging_folders.h"
#include "staging_survey.h"
#include "work_folder.h"

void EntryStaging::stageEntries(std::size_t count) {
    WorkFolder work(fs_);
    const std::string stagingPath = work.stagingPath();
    const std::string workVolume = fs_.volumeOf(work.path());
    literalNames_ = false;
    for (std::size_t i = 0; i < count; ++i)
        literalNames_ = literalNames_ || needsLiteralNames(files_.entry(i).memberName);
    StagingFolders folders(literalNames_ ? StagingFolders::kUnlimited : kFolderLimit, firstFreeFolder(stagingPath));

    StagingSurvey survey = surveyEntries(files_, count, fs_, workVolume, pacer_, stop_);
    plans_ = std::move(survey.plans);
    staged_.clear();
    toolNames_.clear();
    linked_.clear();
    archiveSize_ = ArchiveSize();
    if (stop_.requested()) return;
    CopyRoom unforeseen;
    lackedRoom_ = !roomForCopies(work.path(), unforeseen);
    if (lackedRoom_) return;

    EntryPlacement placement(plans_, stagingPath, std::move(folders), survey.totalBytes, unforeseen, fs_,
                             processes_, progress_, pacer_, stop_);
    for (std::size_t i = 0; i < count && !placement.lackedRoom(); ++i) {
        if (!stepUnlessStopped(pacer_, stop_)) return;
        if (plans_[i].sameAs < 0) placement.placeEntry(plans_[i]);
    }
    placement.makeAskedLinks();
    linked_ = placement.takeLinkedFiles();
    lackedRoom_ = placement.lackedRoom();
    if (stop_.requested() || lackedRoom_) return;
    // Whatever staging left in a folder the tool is not sent to would be
    // missing from the archive without a word: counted missing instead.
    for (EntryPlan& plan : plans_)
        if (!namedWhereStaged(plan)) plan.complete = false;
    for (std::size_t i = 0; i < count; ++i) {
        // The same path listed again is the same file: it shares the first
        // one's outcome, and the tool is given its names once more.
        const EntryPlan& named = namedPlan(i);
        staged_.push_back(outcomeOf(named));
        toolNames_.insert(toolNames_.end(), named.placed.begin(), named.placed.end());
        archiveSize_ += named.size;
    }
}

// The copies are asked for before the first is made: a job never fills the
// temporary folder's disk (the system's, as a rule) only to fail. A file
// whose link cannot be made is copied too, but that is known only once the
// link is tried: what is left once the known copies are counted is
// `unforeseen`, the room for those.
bool EntryStaging::roomForCopies(const std::string& workPath, CopyRoom& unforeseen) const {
    unsigned long long copied = 0;
    for (const EntryPlan& plan : plans_)
        for (const PlannedItem& item : plan.items)
            if (!item.isFolder && !linkedWhenStaged(plan, item)) copied += item.size;
    unsigned long long room = 0;
    if (!roomOn(fs_, workPath, kTemporaryVolumeKeptFree, room)) return true;
    if (copied > room) return false;
    unforeseen = CopyRoom(room - copied);
    return true;
}

// The numbered folders start past any an earlier job's clean-up had to leave
// (a reader still held a file there): a name left in them is neither in the
// way of this job's nor walked by its tool. The next clean-up removes them.
std::size_t EntryStaging::firstFreeFolder(const std::string& stagingPath) {
    std::vector<FolderItem> left;
    if (!fs_.listFolder(stagingPath, left, [this] { return stepUnlessStopped(pacer_, stop_); })) return 0;
    std::size_t first = 0;
    for (const FolderItem& item : left) {
        const std::size_t number = StagingFolders::numberOf(item.name);
        if (number != StagingFolders::kUnlimited && number >= first) first = number + 1;
    }
    return first;
}

const EntryPlan& EntryStaging::namedPlan(std::size_t index) const {
    const EntryPlan& plan = plans_[index];
    return plan.sameAs >= 0 ? plans_[static_cast<std::size_t>(plan.sameAs)] : plan;
}

int EntryStaging::firstMissing() const {
    for (std::size_t i = 0; i < staged_.size(); ++i)
        if (staged_[i] != Staged::Whole) return static_cast<int>(i);
    return -1;
}

int EntryStaging::firstChanged() {
    for (const std::size_t entry : entriesChangedSinceLinked(linked_, fs_, processes_, pacer_, stop_))
        plans_[entry].changed = true;
    linked_.clear();
    for (std::size_t i = 0; i < plans_.size(); ++i)
        if (plans_[i].changed) return static_cast<int>(i);
    return -1;
}

// The file or folder itself is placed first, and named to the tool.
EntryStaging::Staged EntryStaging::outcomeOf(const EntryPlan& plan) {
    if (plan.placed.empty()) return Staged::None;
    return plan.complete ? Staged::Whole : Staged::Part;
}

bool EntryStaging::namedWhereStaged(const EntryPlan& plan) {
    for (const std::size_t folder : plan.stagedIn) {
        const auto named = std::find_if(plan.placed.begin(), plan.placed.end(),
                                        [folder](const ToolName& name) { return name.folder == folder; });
        if (named == plan.placed.end()) return false;
    }
    return true;
}

std::vector<EntryOutcome> EntryStaging::outcomes() const {
    std::vector<EntryOutcome> outcomes;
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        const EntryPlan& named = namedPlan(i);
        if (staged_[i] == Staged::Whole && !named.changed) continue;
        EntryOutcome outcome;
        outcome.row = static_cast<int>(i);
        if (staged_[i] == Staged::None) {
            outcome.reason = named.reason;
            outcome.keeper = named.keeper;
        } else if (named.changed) {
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
