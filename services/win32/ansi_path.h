#pragma once
#include <cstddef>
#include <string>

// True when the last character of `path` is a backslash. The second byte of
// a two-byte character of the ANSI code page (which may be 0x5C in code page
// 936) is never taken for a backslash.
bool endsWithBackslash(const std::string& path);

// `path` with one backslash appended unless it already ends in one.
std::string withTrailingBackslash(const std::string& path);

// The longest path a MAX_PATH buffer holds with its terminating zero.
constexpr std::size_t kMaxPathBytes = 259;
