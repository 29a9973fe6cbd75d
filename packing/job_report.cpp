#include "job_report.h"

const EntryOutcome* JobReport::entryOf(int row) const {
    for (const EntryOutcome& entry : entries)
        if (entry.row == row) return &entry;
    return nullptr;
}

bool JobReport::forgetRow(int row) {
    if (row < 0 || entries.empty()) return false;
    for (auto entry = entries.begin(); entry != entries.end();) {
        if (entry->row == row) {
            entry = entries.erase(entry);
            continue;
        }
        if (entry->row > row) --entry->row;
        if (entry->keeper == row)
            entry->keeper = -1;
        else if (entry->keeper > row)
            --entry->keeper;
        ++entry;
    }
    return entries.empty() && job == JobReason::None;
}

bool JobReport::forgetRows() {
    if (entries.empty()) return false;
    entries.clear();
    return job == JobReason::None;
}
