#include "file_permissions.h"

#include <windows.h>
#include <aclapi.h>

void takePermissionsOf(const std::wstring& file, const std::wstring& replaced) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(replaced.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
        takeFolderPermissions(file);
        return;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // The entries it had from its folder are given again by the same folder.
    const SECURITY_INFORMATION inheritance =
        (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
    std::wstring path = file;
    SetNamedSecurityInfoW(&path[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance, nullptr, nullptr, list,
                          nullptr);
    LocalFree(descriptor);
}

namespace {

// Whether a file made in a folder with this list inherits any entry of it:
// those marked for objects are ("ACE Inheritance Rules"), those for
// containers alone are not.
bool givesNewFilesEntries(const ACL* folderList) {
    if (!folderList) return false;
    for (DWORD i = 0; i < folderList->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(const_cast<ACL*>(folderList), i, &entry)) return false;
        if (static_cast<const ACE_HEADER*>(entry)->AceFlags & OBJECT_INHERIT_ACE) return true;
    }
    return false;
}

// The folder `file` lies in, as a path the security functions take.
std::wstring folderOf(const std::wstring& file) {
    const std::wstring::size_type slash = file.find_last_of(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    std::wstring folder = file.substr(0, slash);
    // A drive's root is named with its backslash.
    if (!folder.empty() && folder.back() == L':') folder += L'\\';
    return folder;
}

}  // namespace

void takeFolderPermissions(const std::wstring& file) {
    const std::wstring folder = folderOf(file);
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (folder.empty() || GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                                nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    takeFolderPermissionsGiven(file, list);
    LocalFree(descriptor);
}

void takeFolderPermissionsGiven(const std::wstring& file, const ACL* folderList) {
    if (!givesNewFilesEntries(folderList)) return;
    // An empty list open to inheritance: the folder's inheritable entries
    // replace every entry the file had.
    ACL empty;
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return;
    std::wstring path = file;
    SetNamedSecurityInfoW(&path[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, &empty, nullptr);
}
