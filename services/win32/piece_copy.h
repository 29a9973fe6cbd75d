#pragma once
#include <windows.h>

#include <string>

#include "../file_operations.h"

// Win32FileOperations::copyInPieces (piece_copy.cpp) copies a file in pieces
// of this size on a thread of its own, telling its progress on the caller's
// thread every few milliseconds, so the caller can keep its window
// answering however slow a read is. (CopyFileEx
// would call a progress routine on Windows, but Wine never calls it.) The new
// file gets the source's bytes and last-write time, marked temporary if
// asked, and is flushed through its own handle if asked. It fails when the
// target exists or the progress says stop; a failed copy deletes what it had
// written.
// (Measured under Wine, a 1 GB copy in pieces of 1 MB took three times as
// long as in pieces of 256 KB, the fastest size tried.)
constexpr unsigned long kCopyPieceBytes = 256ul << 10;

// How each piece is read: ReadFile, but for a test that stands in a slow one.
using PieceRead = BOOL (*)(HANDLE file, void* bytes, DWORD size, DWORD* read);

// copyInPieces from one wide path to another, each piece read by `read`.
bool copyFileInPieces(const std::wstring& source, const std::wstring& target, CopyLifetime lifetime,
                      const CopyProgress& progress, PieceRead read);

// Ends the copy under way on this thread, if any, from inside its progress:
// the piece being written is let finish, both files are let go and what was
// written deleted before it returns. The copy then fails as one told to
// stop. For the session's end, after which the process may end at any
// moment.
void abandonCopyInPieces();
