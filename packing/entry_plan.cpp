#include "entry_plan.h"

void leaveOut(EntryPlan& plan, const std::string& path, EntryReason reason) {
    plan.complete = false;
    if (plan.leftOut.size() < JobReport::kLeftOutKept) plan.leftOut.push_back(LeftOut{path, reason});
    ++plan.leftOutCount;
}
