#pragma once
#include <functional>
#include <string>

#include "../packing/job_report.h"

// The window's words for what a job met: short, plain Chinese, one line for
// each entry not packed. `nameOf` gives the name a row shows.
using RowName = std::function<std::string(int row)>;

// Lines shown on the bar before "还有 N 项" sums up the rest.
constexpr std::size_t kBarTipLines = 15;

// While a job runs: how to stop it.
std::string runningTipText();
// While a job runs, why the session should not end yet.
std::string sessionBlockText();
// After a job: the job's reason, then each entry not packed in list order;
// "" after a job that packed everything.
std::string barTipText(const JobReport& report, const RowName& nameOf);
// What the row's entry met; "" for a row that was packed.
std::string rowTipText(const JobReport& report, int row, const RowName& nameOf);
