#pragma once
#include <windows.h>

#include <string>

// The file list on the clipboard (what the shell's Copy and Cut put there),
// as pathsOfDrop gives it; "" when the clipboard holds none or another
// program has it open. The clipboard is only read: after a Cut, the shell
// moves nothing unless the program that pastes says it moved the files.
std::string filesOnClipboard(HWND owner);
