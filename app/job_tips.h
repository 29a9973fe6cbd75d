#pragma once
#include <windows.h>

#include <string>

#include "../packing/job_report.h"

// A classic tooltip control over the progress bar and the list box: while a
// job runs, the bar says how to stop it; after one, the bar lists what was
// not packed and why, and a row not packed gives its own reason.
class JobTips {
public:
    JobTips() = default;
    JobTips(const JobTips&) = delete;
    JobTips& operator=(const JobTips&) = delete;

    // Made by class name: the common controls are loaded before the window.
    void create(HWND dialog, HWND bar, HWND list);

    void setJobRunning(bool running);
    void showReport(const JobReport& report);
    // The pointer is over this row of the list (-1: over none).
    void pointAtRow(int row);
    // The list's row `row` was deleted, or every row: the reasons follow
    // the rows left. True when no reason is left to show.
    bool forgetRow(int row);
    bool forgetRows();

private:
    std::string rowText(int row) const;
    void setText(HWND tool, const std::string& text);
    void showBar();
    // The lines a tip may take where the window is now, and the width
    // it may take, at the screen's DPI and within the work area.
    std::size_t fittingLines();

    HWND tip_ = nullptr;
    HWND bar_ = nullptr;
    HWND list_ = nullptr;
    bool running_ = false;
    JobReport report_;
    int pointedRow_ = -1;
    int lineHeight_ = 0;  // of the tip's font, in pixels
};
