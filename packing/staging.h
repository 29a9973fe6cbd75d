#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "../filelist/file_list.h"
#include "../services/file_operations.h"
#include "../services/process_operations.h"
#include "disk_room.h"
#include "entry_plan.h"
#include "event_pacer.h"
#include "job_progress.h"
#include "job_report.h"
#include "job_script.h"
#include "linked_file_check.h"
#include "stop_request.h"

// Puts the listed entries into the work folder's staging folders, each under
// its member name: a file, and every file of a dropped folder, as a second
// name of the user's file where the file system allows it, else as a copy.
// Remembers which entries could not be staged, and why: those are not in the
// archive. A stop request ends each of its loops at its next piece.
//
// Three steps, each handing its result on: the survey (staging_survey.h)
// plans every entry, the placement (entry_placement.h) stages the plans and
// records on each what it met, and once the tool has read the files the
// check of the linked ones (linked_file_check.h) marks those that changed.
class EntryStaging {
public:
    // Entries per staging folder.
    static constexpr std::size_t kFolderLimit = 64;

    EntryStaging(const FileList& files, FileOperations& fs, ProcessOperations& processes, JobProgress& progress,
                 const StopRequest& stop)
        : files_(files), fs_(fs), processes_(processes), progress_(progress), stop_(stop), pacer_(processes) {}

    // Stages entries 0 to count-1 in list order, the window answering
    // meanwhile and the bar following the bytes staged.
    void stageEntries(std::size_t count);

    // What the tool is to store, in list order: each staged entry in each
    // numbered staging folder that holds some of it, the tool to take all
    // that lies below.
    const std::vector<ToolName>& toolNames() const { return toolNames_; }
    // True when every entry is in one staging folder and the names
    // must be read literally (a top-level name the tool would take for its
    // own word in a plain names file).
    bool literalNames() const { return literalNames_; }
    // True when staging was given up because the temporary folder's volume
    // could not take the copies and keep its free room: before the first
    // copy, or before one made where a link could not be.
    bool lackedRoom() const { return lackedRoom_; }
    // The first entry that could not be staged, or -1.
    int firstMissing() const;
    // The first entry with a file that changed while it was copied, or since
    // it was linked (asked once the tool has read it), or that a writer held
    // then, or -1: the archive may hold some of its old bytes and some of
    // its new ones.
    int firstChanged();
    // Each entry not packed whole, or changed, with its reason, in list
    // order; asked after firstChanged.
    std::vector<EntryOutcome> outcomes() const;
    // About the size of the archive of everything staged.
    unsigned long long expectedArchiveBytes() const { return archiveSize_.expected(); }

private:
    // A folder can be staged in part: what could be staged is still packed.
    enum class Staged { Whole, Part, None };

    std::size_t firstFreeFolder(const std::string& stagingPath);
    bool roomForCopies(const std::string& workPath, CopyRoom& unforeseen) const;
    static Staged outcomeOf(const EntryPlan& plan);
    static bool namedWhereStaged(const EntryPlan& plan);
    // The plan whose outcome entry `index` shares: its own, or that of the
    // earlier entry of the same path.
    const EntryPlan& namedPlan(std::size_t index) const;

    const FileList& files_;
    FileOperations& fs_;
    ProcessOperations& processes_;
    JobProgress& progress_;
    const StopRequest& stop_;
    EventPacer pacer_;
    std::vector<EntryPlan> plans_;
    std::vector<Staged> staged_;
    std::vector<ToolName> toolNames_;
    std::vector<LinkedFile> linked_;
    ArchiveSize archiveSize_;
    bool literalNames_ = false;
    bool lackedRoom_ = false;
};
