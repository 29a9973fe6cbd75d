#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "../filelist/file_list.h"
#include "../services/file_operations.h"
#include "entry_plan.h"
#include "event_pacer.h"
#include "stop_request.h"

// Everything the listed entries hold, listed before anything is staged, so
// that the bar can follow the bytes staged out of all there are.
struct StagingSurvey {
    std::vector<EntryPlan> plans;  // by entry
    unsigned long long totalBytes = 0;
};

// Surveys entries 0 to count-1 in list order: what each holds and its
// sizes, or why it is refused before anything is staged (no name, a name
// the tool cannot read, a second entry of the same name, gone). `workVolume`
// is the volume of the work folder, where a file may be staged as a link.
// A stop ends it at its next piece, with fewer plans than entries.
StagingSurvey surveyEntries(const FileList& files, std::size_t count, FileOperations& fs,
                            const std::string& workVolume, EventPacer& pacer, const StopRequest& stop);
