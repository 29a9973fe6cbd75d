#include "staging_folders.h"

#include <string>

// Nine digits are more folders than any job makes.
std::size_t StagingFolders::numberOf(const std::string& name) {
    if (name.empty() || name.size() > 9) return kUnlimited;
    std::size_t number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return kUnlimited;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number;
}

std::vector<std::string> StagingFolders::makeRoom(const std::string& folder) {
    std::vector<std::string> create;
    if (!opened_) open(create);
    if (entries_[folder] >= limit_) {
        ++current_;
        open(create);
    }
    makePresent(folder, create);
    ++entries_[folder];
    return create;
}

void StagingFolders::folderMade(const std::string& path, const std::string& parent) {
    parents_[path] = parent;
    present_.insert(path);
}

bool StagingFolders::moveOn() {
    if (limit_ == kUnlimited) return false;
    ++current_;
    opened_ = false;
    return true;
}

void StagingFolders::open(std::vector<std::string>& create) {
    entries_.clear();
    present_.clear();
    opened_ = true;
    create.push_back(std::to_string(current_));
}

// A folder that began in an earlier numbered folder is made again here,
// with the folders above it, to hold what did not fit there.
void StagingFolders::makePresent(const std::string& folder, std::vector<std::string>& create) {
    if (folder.empty() || present_.count(folder)) return;
    const std::string parent = parents_[folder];
    makePresent(parent, create);
    ++entries_[parent];
    present_.insert(folder);
    create.push_back(below(folder));
}

std::string StagingFolders::below(const std::string& path) const {
    return std::to_string(current_) + "\\" + path;
}
