#include <gtest/gtest.h>

#include "test_support.h"
#include "win32/process_kill.h"

namespace {

// A name no other process on the system has.
std::string uniqueName(const char* stem) {
    return std::string(stem) + std::to_string(GetCurrentProcessId());
}

// The sleeper copied as `folder\exeName`.
std::string sleeperCopy(const std::string& folder, const std::string& exeName) {
    makeFolder(folder);
    const std::string path = folder + "\\" + exeName;
    CopyFileA(helperPath("plovex_sleeper.exe").c_str(), path.c_str(), FALSE);
    return path;
}

DWORD exitCodeOf(const ChildProcess& child) {
    DWORD code = 0;
    GetExitCodeProcess(child.handle(), &code);
    return code;
}

TEST(sameFileNameIgnoringCase, ComparesWholeCharactersIgnoringCase) {
    struct Row {
        const char* a;
        const char* b;
        bool same;
    };
    // "\x81\x41" and "\x81\x61" are two different GBK characters whose
    // second bytes are 'A' and 'a'; "\xb4\xf2\xb0\xfc" is "打包".
    const Row rows[] = {
        {"quib_tar.exe", "QUIB_TAR.EXE", true},
        {"Quib_Tar.Exe", "quib_tar.exe", true},
        {"quib_tar.exe", "quib_tar.ex", false},
        {"quib_tar.exe", "quib_tar.exe ", false},
        {"\xb4\xf2\xb0\xfc.EXE", "\xb4\xf2\xb0\xfc.exe", true},
        {"\x81\x41.exe", "\x81\x61.exe", false},
        {"", "", true},
        {"", "a", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " | " + row.b);
        EXPECT_EQ(sameFileNameIgnoringCase(row.a, row.b), row.same);
    }
}

TEST(KillProcess, EndsExactlyOneOfTwoProcessesWithTheExeName) {
    ScratchFolder scratch;
    const std::string exeName = uniqueName("plovex_probe_") + ".exe";
    ChildProcess first(sleeperCopy(scratch / "one", exeName));
    ChildProcess second(sleeperCopy(scratch / "two", exeName));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(second.started());

    std::string upperName = exeName;
    for (char& c : upperName) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(KillProcess(upperName), 1);

    HANDLE both[] = {first.handle(), second.handle()};
    const DWORD ended = WaitForMultipleObjects(2, both, FALSE, 10000) - WAIT_OBJECT_0;
    ASSERT_LT(ended, 2u) << "neither process ended";
    const ChildProcess& killed = ended == 0 ? first : second;
    const ChildProcess& spared = ended == 0 ? second : first;
    EXPECT_EQ(exitCodeOf(killed), 0u);
    EXPECT_FALSE(spared.hasEndedWithin(1000));
}

TEST(KillProcess, EndsNothingForAnEmptyOrUnknownName) {
    ScratchFolder scratch;
    const std::string exeName = uniqueName("plovex_bystander_") + ".exe";
    ChildProcess bystander(sleeperCopy(scratch / "b", exeName));
    ASSERT_TRUE(bystander.started());
    EXPECT_EQ(KillProcess(std::string()), 0);
    EXPECT_EQ(KillProcess(uniqueName("plovex_nobody_") + ".exe"), 0);
    EXPECT_EQ(KillProcess(exeName.substr(1)), 0);  // a part of the name is not the name
    EXPECT_FALSE(bystander.hasEndedWithin(1000));
}

TEST(KillProcess, FindsAProcessByItsWindowTitle) {
    const std::string title = uniqueName("Plovex kill probe ");
    ChildProcess titled("\"" + helperPath("plovex_sleeper.exe") + "\" \"" + title + "\"");
    ASSERT_TRUE(titled.started());
    // The window appears once the helper has started up.
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!FindWindowA(nullptr, title.c_str()) && GetTickCount64() < deadline) Sleep(20);
    ASSERT_NE(FindWindowA(nullptr, title.c_str()), nullptr);

    EXPECT_EQ(KillProcess(title), 1);
    EXPECT_TRUE(titled.hasEndedWithin(10000));
    EXPECT_EQ(exitCodeOf(titled), 0u);
}

TEST(KillProcess, EndsTheProcessWithTheGivenIdOnly) {
    ChildProcess target("\"" + helperPath("plovex_sleeper.exe") + "\"");
    ChildProcess other("\"" + helperPath("plovex_sleeper.exe") + "\"");
    ASSERT_TRUE(target.started());
    ASSERT_TRUE(other.started());
    EXPECT_EQ(KillProcess(static_cast<unsigned long>(target.id())), 1);
    EXPECT_TRUE(target.hasEndedWithin(10000));
    EXPECT_EQ(exitCodeOf(target), 0u);
    EXPECT_FALSE(other.hasEndedWithin(500));
}

// This job's tool, and a copy of it under the same name in another folder
// (another instance's work folder, or someone else's program of that name).
TEST(EndProcessRunning, EndsOnlyAProcessOfThatVeryFileWithTheGivenStatus) {
    ScratchFolder scratch;
    const std::string exeName = uniqueName("plovex_tool_") + ".exe";
    // The copy elsewhere starts first: a search by name meets it first.
    ChildProcess other(sleeperCopy(scratch / "other", exeName));
    ChildProcess ours(sleeperCopy(scratch / "work", exeName));
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(ours.started());

    // Another spelling of the same file.
    std::string spelled = scratch / "WORK\\" + exeName;
    for (char& c : spelled) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(EndProcessRunning(spelled, 1), 1);
    EXPECT_TRUE(ours.hasEndedWithin(10000));
    EXPECT_EQ(exitCodeOf(ours), 1u);
    EXPECT_FALSE(other.hasEndedWithin(1000));

    EXPECT_EQ(EndProcessRunning(scratch / "work\\" + exeName, 1), 0);
    EXPECT_EQ(EndProcessRunning(scratch / "missing.exe", 1), 0);
    EXPECT_FALSE(other.hasEndedWithin(500));
}

TEST(KillProcess, GivesZeroForAnIdWithNoProcess) {
    // Process ids are multiples of four; this one is never handed out.
    EXPECT_EQ(KillProcess(static_cast<unsigned long>(0xFFFFFFFD)), 0);
}

}  // namespace
