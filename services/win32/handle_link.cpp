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
    const std::size_t nameOffset = offsetof(FILE_LINK_INFORMATION, FileName);
    std::vector<unsigned char> buffer(nameOffset + name.Length + sizeof(FILE_LINK_INFORMATION));
    FILE_LINK_INFORMATION* link = reinterpret_cast<FILE_LINK_INFORMATION*>(buffer.data());
    link->ReplaceIfExists = FALSE;
    link->RootDirectory = nullptr;
    link->FileNameLength = name.Length;
    std::memcpy(link->FileName, name.Buffer, name.Length);
    RtlFreeUnicodeString(&name);
    IO_STATUS_BLOCK io;
    const NTSTATUS status = NtSetInformationFile(file, &io, link, static_cast<ULONG>(nameOffset + link->FileNameLength),
                                                 FileLinkInformation);
    return status >= 0;
}

bool linkOpenFile(HANDLE file, const std::wstring& source, const std::wstring& target) {
    return linkThroughHandle(file, target) || CreateHardLinkW(target.c_str(), source.c_str(), nullptr) != 0;
}
