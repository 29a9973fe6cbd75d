#pragma once
#include <windows.h>

#include <string>

// Makes `target` one more name of the file open as `file`, through that
// handle. False where the system refuses.
bool linkThroughHandle(HANDLE file, const std::wstring& target);

// Makes `target` one more name of `source`, which is open as `file`:
// through the handle where the system allows it. CreateHardLinkW opens the
// file once more by name, and under Wine every open is a call to another
// process, many thousand times over. What access linking takes of a handle
// is not documented, so where the system refuses it the link is made by name.
bool linkOpenFile(HANDLE file, const std::wstring& source, const std::wstring& target);
