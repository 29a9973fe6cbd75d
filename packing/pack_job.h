#pragma once
#include <cstddef>
#include <string>

#include "../filelist/file_list.h"
#include "../services/file_operations.h"
#include "../services/process_operations.h"
#include "job_view.h"
#include "save_dialog.h"
#include "tool_payload.h"

// One packing job: asks for the destination, stages the tool and the files
// in the work folder, runs the job script and puts the archive in place.
class PackJob {
public:
    PackJob(const FileList& files, SaveDialog& dialog, JobView& view, FileOperations& fs,
            ProcessOperations& processes, const ToolPayload& payload)
        : files_(files), dialog_(dialog), view_(view), fs_(fs), processes_(processes),
          payload_(payload) {}

    void run();

private:
    std::string askDestination();
    bool packInto(const std::string& destination, std::size_t count);
    bool stage(const std::string& archiveName, std::size_t count);
    bool runScript(const std::string& archiveName);
    bool putInPlace(const std::string& archive, const std::string& destination);

    const FileList& files_;
    SaveDialog& dialog_;
    JobView& view_;
    FileOperations& fs_;
    ProcessOperations& processes_;
    const ToolPayload& payload_;
};
