#include "control_job_view.h"

#include "report_texts.h"

// A control that is disabled with the focus on it leaves the focus nowhere,
// and with no focus Windows sends the keys to the window as system keys,
// which the dialog manager does not read as Escape. The focus goes to the
// list first, and back to its button when the buttons come back.
void ControlJobView::setButtonsEnabled(bool enabled) {
    if (!enabled) moveFocusOffButtons();
    deleteSelected_.setEnabled(enabled);
    deleteAll_.setEnabled(enabled);
    startPacking_.setEnabled(enabled);
    if (enabled) giveFocusBack();
    // The buttons are disabled exactly while a job runs.
    jobRunning_ = !enabled;
    tips_.setJobRunning(jobRunning_);
    // A log-off or shutdown meanwhile is asked to wait, saying why.
    if (jobRunning_)
        shutdownBlock_.block(GetParent(startPacking_.handle()), sessionBlockText());
    else
        shutdownBlock_.unblock();
}

void ControlJobView::moveFocusOffButtons() {
    HWND focus = GetFocus();
    if (!focus) return;
    for (PushButton* button : {&deleteSelected_, &deleteAll_, &startPacking_})
        if (button->handle() == focus) {
            focusedButton_ = focus;
            focusOn(fileList_.handle());
        }
}

// Only where the user left it: on the list, the window in front.
void ControlJobView::giveFocusBack() {
    HWND button = focusedButton_;
    focusedButton_ = nullptr;
    if (button && GetFocus() == fileList_.handle()) focusOn(button);
}

// As the dialog manager moves it, the default button's look following.
void ControlJobView::focusOn(HWND control) {
    SendMessageW(GetParent(control), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void ControlJobView::setProgress(int position) { progress_.setPosition(position); }

void ControlJobView::setProgressFailed(bool failed) { progress_.setFailedMark(failed); }

void ControlJobView::showReport(const JobReport& report) { tips_.showReport(report); }

void ControlJobView::showMissingEntry(int row) { fileList_.selectRow(row); }

void ControlJobView::showStopped() {
    progress_.setFailedMark(false);
    progress_.setPosition(0);
}
