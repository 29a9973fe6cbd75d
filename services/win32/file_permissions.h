#pragma once
#include <windows.h>

#include <string>

// A file renamed into another folder keeps the permissions it was made
// with; one renamed from the temporary folder would stay readable by its
// owner only, wherever it lands. These give it the permissions of where it
// now stands. Each is best effort: a file whose permissions cannot be
// changed keeps its own.

// `file` takes the permission list of `replaced`, protected from its folder
// where that one's was, as ReplaceFile would give it.
void takePermissionsOf(const std::wstring& file, const std::wstring& replaced);

// `file` takes what its folder gives new files, and nothing else. A folder
// that gives new files nothing, or has no list at all, would leave it a list
// that lets nobody in: it then keeps its own, as it does where the folder's
// list cannot be read.
void takeFolderPermissions(const std::wstring& file);

// The same with the folder's list given (null: the folder has none), as
// takeFolderPermissions reads it; a test stands in lists no folder under
// Wine can have.
void takeFolderPermissionsGiven(const std::wstring& file, const ACL* folderList);
