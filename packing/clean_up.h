#pragma once
#include "../services/file_operations.h"
#include "../services/process_operations.h"

// Ends leftover tool processes and removes the work folder: 30 passes, each
// one kill and one tree deletion, so a tool still letting go of its files
// gets more chances.
void cleanUpWorkFolder(FileOperations& fs, ProcessOperations& processes);
