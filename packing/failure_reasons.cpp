#include "failure_reasons.h"

namespace {

// Windows drops a dot or a space that ends a path's last name before it
// looks the name up, so it looks for another name and finds none.
bool endsInDotOrSpace(const std::string& name) { return !name.empty() && (name.back() == '.' || name.back() == ' '); }

}  // namespace

EntryReason entryReasonOf(FileFailure failure, const std::string& name) {
    switch (failure) {
        case FileFailure::NotFound:
            return endsInDotOrSpace(name) ? EntryReason::NameEndsInDotOrSpace : EntryReason::NotFound;
        case FileFailure::InUse: return EntryReason::Locked;
        case FileFailure::AccessDenied: return EntryReason::NoRights;
        case FileFailure::DiskFull: return EntryReason::DiskFull;
        case FileFailure::NetworkUnreachable: return EntryReason::NetworkUnreachable;
        default: return EntryReason::Unreadable;
    }
}

// The source is opened before the copy's own file is made, and no read
// meets a taken name or a full disk.
EntryReason stagingCopyReasonOf(FileFailure failure, const std::string& name) {
    return failure == FileFailure::Exists ? EntryReason::WorkFolderUnwritable : entryReasonOf(failure, name);
}

JobReason destinationReasonOf(FileFailure failure) {
    switch (failure) {
        case FileFailure::ReadOnly: return JobReason::DestinationReadOnly;
        case FileFailure::IsFolder: return JobReason::DestinationIsFolder;
        case FileFailure::AccessDenied: return JobReason::DestinationNoRights;
        case FileFailure::InUse: return JobReason::DestinationHeld;
        case FileFailure::DiskFull: return JobReason::DestinationDiskFull;
        default: return JobReason::DestinationUnwritable;
    }
}

JobReason workFolderReasonOf(FileFailure failure) {
    return failure == FileFailure::DiskFull ? JobReason::WorkDiskFull : JobReason::WorkFolderUnwritable;
}
