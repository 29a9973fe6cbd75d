#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "../services/file_operations.h"
#include "../services/process_operations.h"
#include "disk_room.h"
#include "entry_plan.h"
#include "event_pacer.h"
#include "job_progress.h"
#include "linked_file_check.h"
#include "staging_folders.h"
#include "stop_request.h"

// Puts surveyed entries into the numbered staging folders, each file as a
// second name of the user's file where the file system allows it, else as a
// copy. Links are asked for and made later, many at once; what each file or
// folder met is recorded on its own entry's plan. A stop ends each loop at
// its next piece.
class EntryPlacement {
public:
    EntryPlacement(std::vector<EntryPlan>& plans, std::string stagingPath, StagingFolders folders,
                   unsigned long long totalBytes, CopyRoom unforeseen, FileOperations& fs,
                   ProcessOperations& processes, JobProgress& progress, EventPacer& pacer, const StopRequest& stop)
        : plans_(plans), stagingPath_(std::move(stagingPath)), folders_(std::move(folders)),
          totalBytes_(totalBytes), unforeseen_(unforeseen), fs_(fs), processes_(processes), progress_(progress),
          pacer_(pacer), stop_(stop) {}

    // Places the entry's file, or its folder and everything in it that can
    // be; a file to be linked is taken as placed until its link is made.
    void placeEntry(EntryPlan& plan);
    // Makes the links still asked for: one that cannot be made may stage its
    // file as a copy, or in the next numbered folder.
    void makeAskedLinks();
    // A copy made where a link could not be would not have fitted in
    // `unforeseen`: nothing more is placed.
    bool lackedRoom() const { return lackedRoom_; }
    // The files staged as links, for the check once the tool has read them.
    std::vector<LinkedFile> takeLinkedFiles() { return std::move(linked_); }

private:
    // A second name asked for, made later with others.
    struct AskedLink {
        std::size_t entry;
        std::size_t item;
        std::string target;
        LinkResult result;
        FileFacts facts;
    };
    // Links made at once at most: the bar moves between them.
    static constexpr std::size_t kLinksAtOnce = 512;

    bool stopped() const { return stop_.requested() || lackedRoom_; }
    bool placeTopLevel(EntryPlan& plan);
    bool placeTopLevelInNextFolder(EntryPlan& plan);
    bool nameTaken(const std::string& target);
    std::string makeRoomFor(const PlannedItem& item);
    Met placeItem(EntryPlan& plan, std::size_t index, const std::string& target);
    Met stageFile(EntryPlan& plan, std::size_t index, const std::string& target);
    Met copyFile(EntryPlan& plan, std::size_t index, const std::string& target);
    Met copyInsteadOfLink(EntryPlan& plan, std::size_t index, const std::string& target);
    void makeLinkBatch();
    void settleLink(const AskedLink& link);
    void markNotStaged(EntryPlan& plan, std::size_t index, EntryReason reason);
    void recordStagedFolder(EntryPlan& plan, const std::string& target);
    void addStaged(unsigned long long bytes);
    // The reason the file system gave for its last failure with `source`.
    Met failed(const std::string& source);

    std::vector<EntryPlan>& plans_;
    const std::string stagingPath_;
    StagingFolders folders_;
    const unsigned long long totalBytes_;
    CopyRoom unforeseen_;
    bool lackedRoom_ = false;
    FileOperations& fs_;
    ProcessOperations& processes_;
    JobProgress& progress_;
    EventPacer& pacer_;
    const StopRequest& stop_;
    std::vector<AskedLink> askedLinks_;
    std::vector<LinkedFile> linked_;
    unsigned long long stagedBytes_ = 0;
};
