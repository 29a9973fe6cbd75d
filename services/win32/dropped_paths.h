#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "../../filelist/file_drop_block.h"

// ANSI names read in the system's code page, as the shell reads them.
class SystemAnsiNames : public AnsiNames {
public:
    std::string utf8Of(const char* bytes, std::size_t size) override;
};

// The paths of a shell file list held in global memory (a drop, or a copy
// of the clipboard's), read within the memory's own size. The memory stays
// its holder's to release.
std::vector<std::string> pathsOfDrop(HGLOBAL list);
