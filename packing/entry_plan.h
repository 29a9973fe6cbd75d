#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "job_progress.h"
#include "job_report.h"
#include "job_script.h"

// A file or folder of an entry, by its path in the archive.
struct PlannedItem {
    std::string source;
    std::string parent;    // member path of its folder, "" at the top
    std::string path;      // member path, '\' between the parts
    std::string toolName;  // the same with '/', as the tool is given it
    bool isFolder;
    bool readOnly;
    unsigned long long size;
};

// What one entry is made of, surveyed before anything is staged, and what
// staging it met.
struct EntryPlan {
    std::size_t entry = 0;
    bool stageable = false;
    int sameAs = -1;        // an earlier entry of the same path
    bool complete = true;   // every part of a folder could be listed and staged
    bool onWorkVolume = false;
    bool linksRefused = false;
    // A file of it changed while it was copied, or since it was linked.
    bool changed = false;
    std::vector<PlannedItem> items;
    std::vector<ToolName> placed;
    std::set<std::size_t> stagedIn;  // the numbered folders something of it was put in
    ArchiveSize size;  // of what is placed
    // Why the entry itself could not be staged.
    EntryReason reason = EntryReason::Unreadable;
    int keeper = -1;  // the entry that keeps its name
    std::vector<LeftOut> leftOut;
    std::size_t leftOutCount = 0;
};

// What one step with a file or folder met: done, or the reason it was not.
struct Met {
    static Met done() { return Met{true, EntryReason::Unreadable}; }
    static Met failed(EntryReason reason) { return Met{false, reason}; }
    bool ok;
    EntryReason reason;
};

// A part of a folder entry is not packed; the rest still is.
void leaveOut(EntryPlan& plan, const std::string& path, EntryReason reason);

// Whether the file is staged as a second name (unless the file system
// refuses one): on the work folder's volume, and not read-only, since a
// link shares its attributes with the user's file and a read-only one could
// be deleted only by changing the user's file. Anything else is copied.
inline bool linkedWhenStaged(const EntryPlan& plan, const PlannedItem& item) {
    return plan.onWorkVolume && !item.readOnly;
}
