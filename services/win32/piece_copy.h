#pragma once
#include <string>

#include "../file_operations.h"

// Copies a file in pieces of `kCopyPieceBytes`, telling `progress` after
// each one, so the caller can keep its window answering during a large
// copy. (CopyFileExA would call a progress routine on Windows, but Wine
// never calls it.) The new file gets the source's bytes and last-write
// time, and plain attributes. Fails when the target exists or `progress`
// says stop; a failed copy deletes what it had written.
bool copyInPieces(const std::string& source, const std::string& target, const CopyProgress& progress);

constexpr unsigned long kCopyPieceBytes = 1ul << 20;
