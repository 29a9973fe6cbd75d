#pragma once
#include <string>

// The bare name a UTF-8 path is stored under: its last backslash-separated
// part.
std::string memberNameOf(const std::string& path);
