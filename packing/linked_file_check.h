#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "../services/file_operations.h"
#include "../services/process_operations.h"
#include "event_pacer.h"
#include "stop_request.h"

// A file staged as a second name, as it was when it was linked: the tool
// reads it later.
struct LinkedFile {
    std::size_t entry;
    std::string source;
    std::string staged;
    FileFacts facts;
};

// A file cut short or saved again shows in its size or last-write time. One
// that a writer still holds may not: Windows need not move the time until
// the writer closes it, nor at all for writes through a mapped view.
bool changedSince(FileOperations& fs, const std::string& source, const FileFacts& before);

// Once the tool has read them: the entries of the linked files that changed
// since they were linked, or that a writer held then, in no particular
// order. Deletes each staged name as it asks. A stop leaves the rest unasked.
std::vector<std::size_t> entriesChangedSinceLinked(const std::vector<LinkedFile>& linked, FileOperations& fs,
                                                   ProcessOperations& processes, EventPacer& pacer,
                                                   const StopRequest& stop);
