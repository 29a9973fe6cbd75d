#pragma once
#include "../filelist/file_list.h"
#include "../services/file_operations.h"
#include "../services/process_operations.h"
#include "job_view.h"
#include "save_dialog.h"
#include "tool_payload.h"

// One packing job: asks for the destination, stages the files and the tool
// in the work folder, runs the job script and moves the archive into place.
class PackJob {
public:
    PackJob(const FileList& files, SaveDialog& dialog, JobView& view, FileOperations& fs,
            ProcessOperations& processes, const ToolPayload& payload)
        : files_(files), dialog_(dialog), view_(view), fs_(fs), processes_(processes),
          payload_(payload) {}

    void run();

private:
    const FileList& files_;
    SaveDialog& dialog_;
    JobView& view_;
    FileOperations& fs_;
    ProcessOperations& processes_;
    const ToolPayload& payload_;
};
