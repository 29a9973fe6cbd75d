#pragma once
#include "../services/taskbar_progress.h"
#include "job_view.h"

// What a job shows, shown on the taskbar button too: while it runs, the
// bar's value; red once the bar is red, until the next job starts or the
// rows the red was about are deleted; nothing once a job has packed
// everything or been stopped. Everything passes on to the window's own
// view first.
class TaskbarJobView : public JobView {
public:
    TaskbarJobView(JobView& window, TaskbarProgress& taskbar) : window_(window), taskbar_(taskbar) {}

    void setButtonsEnabled(bool enabled) override;
    void setProgress(int position) override;
    void setProgressFailed(bool failed) override;
    void showReport(const JobReport& report) override;
    void showMissingEntry(int row) override;
    void showStopped() override;
    // The rows the red was about were deleted: the bar and the button go
    // back to their normal look, the bar keeping its value.
    void clearFailedMark();

private:
    JobView& window_;
    TaskbarProgress& taskbar_;
    bool failed_ = false;
};
