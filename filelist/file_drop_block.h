#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Names in the system's ANSI code page, as the platform reads them. An ANSI
// file list is rare (old programs make one); the system's conversion reads
// it as the shell would.
class AnsiNames {
public:
    virtual ~AnsiNames() = default;
    // `size` bytes of one name, without its terminator, in UTF-8.
    virtual std::string utf8Of(const char* bytes, std::size_t size) = 0;
};

// The paths of a shell file list (a DROPFILES block: a drop, or a copy on
// the clipboard), in UTF-8 and in its order. The block comes from another
// program, so nothing in it is trusted: every read stays inside its `size`
// bytes, one pass over the names. A block too short for its header, or
// whose list starts outside the block (or inside the header), gives
// nothing; a name that is not terminated inside the block is left out, and
// so is everything after the list's closing empty name.
std::vector<std::string> pathsOfFileDropBlock(const void* block, std::size_t size, AnsiNames& ansi);
