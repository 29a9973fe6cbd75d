#include "control_job_view.h"

void ControlJobView::setButtonsEnabled(bool enabled) {
    deleteSelected_.setEnabled(enabled);
    deleteAll_.setEnabled(enabled);
    startPacking_.setEnabled(enabled);
    // The buttons are disabled exactly while a job runs.
    tips_.setJobRunning(!enabled);
}

void ControlJobView::setProgress(int position) { progress_.setPosition(position); }

void ControlJobView::setProgressFailed(bool failed) { progress_.setFailedMark(failed); }

void ControlJobView::showReport(const JobReport& report) { tips_.showReport(report); }

void ControlJobView::showMissingEntry(int row) { fileList_.selectRow(row); }

void ControlJobView::showStopped() {
    progress_.setFailedMark(false);
    progress_.setPosition(0);
}
