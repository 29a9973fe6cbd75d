#pragma once
#include <cstddef>
#include <functional>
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

    // Rows appended between two calls of the pause, at most.
    static constexpr std::size_t kSliceRows = 2048;

    // Called between slices of a large addition: it dispatches events, so
    // that the window answers while the rows come.
    void setPause(std::function<void()> pause) { pause_ = std::move(pause); }

    int addFile(std::string path);
    // Appends the paths at the end, in order, in slices with the pause
    // between them. Paths given meanwhile (a drop during the pause) come
    // after them, in turn; "删除全部" meanwhile drops those still to come.
    void addPaths(std::vector<std::string> paths);
    // `text` holds the paths of one drop, separated by "\r\n".
    void onFilesDropped(const std::string& text);
    // The row deleted, or -1 when none was selected.
    int deleteSelected();
    void deleteAll();

    std::size_t size() const { return entries_.size(); }
    const FileEntry& entry(std::size_t index) const { return entries_[index]; }
    int rowCount() const { return rows_.rowCount(); }

private:
    void appendWaiting();

    ListRows& rows_;
    std::vector<FileEntry> entries_;
    std::function<void()> pause_;
    // Paths given and not yet appended: those from `next_` on.
    std::vector<std::string> waiting_;
    std::size_t next_ = 0;
};
