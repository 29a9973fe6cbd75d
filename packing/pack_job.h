#pragma once
#include <cstddef>
#include <string>

#include "../filelist/file_list.h"
#include "../services/file_operations.h"
#include "../services/process_operations.h"
#include "job_progress.h"
#include "job_report.h"
#include "job_view.h"
#include "save_dialog.h"
#include "staging.h"
#include "stop_request.h"
#include "tool_payload.h"

// One packing job: asks for the destination, stages the tool and the files
// in the work folder, runs the job script and puts the archive in place.
// It succeeds only when every listed entry is in the archive; otherwise the
// view shows the failure, the first entry that is missing, and why each
// entry or the job failed. From the destination chosen until the archive has
// taken its place, a stop request ends it: what it began is undone and the
// destination left as it was.
class PackJob {
public:
    PackJob(const FileList& files, SaveDialog& dialog, JobView& view, FileOperations& fs,
            ProcessOperations& processes, const ToolPayload& payload, StopRequest& stop)
        : files_(files), dialog_(dialog), view_(view), fs_(fs), processes_(processes), payload_(payload),
          stop_(stop) {}

    void run();

private:
    struct Outcome {
        bool everythingPacked = false;
        // The first entry not in the archive, or in it with bytes that
        // changed as they were read; -1 when none is known.
        int firstMissing = -1;
        JobReport report;
    };
    struct ToolRun {
        bool started = false;
        bool archiveWritten = false;
        bool storedEverything = false;  // in the tool's own word
    };

    std::string askDestination();
    bool workFolderHolds(const std::string& destination, std::size_t count, int& row);
    Outcome packInto(const std::string& destination, std::size_t count, JobProgress& progress);
    bool stage(std::size_t count, EntryStaging& staging, JobProgress& progress, JobReport& report);
    JobReason roomForArchive(const std::string& destination, unsigned long long bytes);
    ToolRun runScript(unsigned long long expectedBytes, JobProgress& progress);
    void endScript(ProcessOperations::ProcessHandle script);
    bool putInPlace(const std::string& archive, const std::string& destination, JobProgress& progress,
                    JobReport& report);
    bool copyBeside(const std::string& archive, const std::string& waiting, CopyLifetime lifetime,
                    JobProgress& progress);
    bool stopped() const { return stop_.requested(); }

    const FileList& files_;
    SaveDialog& dialog_;
    JobView& view_;
    FileOperations& fs_;
    ProcessOperations& processes_;
    const ToolPayload& payload_;
    StopRequest& stop_;
};
