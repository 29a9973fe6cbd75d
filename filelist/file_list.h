#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "../services/code_page.h"
#include "list_rows.h"

struct FileEntry {
    std::string sourcePath;  // exactly as dropped
    std::string memberName;  // its bare name in the archive; may be empty
};

// The files the next job packs, kept row for row in step with the list box:
// row i shows the memberName of entry i.
class FileList {
public:
    FileList(ListRows& rows, const CodePage& codePage) : rows_(rows), codePage_(codePage) {}

    int addFile(const std::string& path);
    // `text` holds the paths of one drop, separated by "\r\n".
    void onFilesDropped(const std::string& text);
    void deleteSelected();
    void deleteAll();

    std::size_t size() const { return entries_.size(); }
    const FileEntry& entry(std::size_t index) const { return entries_[index]; }
    int rowCount() const { return rows_.rowCount(); }

private:
    ListRows& rows_;
    const CodePage& codePage_;
    std::vector<FileEntry> entries_;
};
