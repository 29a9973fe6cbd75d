#include "file_identity.h"

#include <windows.h>

#include <cstring>

namespace {

// FileIdInfo and FILE_ID_INFO, which the headers declare only for Windows 8
// and later: earlier systems refuse the class.
const int kFileIdInfoClass = 18;
struct FileIdInfo {
    ULONGLONG VolumeSerialNumber;
    BYTE FileId[16];
};

unsigned long long lowHalf(const unsigned char (&id)[16]) {
    unsigned long long low = 0;
    for (int i = 7; i >= 0; --i) low = (low << 8) | id[i];
    return low;
}

bool highHalfIsZero(const unsigned char (&id)[16]) {
    for (int i = 8; i < 16; ++i)
        if (id[i]) return false;
    return true;
}

}  // namespace

std::string identityFromAnswers(const FileIdAnswers& answers) {
    const char* digits = "0123456789abcdef";
    if (!answers.wideAnswered)
        return std::to_string(answers.serial) + ":" + std::to_string(answers.index);
    // The serial's low half is the one the 64-bit answer gives, and an id
    // that fits in 64 bits is written as the index would be: a volume that
    // answers both ways names a file one way.
    std::string text = std::to_string(static_cast<unsigned long>(answers.wideSerial & 0xFFFFFFFFu)) + ":";
    if (highHalfIsZero(answers.wideId)) return text + std::to_string(lowHalf(answers.wideId));
    text += "x";
    for (int i = 15; i >= 0; --i) {
        text += digits[answers.wideId[i] >> 4];
        text += digits[answers.wideId[i] & 15];
    }
    return text;
}

std::string fileIdentityOf(const std::wstring& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a folder.
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    FileIdAnswers answers;
    // The 64-bit index is "not guaranteed to be unique on ReFS": the 128-bit
    // id is asked first. A file system without one answers it all zero.
    FileIdInfo wide = {};
    if (GetFileInformationByHandleEx(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(kFileIdInfoClass), &wide,
                                     sizeof wide)) {
        std::memcpy(answers.wideId, wide.FileId, sizeof answers.wideId);
        answers.wideSerial = wide.VolumeSerialNumber;
        answers.wideAnswered = !(highHalfIsZero(answers.wideId) && lowHalf(answers.wideId) == 0);
    }
    bool known = answers.wideAnswered;
    if (!known) {
        BY_HANDLE_FILE_INFORMATION information;
        known = GetFileInformationByHandle(file, &information) != 0;
        answers.serial = information.dwVolumeSerialNumber;
        answers.index = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    CloseHandle(file);
    return known ? identityFromAnswers(answers) : std::string();
}

bool sameFileName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}
