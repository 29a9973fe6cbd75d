#pragma once
// Win32FileOperations::copyInPieces (piece_copy.cpp) copies a file in pieces
// of this size, telling its progress after each one, so the caller can keep
// its window answering during a large copy. (CopyFileEx would call a
// progress routine on Windows, but Wine never calls it.) The new file gets
// the source's bytes and last-write time, marked temporary if asked. It fails
// when the target exists or the progress says stop; a failed copy deletes
// what it had written.
// (Measured under Wine, a 1 GB copy in pieces of 1 MB took three times as
// long as in pieces of 256 KB, the fastest size tried.)
constexpr unsigned long kCopyPieceBytes = 256ul << 10;
