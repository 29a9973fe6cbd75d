#pragma once
#include "../packing/job_view.h"
#include "job_tips.h"
#include "list_box.h"
#include "progress_bar.h"
#include "push_button.h"
#include "shutdown_block.h"

// What a packing job shows, on the window's buttons, progress bar and list box.
class ControlJobView : public JobView {
public:
    ControlJobView(PushButton& deleteSelected, PushButton& deleteAll, PushButton& startPacking,
                   ProgressBar& progress, ListBox& fileList, JobTips& tips)
        : deleteSelected_(deleteSelected), deleteAll_(deleteAll), startPacking_(startPacking),
          progress_(progress), fileList_(fileList), tips_(tips) {}

    void setButtonsEnabled(bool enabled) override;
    void setProgress(int position) override;
    void setProgressFailed(bool failed) override;
    void showReport(const JobReport& report) override;
    void showMissingEntry(int row) override;
    void showStopped() override;

    // From the buttons disabled until they are enabled again.
    bool jobRunning() const { return jobRunning_; }

private:
    void moveFocusOffButtons();
    void giveFocusBack();
    static void focusOn(HWND control);

    PushButton& deleteSelected_;
    PushButton& deleteAll_;
    PushButton& startPacking_;
    ProgressBar& progress_;
    ListBox& fileList_;
    JobTips& tips_;
    // The button that had the focus when the job began, or null.
    HWND focusedButton_ = nullptr;
    bool jobRunning_ = false;
    ShutdownBlock shutdownBlock_;
};
