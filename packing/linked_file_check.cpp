#include "linked_file_check.h"

namespace {

bool sameSizeAndTime(const FileFacts& a, const FileFacts& b) {
    return a.size == b.size && a.lastWrite == b.lastWrite;
}

// Asked through the staged name, which the clean-up would delete next
// anyway: one open of the file serves both. Sharing belongs to the file,
// whichever name opens it, so a writer holding it under the user's name
// shows. The user's name is looked up as well: a file saved anew under it,
// or deleted, is not the file that was packed.
bool linkedChanged(FileOperations& fs, const LinkedFile& file) {
    FileFacts now;
    if (!fs.fileFactsForReadingThenDelete(file.staged, now) || now.heldForWriting ||
        !sameSizeAndTime(now, file.facts))
        return true;
    if (fs.fileFacts(file.source, now) && sameSizeAndTime(now, file.facts)) return false;
    // A file system may tell a name's size and time from its folder's entry,
    // which can lag behind the file: asked of the file itself before it
    // counts as changed.
    return changedSince(fs, file.source, file.facts);
}

}  // namespace

bool changedSince(FileOperations& fs, const std::string& source, const FileFacts& before) {
    FileFacts now;
    return !fs.fileFactsForReading(source, now) || now.heldForWriting || !sameSizeAndTime(now, before);
}

std::vector<std::size_t> entriesChangedSinceLinked(const std::vector<LinkedFile>& linked, FileOperations& fs,
                                                   ProcessOperations& processes, EventPacer& pacer,
                                                   const StopRequest& stop) {
    // A call or two to the file system a file, many thousand times over:
    // made several at once.
    std::vector<char> changed(linked.size(), 0);
    processes.runConcurrently(
        linked.size(), [&](std::size_t i) { changed[i] = !stop.requested() && linkedChanged(fs, linked[i]); },
        [&pacer] { pacer.step(); });
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < linked.size(); ++i)
        if (changed[i]) entries.push_back(linked[i].entry);
    return entries;
}
