#pragma once
#include <string>

#include "../services/file_operations.h"
#include "job_report.h"

// The reasons a job gives, read from what the file system answered.

// An entry's file or folder named `name` could not be read or staged.
EntryReason entryReasonOf(FileFailure failure, const std::string& name);
// A copy of an entry's file `name` into the work folder failed: where the
// writing failed, the work folder's reason, not one of reading.
EntryReason stagingCopyReasonOf(FileFailure failure, const std::string& name);
// The archive could not be put at the destination.
JobReason destinationReasonOf(FileFailure failure);
// The tool, the script or the names could not be written to the work folder.
JobReason workFolderReasonOf(FileFailure failure);
