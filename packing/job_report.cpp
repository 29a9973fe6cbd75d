#include "job_report.h"

const EntryOutcome* JobReport::entryOf(int row) const {
    for (const EntryOutcome& entry : entries)
        if (entry.row == row) return &entry;
    return nullptr;
}
