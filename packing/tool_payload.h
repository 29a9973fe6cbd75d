#pragma once
#include <cstddef>

// One file of the bundled tar tool, written into the work folder before
// every job. The table is generated at build time from the tool's build.
struct PayloadFile {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

struct ToolPayload {
    const PayloadFile* files;
    std::size_t count;
};

// The embedded tool (defined only in the Windows program).
extern const ToolPayload kToolPayload;
