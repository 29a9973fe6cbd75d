#pragma once
// The clipboard as Explorer and a text editor fill it, for the paste
// scenarios, and what is on it afterwards.
#include <string>
#include <vector>

// A file list (CF_HDROP) of `paths`, as Explorer's Copy leaves it; with
// `cut`, as its Cut: the same list with a preferred drop effect of a move.
bool putFilesOnClipboard(const std::vector<std::wstring>& paths, bool cut);
bool putTextOnClipboard(const std::wstring& text);
bool emptyClipboard();
// The names of the formats on the clipboard, and the paths of its file list.
std::string clipboardJson();
