#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

// The paths of a file list from the shell (a drop, or a copy on the
// clipboard), in UTF-8, in its order, joined by "\r\n". The list stays
// its holder's to release.
std::string pathsOfDrop(HDROP drop);
