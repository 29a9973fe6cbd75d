#pragma once
#include <string>

#include "../services/file_operations.h"

// The file a job completes beside the destination before it takes the
// destination's place (`~1`, `~2`, ...). A job ended from outside (killed,
// a crash, a power cut, the session's end) leaves it there, and the next
// job would pass over its name for good. So the job records in the work
// folder which file it made, by path and identity, and the next job (of any
// instance: the work folder is theirs in turn) removes it, only while what
// stands there is still that file: a file the user has put there since is
// another one.

// Records `waiting` as this job's, with the identity the file has or will
// have. False when the record could not be written or `identity` is "".
bool recordWaitingFile(FileOperations& fs, const std::string& waiting, const std::string& identity);

// Deletes the file the record names if it is still the one recorded. The
// record itself goes with the work folder.
void removeRecordedWaitingFile(FileOperations& fs);
