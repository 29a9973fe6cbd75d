#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// The file list on the clipboard (what the shell's Copy and Cut put there),
// read on a thread of its own: the program that put it there may render it
// only when asked (the shell does), and may be slow or hung. The clipboard
// is opened, its block copied and the clipboard closed at once; the paths
// are then read from the copy and posted to `window` as `message`, whose
// lParam the receiver hands to takePostedPaths. Nothing is posted when the
// clipboard holds no file list or another program has it open. The
// clipboard is only read: after a Cut, the shell moves nothing unless the
// program that pastes says it moved the files.
bool readClipboardFilesFor(HWND window, UINT message);

// The paths a posted message carries; the receiver owns them.
std::unique_ptr<std::vector<std::string>> takePostedPaths(LPARAM lParam);

// The clipboard's file list block, copied while the clipboard is open; ""
// when there is none or it cannot be had. Blocks until the clipboard's
// owner has rendered the list.
std::string copyOfClipboardFiles();
