#pragma once
#include "job_report.h"

// What a packing job shows: the three buttons and the progress bar.
class JobView {
public:
    virtual ~JobView() = default;
    // Buttons 1002, 1003 and 1004, in that order.
    virtual void setButtonsEnabled(bool enabled) = 0;
    virtual void setProgress(int position) = 0;
    // A failed job marks the bar; the next job clears the mark.
    virtual void setProgressFailed(bool failed) = 0;
    // What the job met, once it has ended; an empty report as it starts.
    virtual void showReport(const JobReport& report) = 0;
    // Selects the list box row of an entry that is not in the archive and
    // scrolls it into view.
    virtual void showMissingEntry(int row) = 0;
    // A stopped job: the bar back to 0 in its normal colour.
    virtual void showStopped() = 0;
};
