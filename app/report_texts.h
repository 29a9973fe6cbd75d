#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "../packing/job_report.h"

// The window's words for what a job met: short, plain Chinese, one line for
// each entry not packed. `nameOf` gives the name a row shows.
using RowName = std::function<std::string(int row)>;

// Lines a tip takes at most, "还有 N 项未打包" included.
constexpr std::size_t kBarTipLines = 15;
// UTF-16 units a tip's text holds at most: the tooltip control cuts longer
// texts short (Wine's at 1,023), and the count line would be lost.
constexpr std::size_t kTipTextLimit = 800;
// How wide a name or path may be on a line, in the width of an ASCII
// letter (a Chinese character takes two).
constexpr std::size_t kNameWidth = 32;

// `name` as it is when it fits in `width`, else its start, "…" and its
// extension (or for a name without one, its end).
std::string shortenedName(const std::string& name, std::size_t width);
// The lines of `lineHeight` pixels a tip may take so that, with `reserved`
// pixels of its own margins and of the pointer, it fits wholly below or
// above the pointer in a work area `areaHeight` pixels high.
std::size_t tipLinesFor(int areaHeight, int lineHeight, int reserved);

// While a job runs: how to stop it.
std::string runningTipText();
// After a job: the job's reason, then each entry not packed in list order,
// in at most `lines` lines; "" after a job that packed everything.
std::string barTipText(const JobReport& report, const RowName& nameOf, std::size_t lines = kBarTipLines);
// What the row's entry met; "" for a row that was packed.
std::string rowTipText(const JobReport& report, int row, const RowName& nameOf, std::size_t lines = kBarTipLines);
