#pragma once
#include <string>

// How the file system tells files apart.

// What names one file or folder whatever the path that reaches it (another
// drive letter, a share, a junction on the way): its volume's serial number
// and its index on that volume. "" when nothing can be opened at `path`.
// Opening asks for the attributes only, which a folder the user may not
// list still gives.
std::string fileIdentityOf(const std::wstring& path);

// Whether the file system takes two names for one: letter case folded in
// every alphabet, character by character, none of a locale's linguistic
// equivalences.
bool sameFileName(const std::wstring& a, const std::wstring& b);
