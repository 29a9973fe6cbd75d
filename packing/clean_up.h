#pragma once
#include "../services/file_operations.h"
#include "../services/process_operations.h"

// Ends leftover tool processes (those running the work folder's own tool)
// and removes the work folder: up to 30 passes, each one kill and one
// deletion of the tree (its staging folders several at once, events
// dispatched meanwhile, the rest of the tree after them), so a tool still
// letting go of its files gets more chances.
// Passes that leave something behind are followed by a short pause
// (dispatching events), bounded in all; the passes stop once one finds
// neither a tool process nor the folder.
void cleanUpWorkFolder(FileOperations& fs, ProcessOperations& processes);

// What a job ended from outside (killed, or the session ending under it)
// left: the file it made beside the destination, if still that one, first,
// then the tool and the work folder as above.
void cleanUpEndedJob(FileOperations& fs, ProcessOperations& processes);
