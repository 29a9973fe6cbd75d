#pragma once
#include <string>

#include "../services/file_operations.h"

// The chosen path with ".tar" appended unless its last four bytes are
// ".tar" exactly (case-sensitive).
std::string withTarExtension(const std::string& chosen);

// A short name beside `destination` that nothing uses yet ("~1", "~2", ...):
// the new archive waits there until it can replace the destination in one
// step. The name is never longer than the destination's own, so the path is
// no longer than the destination's. "" when no such name is free.
std::string freeNameBeside(FileOperations& fs, const std::string& destination);
