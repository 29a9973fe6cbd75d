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

void takeFolderPermissions(const std::wstring& file) {
    // An empty list open to inheritance: the folder's inheritable entries
    // replace every entry the file had.
    ACL empty;
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return;
    std::wstring path = file;
    SetNamedSecurityInfoW(&path[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, &empty, nullptr);
}
