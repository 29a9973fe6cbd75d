#pragma once
#include <string>

#include "../services/file_operations.h"

// What every job leaves free on the temporary folder's volume, the system
// disk as a rule, where Windows and every program go on writing.
constexpr unsigned long long kTemporaryVolumeKeptFree = 64ull * 1024 * 1024;

// Whether the volume the folder `folder` lies on can take `bytes` more and
// still have `keptFree` left; true where the volume does not say how much
// it has (the write then meets what it meets).
bool roomFor(FileOperations& fs, const std::string& folder, unsigned long long bytes,
             unsigned long long keptFree = 0);
