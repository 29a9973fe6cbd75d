#include "file_list.h"

#include "member_name.h"

int FileList::addFile(const std::string& path) {
    entries_.push_back(FileEntry{path, memberNameOf(path)});
    return rows_.appendRow(entries_.back().memberName);
}

void FileList::onFilesDropped(const std::string& text) {
    if (text.empty()) return;
    static const std::string kLineBreak = "\r\n";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(kLineBreak, start);
        if (end == std::string::npos) {
            addFile(text.substr(start));
            return;
        }
        addFile(text.substr(start, end - start));
        start = end + kLineBreak.size();
    }
}

int FileList::deleteSelected() {
    int selected = rows_.selectedRow();
    if (selected < 0) return -1;
    if (static_cast<std::size_t>(selected) < entries_.size()) entries_.erase(entries_.begin() + selected);
    rows_.deleteRow(selected);
    return selected;
}

void FileList::deleteAll() {
    entries_.clear();
    rows_.clearRows();
}
