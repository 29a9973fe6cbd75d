#pragma once
#include "../packing/job_view.h"
#include "progress_bar.h"
#include "push_button.h"

// What a packing job shows, on the window's buttons and progress bar.
class ControlJobView : public JobView {
public:
    ControlJobView(PushButton& deleteSelected, PushButton& deleteAll, PushButton& startPacking,
                   ProgressBar& progress)
        : deleteSelected_(deleteSelected), deleteAll_(deleteAll), startPacking_(startPacking),
          progress_(progress) {}

    void setButtonsEnabled(bool enabled) override;
    void setProgress(int position) override;
    void setProgressFailed(bool failed) override;

private:
    PushButton& deleteSelected_;
    PushButton& deleteAll_;
    PushButton& startPacking_;
    ProgressBar& progress_;
};
