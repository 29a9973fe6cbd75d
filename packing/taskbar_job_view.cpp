#include "taskbar_job_view.h"

namespace {

// The bar's range.
const unsigned kWhole = 100;

}  // namespace

// A job disables the buttons first and enables them last.
void TaskbarJobView::setButtonsEnabled(bool enabled) {
    window_.setButtonsEnabled(enabled);
    if (!enabled) {
        // A new job: a red button from the last one goes.
        failed_ = false;
        taskbar_.showState(TaskbarProgress::State::Normal);
    } else if (!failed_) {
        taskbar_.showState(TaskbarProgress::State::None);
    }
}

void TaskbarJobView::setProgress(int position) {
    window_.setProgress(position);
    taskbar_.showValue(position < 0 ? 0u : static_cast<unsigned>(position), kWhole);
}

void TaskbarJobView::setProgressFailed(bool failed) {
    window_.setProgressFailed(failed);
    if (failed == failed_) return;
    failed_ = failed;
    taskbar_.showState(failed ? TaskbarProgress::State::Error : TaskbarProgress::State::Normal);
}

void TaskbarJobView::showReport(const JobReport& report) { window_.showReport(report); }

void TaskbarJobView::showMissingEntry(int row) { window_.showMissingEntry(row); }

void TaskbarJobView::clearFailedMark() {
    window_.setProgressFailed(false);
    if (!failed_) return;
    failed_ = false;
    taskbar_.showState(TaskbarProgress::State::None);
}

void TaskbarJobView::showStopped() {
    window_.showStopped();
    failed_ = false;
    taskbar_.showState(TaskbarProgress::State::None);
}
