#pragma once
#include <cstddef>
#include <string>

#include "../filelist/file_list.h"
#include "../services/file_operations.h"
#include "../services/process_operations.h"
#include "stop_request.h"

// Whether the first `count` entries of `files`, or the destination, lie in
// the work folder (which every job deletes): `row` is the first such entry,
// or -1 when only the destination lies there. Asked of the file system
// entry by entry, which for thousands of folders takes seconds: events are
// dispatched as it goes, and a stop request ends it early, holding nothing
// (the caller then looks at the request).
bool workFolderHoldsAny(const FileList& files, std::size_t count, const std::string& destination,
                        FileOperations& fs, ProcessOperations& processes, const StopRequest& stop, int& row);
