#include <gtest/gtest.h>

#include "test_support.h"
#include "win32/open_url.h"
#include "win32/shell_execute.h"

namespace {

TEST(verbTextOf, MapsTheFiveVerbsAndNothingElse) {
    struct Row {
        int verb;
        const char* text;  // nullptr: the file's default action
    };
    const Row rows[] = {
        {ShellVerb::Edit, "edit"},   {ShellVerb::Explore, "explore"}, {ShellVerb::Find, "find"},
        {ShellVerb::Open, "open"},   {ShellVerb::Print, "print"},     {ShellVerb::None, nullptr},
        {6, nullptr},                {-1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.verb);
        EXPECT_STREQ(verbTextOf(row.verb), row.text);  // both nullptr also match
    }
}

TEST(showCommandOf, MapsEachShowModeAndDefaultsToShowNormal) {
    struct Row {
        int showMode;
        int showCommand;
    };
    const Row rows[] = {
        {1, SW_HIDE},          {2, SW_SHOWNORMAL}, {3, SW_SHOWMINIMIZED}, {4, SW_SHOWMAXIMIZED},
        {5, SW_SHOWNA},        {6, SW_MINIMIZE},   {0, SW_SHOWNORMAL},    {7, SW_SHOWNORMAL},
        {-1, SW_SHOWNORMAL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.showMode);
        EXPECT_EQ(showCommandOf(row.showMode), row.showCommand);
    }
}

// Starts the recorder through shellExecute and returns what it wrote.
std::string recordedStart(const ScratchFolder& scratch, const std::string& name,
                          const std::string& folder, const int* showMode) {
    const std::string output = scratch / (name + ".txt");
    const std::string parameters = "\"" + output + "\"";
    if (showMode)
        shellExecute(ShellVerb::Open, helperPath("plovex_show_recorder.exe"), parameters, folder,
                     *showMode);
    else
        shellExecute(ShellVerb::Open, helperPath("plovex_show_recorder.exe"), parameters, folder);
    if (!waitForFile(output, 20000)) return "<not started>";
    // The recorder may still hold the file for a moment after it appears.
    std::string text = readTextFile(output);
    for (int attempt = 0; text == "<missing>" && attempt < 100; ++attempt) {
        Sleep(20);
        text = readTextFile(output);
    }
    return text;
}

TEST(shellExecute, StartsTheFileWithTheMappedShowCommandInTheGivenFolder) {
    ScratchFolder scratch;
    makeFolder(scratch / "work");
    const std::string work = scratch / "work";
    const int hide = ShowMode::Hide, unlisted = 7, maximized = ShowMode::Maximized;
    EXPECT_EQ(recordedStart(scratch, "hide", work, &hide), "show=0 cwd=" + work);
    EXPECT_EQ(recordedStart(scratch, "unlisted", work, &unlisted), "show=1 cwd=" + work);
    EXPECT_EQ(recordedStart(scratch, "maximized", work, &maximized), "show=3 cwd=" + work);
    EXPECT_EQ(recordedStart(scratch, "absent", work, nullptr), "show=1 cwd=" + work);
}

TEST(shellExecute, UsesTheCurrentFolderWhenNoneIsGiven) {
    ScratchFolder scratch;
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(scratch.path().c_str()));
    const int hide = ShowMode::Hide;
    const std::string recorded = recordedStart(scratch, "here", "", &hide);
    SetCurrentDirectoryA(previous);
    std::string here = scratch.path();
    here.pop_back();
    EXPECT_EQ(recorded, "show=0 cwd=" + here);
}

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
