#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "../filelist/file_list.h"
#include "../services/file_operations.h"
#include "../services/process_operations.h"

// Puts the listed entries into the work folder's staging folder, each under
// its member name: a file as a copy, a folder as a copy of everything in it.
// Remembers which entries could not be staged: those are not in the archive.
class EntryStaging {
public:
    EntryStaging(const FileList& files, FileOperations& fs, ProcessOperations& processes)
        : files_(files), fs_(fs), processes_(processes) {}

    // Stages entries 0 to count-1 in list order, dispatching pending events
    // before each file.
    void stageEntries(std::size_t count);

    // The names to give the tool, in list order: one per entry staged in
    // whole or in part.
    const std::vector<std::string>& toolNames() const { return toolNames_; }
    // The first entry that could not be staged, or -1.
    int firstMissing() const;

private:
    // A folder can be staged in part: what could be staged is still packed.
    enum class Staged { Whole, Part, None };

    Staged stageEntry(std::size_t index);
    Staged stageFolder(const std::string& source, const std::string& target);
    bool stageFile(const std::string& source, const std::string& target);

    const FileList& files_;
    FileOperations& fs_;
    ProcessOperations& processes_;
    std::vector<Staged> staged_;
    std::vector<std::string> toolNames_;
};
