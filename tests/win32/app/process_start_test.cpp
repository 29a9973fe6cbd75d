// The settings the program makes for itself first thing in WinMain.
#include <windows.h>

#include <gtest/gtest.h>

#include "../../../app/process_start.h"

// A critical error fails the call instead of raising a box, and the flags
// the process inherited from its parent are kept beside it.
TEST(ProcessStart, CriticalErrorsFailQuietlyAndInheritedFlagsStay) {
    struct Case {
        UINT inherited;
    };
    const Case cases[] = {{0}, {SEM_NOGPFAULTERRORBOX}, {SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX},
                          {SEM_FAILCRITICALERRORS}};
    const UINT before = GetErrorMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inherited);
        SetErrorMode(c.inherited);
        prepareProcess();
        EXPECT_EQ(GetErrorMode(), c.inherited | SEM_FAILCRITICALERRORS);
    }
    SetErrorMode(before);
}
