#include "control_job_view.h"

void ControlJobView::setButtonsEnabled(bool enabled) {
    deleteSelected_.setEnabled(enabled);
    deleteAll_.setEnabled(enabled);
    startPacking_.setEnabled(enabled);
}

void ControlJobView::setProgress(int position) { progress_.setPosition(position); }

void ControlJobView::setProgressFailed(bool failed) { progress_.setFailedMark(failed); }

void ControlJobView::showMissingEntry(int row) { fileList_.selectRow(row); }

void ControlJobView::showStopped() {
    progress_.setFailedMark(false);
    progress_.setPosition(0);
}
