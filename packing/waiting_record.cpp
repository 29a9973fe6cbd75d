#include "waiting_record.h"

#include "../filelist/member_name.h"
#include "work_folder.h"

namespace {

// A record larger than this was not written by a job.
const std::size_t kMaxRecordBytes = 70000;

// The names freeNameBeside gives: a record that names anything else, in a
// work folder any program of the user may write to, is not followed.
bool isWaitingName(const std::string& name) {
    if (name.size() < 2 || name[0] != '~') return false;
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

bool recordWaitingFile(FileOperations& fs, const std::string& waiting, const std::string& identity) {
    if (identity.empty()) return false;
    const std::string record = identity + "\n" + waiting;
    return fs.writeFileBytes(WorkFolder(fs).file(WorkFolder::kWaitingRecordName), record.data(), record.size());
}

void removeRecordedWaitingFile(FileOperations& fs) {
    std::string record;
    if (!fs.readFileBytes(WorkFolder(fs).file(WorkFolder::kWaitingRecordName), kMaxRecordBytes, record)) return;
    const std::size_t split = record.find('\n');
    if (split == std::string::npos || split == 0) return;
    const std::string identity = record.substr(0, split);
    const std::string waiting = record.substr(split + 1);
    if (!isWaitingName(memberNameOf(waiting))) return;
    if (fs.identityOf(waiting) == identity) fs.deleteFile(waiting);
}
