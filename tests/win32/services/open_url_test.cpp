#include <gtest/gtest.h>

#include "test_support.h"
#include "win32/open_url.h"

namespace {

TEST(OpenURL, OpensTheAddressShownNormallyWithNoParameters) {
    // Any address goes to the shell's "open"; a program path stands in for a
    // web address so that what was started can report how.
    ScratchFolder scratch;
    const std::string recorder = helperPath("plovex_show_recorder.exe");
    const std::string output = recorder + ".txt";
    DeleteFileA(output.c_str());
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(scratch.path().c_str()));
    OpenURL(recorder);
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(waitForFile(output, 20000));
    std::string here = scratch.path();
    here.pop_back();
    EXPECT_EQ(readTextFile(output), "show=1 cwd=" + here);
    DeleteFileA(output.c_str());
}

}  // namespace
