#include "staging.h"

#include "work_folder.h"

namespace {

const char kLongPathPrefix[] = "\\\\?\\";

// A character the ANSI code page cannot hold reaches the program as "?",
// which no Windows file name contains: such a path names nothing, and in a
// folder listing it would act as a wildcard.
bool lostInConversion(const std::string& text) {
    std::size_t from = text.compare(0, sizeof kLongPathPrefix - 1, kLongPathPrefix) == 0
                           ? sizeof kLongPathPrefix - 1
                           : 0;
    return text.find('?', from) != std::string::npos;
}

}  // namespace

void EntryStaging::stageEntries(std::size_t count) {
    staged_.clear();
    toolNames_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        processes_.processPendingEvents();
        Staged staged = stageEntry(i);
        staged_.push_back(staged);
        if (staged != Staged::None) toolNames_.push_back(files_.entry(i).memberName);
    }
}

int EntryStaging::firstMissing() const {
    for (std::size_t i = 0; i < staged_.size(); ++i)
        if (staged_[i] != Staged::Whole) return static_cast<int>(i);
    return -1;
}

EntryStaging::Staged EntryStaging::stageEntry(std::size_t index) {
    // A copy: a drop while a folder is staged may move the list's entries.
    const FileEntry entry = files_.entry(index);
    // A drive root, or a path without a backslash, has no name to go by.
    if (entry.memberName.empty()) return Staged::None;
    if (lostInConversion(entry.sourcePath)) return Staged::None;

    // The first entry listed under a name keeps it. The same path listed
    // again is the same file: it shares the first one's outcome.
    for (std::size_t earlier = 0; earlier < index; ++earlier) {
        const FileEntry& other = files_.entry(earlier);
        if (other.memberName != entry.memberName) continue;
        return other.sourcePath == entry.sourcePath ? staged_[earlier] : Staged::None;
    }

    WorkFolder work(fs_);
    std::string target = work.staged(entry.memberName);
    // Taken already under a name the file system does not tell apart from
    // this one (it ignores letter case).
    if (fs_.fileExists(target)) return Staged::None;
    if (fs_.isFolder(entry.sourcePath)) return stageFolder(entry.sourcePath, target);
    return stageFile(entry.sourcePath, target) ? Staged::Whole : Staged::None;
}

EntryStaging::Staged EntryStaging::stageFolder(const std::string& source, const std::string& target) {
    std::vector<FolderItem> items;
    if (!fs_.listFolder(source, items) || !fs_.createDirectory(target)) return Staged::None;
    // Windows reads the doubled backslash after a dropped "folder\\" as one;
    // testing the last byte instead could split a double-byte character.
    const std::string from = source + '\\';
    bool complete = true;
    for (const FolderItem& item : items) {
        // Links are not followed: what they lead to lies outside the folder,
        // and a link to an enclosing folder would never end.
        if (item.isLink) continue;
        if (lostInConversion(item.name)) {
            complete = false;
            continue;
        }
        // The rest of the folder is still staged: it is what the user asked for.
        if (item.isFolder) {
            complete = stageFolder(from + item.name, target + '\\' + item.name) == Staged::Whole && complete;
        } else {
            processes_.processPendingEvents();
            complete = stageFile(from + item.name, target + '\\' + item.name) && complete;
        }
    }
    return complete ? Staged::Whole : Staged::Part;
}

bool EntryStaging::stageFile(const std::string& source, const std::string& target) {
    if (!fs_.copyFile(source, target)) return false;
    // A read-only copy would stop the clean-up.
    fs_.clearReadOnly(target);
    return true;
}
