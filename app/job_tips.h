#pragma once
#include <windows.h>

#include <map>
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

private:
    std::string nameOf(int row) const;
    std::string rowText(int row) const;
    void setText(HWND tool, const std::string& text);
    void showBar();

    HWND tip_ = nullptr;
    HWND bar_ = nullptr;
    HWND list_ = nullptr;
    bool running_ = false;
    JobReport report_;
    std::map<int, std::string> names_;  // of the rows the report names, as they read then
    int pointedRow_ = -1;
};
