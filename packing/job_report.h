#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Why an entry, or a file or folder inside a dropped folder, was not packed.
enum class EntryReason {
    NotFound,
    // Another program holds it so that it cannot be read.
    Locked,
    // Another program has it open for writing: nobody can vouch for its bytes.
    HeldForWriting,
    // It changed while it was packed.
    Changed,
    // A second entry of the same name; `keeper` is the row that keeps it.
    SameName,
    // Windows programs cannot open a name that ends in a dot or a space.
    NameEndsInDotOrSpace,
    // A name with an unpaired surrogate, which no UTF-8 text can spell.
    NoUtf8Spelling,
    // A drive's root, or a path without a folder: no name to store it under.
    NoName,
    // No right to read it, or it is being deleted: Windows answers a file
    // that is deleted while another program holds it as one not to be read.
    NoRights,
    // The share or host it lies on does not answer.
    NetworkUnreachable,
    // The work folder's disk is full.
    DiskFull,
    // Its copy could not be made in the work folder, though the file could
    // be read (the copy's name was taken).
    WorkFolderUnwritable,
    // The entry lies in the work folder, which every job deletes.
    InWorkFolder,
    // Some of what a folder holds was left out (listed in `leftOut`).
    PartLeftOut,
    // It could not be read, and the system said nothing more telling.
    Unreadable,
};

// Why the job as a whole put no archive at the destination.
enum class JobReason {
    None,
    Stopped,
    NoWorkFolder,
    WorkFolderUnwritable,
    WorkDiskFull,
    // The temporary folder's volume has too little room for what the job
    // would write there, less the room every job leaves free.
    WorkDiskTooSmall,
    // A file the script runs was not, once held, what was written: another
    // program changed it or holds it.
    WorkFileChanged,
    DestinationInWorkFolder,
    DestinationReadOnly,
    DestinationIsFolder,
    DestinationNoRights,
    DestinationHeld,
    DestinationDiskFull,
    // The destination's volume, another than the work folder's, has too
    // little room for the archive.
    DestinationDiskTooSmall,
    // The destination's file system holds no file as large as the archive
    // (a FAT stick's 4 GiB).
    DestinationTooSmallForArchive,
    DestinationUnwritable,
    ToolNotStarted,
    ToolFailed,
    LockNotHad,
};

// A file or folder inside a dropped folder that was left out.
struct LeftOut {
    std::string path;  // below the entry's own name, '\' between the parts
    EntryReason reason;
};

// An entry (a row of the list) that is not in the archive, or not whole.
struct EntryOutcome {
    int row = -1;
    EntryReason reason = EntryReason::Unreadable;
    int keeper = -1;  // for SameName: the row that keeps the name, -1 once deleted
    // For SameName: the path of the entry packed under the name, which names
    // it however the rows move or go after the job.
    std::string keeperPath;
    // For PartLeftOut: the first of what was left out, and how many in all.
    std::vector<LeftOut> leftOut;
    std::size_t leftOutCount = 0;
};

// What a job met: each entry not packed with its reason, in list order, and
// the reason the job put nothing in place where it did not.
struct JobReport {
    // Paths left out of one folder that are kept by name.
    static constexpr std::size_t kLeftOutKept = 5;

    JobReason job = JobReason::None;
    std::vector<EntryOutcome> entries;

    bool empty() const { return job == JobReason::None && entries.empty(); }
    // The entry of `row`, or nullptr when that row was packed.
    const EntryOutcome* entryOf(int row) const;

    // The list's row `row` was deleted: its entry leaves the report and the
    // rows after it move up one. True when that took the report's last
    // entry and the job gave no reason of its own: nothing is left to show.
    bool forgetRow(int row);
    // Every row was deleted.
    bool forgetRows();
};
