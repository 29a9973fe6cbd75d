#pragma once
#include <cstddef>
#include <string>

// True when the last character of `path` is a backslash. A byte of 0x80 or
// above begins a two-byte character, and its second byte (which may be 0x5C
// in code page 936) is never taken for a backslash.
bool endsWithBackslash(const std::string& path);

// `path` with one backslash appended unless it already ends in one.
std::string withTrailingBackslash(const std::string& path);

// The longest path a MAX_PATH buffer holds with its terminating zero.
constexpr std::size_t kMaxPathBytes = 259;
