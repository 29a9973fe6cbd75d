#pragma once
#include <string>

#include "../services/file_operations.h"

// The chosen path with ".tar" appended unless its last four bytes are
// ".tar" exactly (case-sensitive).
std::string withTarExtension(const std::string& chosen);

// A name beside `destination` that nothing uses yet: the new archive waits
// there until it can replace the destination in one step.
std::string freeNameBeside(FileOperations& fs, const std::string& destination);
