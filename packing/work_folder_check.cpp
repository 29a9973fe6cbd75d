#include "work_folder_check.h"

#include "event_pacer.h"
#include "work_folder.h"

bool workFolderHoldsAny(const FileList& files, std::size_t count, const std::string& destination,
                        FileOperations& fs, ProcessOperations& processes, const StopRequest& stop, int& row) {
    WorkFolderBounds bounds(fs);
    // The first look waits its turn too: a few quick entries take none.
    EventPacer pacer(processes, false);
    for (std::size_t i = 0; i < count; ++i) {
        if (!stepUnlessStopped(pacer, stop)) return false;
        if (!bounds.holds(files.entry(i).sourcePath)) continue;
        row = static_cast<int>(i);
        return true;
    }
    return bounds.holds(destination);
}
