#pragma once
#include <string>

// The bare name a path is stored under: its last backslash-separated part.
// Double-byte characters are never split at a trail byte of 0x5C.
std::string memberNameOf(const std::string& path);
