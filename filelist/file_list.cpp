#include "file_list.h"

#include <algorithm>
#include <iterator>

#include "member_name.h"

int FileList::addFile(std::string path) {
    std::string name = memberNameOf(path);
    entries_.push_back(FileEntry{std::move(path), std::move(name)});
    return rows_.appendRow(entries_.back().memberName);
}

void FileList::addPaths(std::vector<std::string> paths) {
    if (paths.empty()) return;
    std::size_t bytes = 0;
    for (const std::string& path : paths) bytes += path.size() + 1;
    rows_.reserveRows(paths.size(), bytes);
    if (waiting_.empty())
        waiting_ = std::move(paths);
    else
        waiting_.insert(waiting_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    appendWaiting();
}

// Whoever calls this first appends; a call made during its pause appends
// what waits from where it stands, the earlier paths first.
void FileList::appendWaiting() {
    while (next_ < waiting_.size()) {
        rows_.holdDrawing(true);
        const std::size_t end = std::min(waiting_.size(), next_ + kSliceRows);
        try {
            // Taken from the queue before the row is added: whatever happens
            // to the list during a pause, the next slice starts where this
            // one ended.
            while (next_ < end) addFile(std::move(waiting_[next_++]));
        } catch (...) {
            rows_.holdDrawing(false);
            throw;
        }
        rows_.holdDrawing(false);
        if (next_ < waiting_.size() && pause_) pause_();
    }
    waiting_.clear();
    next_ = 0;
}

void FileList::onFilesDropped(const std::string& text) {
    if (text.empty()) return;
    static const std::string kLineBreak = "\r\n";
    std::vector<std::string> paths;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(kLineBreak, start);
        paths.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + kLineBreak.size();
    }
    addPaths(std::move(paths));
}

int FileList::deleteSelected() {
    int selected = rows_.selectedRow();
    if (selected < 0) return -1;
    if (static_cast<std::size_t>(selected) < entries_.size()) entries_.erase(entries_.begin() + selected);
    rows_.deleteRow(selected);
    return selected;
}

void FileList::deleteAll() {
    waiting_.clear();
    next_ = 0;
    entries_.clear();
    rows_.clearRows();
}
