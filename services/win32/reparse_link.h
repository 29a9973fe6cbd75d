#pragma once
#include <windows.h>

// True for a junction or a symbolic link: where it leads is no part of the
// folder it stands in. Every other reparse point (a cloud file placeholder,
// a deduplicated or compressed file) is an ordinary file or folder whose
// contents the file system brings when it is read. `reparseTag` is
// WIN32_FIND_DATA's dwReserved0, which holds the tag only where the
// attributes name a reparse point.
inline bool isLinkReparsePoint(DWORD attributes, DWORD reparseTag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (reparseTag == IO_REPARSE_TAG_MOUNT_POINT || reparseTag == IO_REPARSE_TAG_SYMLINK);
}
