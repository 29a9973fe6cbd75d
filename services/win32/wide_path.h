#pragma once
#include <string>

// The program keeps names in UTF-8; the system takes them in UTF-16. These
// convert at the boundary, and make paths of any length reachable.

// An unpaired surrogate goes both ways as its own three bytes, never as
// U+FFFD, which is another name.
std::wstring wideOf(const std::string& utf8);
std::string utf8Of(const std::wstring& wide);
std::string utf8Of(const wchar_t* wide);

// `path` for a wide call. A path too long for MAX_PATH is made full and
// given the "\\?\" prefix (or "\\?\UNC\" for a share), with which the
// system reaches paths of up to 32,767 characters; a shorter one is left as
// it is, so the system still reads it as it always has.
std::wstring widePath(const std::string& path);
// The same, the prefix given whatever the length: for a walk through a tree
// whose deeper paths grow past MAX_PATH.
std::wstring prefixedPath(const std::string& path);
// The full path of `path` as GetFullPathName gives it ("." and ".." gone);
// "" when it cannot be had.
std::wstring fullPathOf(const std::wstring& path);
// A path the system gave back, in UTF-8 and without a "\\?\" prefix.
std::string plainPath(const std::wstring& path);
