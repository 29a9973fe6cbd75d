#pragma once
#include <string>

#include "../services/code_page.h"

// The bare name a path is stored under: its last backslash-separated part.
// Double-byte characters of the code page are never split at a trail byte
// of 0x5C.
std::string memberNameOf(const std::string& path, const CodePage& codePage);
