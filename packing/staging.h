#pragma once
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../filelist/file_list.h"
#include "../services/file_operations.h"
#include "../services/process_operations.h"
#include "event_pacer.h"
#include "job_progress.h"
#include "job_report.h"
#include "job_script.h"
#include "staging_folders.h"
#include "stop_request.h"

// Puts the listed entries into the work folder's staging folders, each under
// its member name: a file, and every file of a dropped folder, as a second
// name of the user's file where the file system allows it, else as a copy.
// Remembers which entries could not be staged, and why: those are not in the
// archive. A stop request ends each of its loops at its next piece.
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

    // A file or folder of an entry, by its path in the archive.
    struct Item {
        std::string source;
        std::string parent;    // member path of its folder, "" at the top
        std::string path;      // member path, '\' between the parts
        std::string toolName;  // the same with '/', as the tool is given it
        bool isFolder;
        bool readOnly;
        unsigned long long size;
    };
    // What one entry is made of, surveyed before anything is staged.
    struct Plan {
        std::size_t entry = 0;
        bool stageable = false;
        int sameAs = -1;        // an earlier entry of the same path
        bool complete = true;   // every part of a folder could be listed and staged
        bool onWorkVolume = false;
        bool linksRefused = false;
        std::vector<Item> items;
        std::vector<ToolName> placed;
        std::set<std::size_t> stagedIn;  // the numbered folders something of it was put in
        ArchiveSize size;  // of what is placed
        // Why the entry itself could not be staged.
        EntryReason reason = EntryReason::Unreadable;
        int keeper = -1;  // the entry that keeps its name
        std::vector<LeftOut> leftOut;
        std::size_t leftOutCount = 0;
    };

    std::size_t firstFreeFolder();
    void survey(std::size_t count);
    Plan surveyEntry(std::size_t index, std::size_t firstNamed);
    bool surveyFolder(const Item& folder, Plan& plan);
    bool onWorkVolume(const FileEntry& entry);
    static bool toolCanRead(const std::string& name);

    // A second name asked for, made later with others.
    struct PendingLink {
        std::size_t entry;
        std::size_t item;
        std::string target;
        LinkResult result;
        FileFacts facts;
    };
    // Links made at once at most: the bar moves between them.
    static constexpr std::size_t kLinksAtOnce = 512;

    void stageEntry(Plan& plan);
    static Staged outcomeOf(const Plan& plan);
    bool putTopLevel(Plan& plan);
    bool nameTaken(const std::string& target);
    bool putInNextFolder(Plan& plan);
    std::string place(const Item& item);
    bool put(Plan& plan, std::size_t index, const std::string& target);
    bool stageFile(Plan& plan, std::size_t index, const std::string& target);
    void makePendingLinks();
    void settle(const PendingLink& link);
    void lose(Plan& plan, std::size_t index, EntryReason reason);
    static void leaveOut(Plan& plan, const std::string& path, EntryReason reason);
    EntryReason failureReason(const std::string& path);
    void noteStaged(Plan& plan, const std::string& target);
    static bool namedWhereStaged(const Plan& plan);
    bool stopped() const { return stop_.requested(); }
    // Dispatches events (where a stop is asked); false once one is.
    bool stepUnlessStopped() {
        pacer_.step();
        return !stopped();
    }
    bool copyFile(Plan& plan, std::size_t index, const std::string& target);
    void addStaged(unsigned long long bytes);
    bool changedSince(const std::string& source, const FileFacts& before);
    static bool sameSizeAndTime(const FileFacts& a, const FileFacts& b);
    void noteChanged(std::size_t entry);

    // A linked file, as it was when it was linked: the tool reads it later.
    struct Linked {
        std::size_t entry;
        std::string source;
        std::string staged;
        FileFacts facts;
    };
    bool linkedChanged(const Linked& file);

    const FileList& files_;
    FileOperations& fs_;
    ProcessOperations& processes_;
    JobProgress& progress_;
    const StopRequest& stop_;
    EventPacer pacer_;
    StagingFolders folders_{kFolderLimit, 0};
    std::string stagingPath_;
    std::string workVolume_;
    std::string redirectedSystemFolder_;
    std::map<std::string, std::string> volumes_;  // by source folder
    std::vector<Plan> plans_;
    std::vector<Staged> staged_;
    std::vector<ToolName> toolNames_;
    std::vector<Linked> linked_;
    std::vector<PendingLink> pendingLinks_;
    int firstChanged_ = -1;
    std::vector<char> changed_;  // by entry
    // Why the last file or folder that could not be staged was not.
    EntryReason met_ = EntryReason::Unreadable;
    ArchiveSize archiveSize_;
    bool literalNames_ = false;
    unsigned long long totalBytes_ = 0;
    unsigned long long stagedBytes_ = 0;
};
