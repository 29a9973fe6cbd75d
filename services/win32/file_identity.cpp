#include "file_identity.h"

#include <windows.h>

std::string fileIdentityOf(const std::wstring& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a folder.
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    BY_HANDLE_FILE_INFORMATION information;
    const BOOL known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known) return std::string();
    return std::to_string(information.dwVolumeSerialNumber) + ":" +
           std::to_string((static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                          information.nFileIndexLow);
}

bool sameFileName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}
