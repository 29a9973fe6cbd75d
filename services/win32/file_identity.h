#pragma once
#include <string>

// How the file system tells files apart.

// What names one file or folder whatever the path that reaches it (another
// drive letter, a share, a junction on the way): its volume's serial number
// and its id on that volume, the 128-bit one where the system gives it
// (Windows 8 and later), else the 64-bit index. "" when nothing can be
// opened at `path`. Opening asks for the attributes only, which a folder
// the user may not list still gives.
std::string fileIdentityOf(const std::wstring& path);

// What the file system answered of one file: the FileIdInfo class of
// GetFileInformationByHandleEx where it gave a 128-bit id (its bytes in
// order, lowest first), and GetFileInformationByHandle's serial and index.
struct FileIdAnswers {
    bool wideAnswered = false;
    unsigned long long wideSerial = 0;
    unsigned char wideId[16] = {};
    unsigned long serial = 0;
    unsigned long long index = 0;
};

// The identity text fileIdentityOf makes of those answers; a test stands in
// answers no volume under Wine gives.
std::string identityFromAnswers(const FileIdAnswers& answers);

// Whether the file system takes two names for one: letter case folded in
// every alphabet, character by character, none of a locale's linguistic
// equivalences.
bool sameFileName(const std::wstring& a, const std::wstring& b);
