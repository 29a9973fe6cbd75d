#include "file_failure.h"

FileFailure fileFailureOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS: return FileFailure::None;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return FileFailure::NotFound;
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
        case ERROR_SEM_TIMEOUT:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_HOST_UNREACHABLE:
            return FileFailure::NetworkUnreachable;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return FileFailure::InUse;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return FileFailure::AccessDenied;
        case ERROR_FILE_READ_ONLY:
        case ERROR_WRITE_PROTECT:
            return FileFailure::ReadOnly;
        case kErrorIsFolder:
        case ERROR_DIRECTORY:
            return FileFailure::IsFolder;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return FileFailure::DiskFull;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return FileFailure::Exists;
        default: return FileFailure::Other;
    }
}
