#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "list_rows.h"

struct FileEntry {
    std::string sourcePath;  // exactly as dropped, in UTF-8
    std::string memberName;  // its bare name in the archive; may be empty
};

// The files the next job packs, kept row for row in step with the list box:
// row i shows the memberName of entry i.
class FileList {
public:
    explicit FileList(ListRows& rows) : rows_(rows) {}

    int addFile(const std::string& path);
    // `text` holds the paths of one drop, separated by "\r\n".
    void onFilesDropped(const std::string& text);
    // The row deleted, or -1 when none was selected.
    int deleteSelected();
    void deleteAll();

    std::size_t size() const { return entries_.size(); }
    const FileEntry& entry(std::size_t index) const { return entries_[index]; }
    int rowCount() const { return rows_.rowCount(); }

private:
    ListRows& rows_;
    std::vector<FileEntry> entries_;
};
