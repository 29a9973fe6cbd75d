#include "handle_link.h"

#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <vector>

bool linkThroughHandle(HANDLE file, const std::wstring& target) {
    // The system reads the name as CreateHardLinkW would: full, with "."
    // and ".." resolved, or as it stands after a "\\?\" prefix.
    UNICODE_STRING name;
    if (!RtlDosPathNameToNtPathName_U(target.c_str(), &name, nullptr, nullptr)) return false;
    // The name follows the fixed part in place of the one-letter FileName.
    std::vector<unsigned char> buffer(sizeof(FILE_LINK_INFORMATION) + name.Length);
    FILE_LINK_INFORMATION* link = reinterpret_cast<FILE_LINK_INFORMATION*>(buffer.data());
    link->ReplaceIfExists = FALSE;
    link->RootDirectory = nullptr;
    link->FileNameLength = name.Length;
    std::memcpy(link->FileName, name.Buffer, name.Length);
    RtlFreeUnicodeString(&name);
    IO_STATUS_BLOCK io;
    const ULONG length = static_cast<ULONG>(offsetof(FILE_LINK_INFORMATION, FileName) + link->FileNameLength);
    return NT_SUCCESS(NtSetInformationFile(file, &io, link, length, FileLinkInformation));
}

bool linkOpenFile(HANDLE file, const std::wstring& source, const std::wstring& target) {
    return linkThroughHandle(file, target) || CreateHardLinkW(target.c_str(), source.c_str(), nullptr) != 0;
}
