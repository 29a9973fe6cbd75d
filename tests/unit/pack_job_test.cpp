#include <gtest/gtest.h>

#include "../../packing/pack_job.h"
#include "fake_list_rows.h"
#include "fake_platform.h"

namespace {

const unsigned char kToolBytes[] = {'M', 'Z', 1, 2};
const unsigned char kLibraryBytes[] = {'L', 'I', 'B'};
const PayloadFile kFiles[] = {{"quib_tar.exe", kToolBytes, sizeof kToolBytes},
                              {"helper.dll", kLibraryBytes, sizeof kLibraryBytes}};
const ToolPayload kPayload{kFiles, 2};

const std::string kWork = "C:\\temp\\tar_tools\\";

class PackJobTest : public ::testing::Test {
protected:
    PackJobTest() {
        sys.files["D:\\src\\a.txt"] = {"alpha", false};
        sys.files["D:\\src\\b c.txt"] = {"bravo", true};  // read-only
        files.onFilesDropped("D:\\src\\a.txt\r\nD:\\src\\b c.txt");
        choose("D:\\out\\backup");
    }
    void choose(const std::string& path) {
        sys.answer = path;
        sys.archiveName = path.substr(path.rfind('\\') + 1) + (path.size() >= 4 && path.substr(path.size() - 4) == ".tar" ? "" : ".tar");
    }
    void run() { job.run(); }
    bool workFolderLeft() const { return sys.exists(kWork); }

    FakeListRows rows;
    FileList files{rows};
    FakePlatform sys;
    PackJob job{files, sys, sys, sys, sys, kPayload};
};

TEST_F(PackJobTest, EmptyListShowsNoDialog) {
    files.deleteAll();
    run();
    EXPECT_TRUE(sys.log.empty());
}

TEST_F(PackJobTest, CancelChangesNothing) {
    sys.answer = "";
    run();
    EXPECT_EQ(sys.log, (std::vector<std::string>{"setup", "dialog"}));
}

TEST_F(PackJobTest, AsksWithTheTarFilterAndExplorerStyle) {
    run();
    EXPECT_EQ(sys.dialogFilter, "\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE(*.tar)|*.tar");
    EXPECT_EQ(sys.dialogFlags, 0x80000u);
}

TEST_F(PackJobTest, PacksEveryEntryIntoTheDestination) {
    run();
    EXPECT_EQ(sys.progress, (std::vector<int>{20, 50, 70, 75, 95, 100}));
    ASSERT_TRUE(sys.files.count("D:\\out\\backup.tar"));
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_FALSE(workFolderLeft());
    EXPECT_FALSE(sys.exists("D:\\out\\backup.tar.part"));
    // The user's files are untouched, the read-only one included.
    EXPECT_TRUE(sys.files["D:\\src\\b c.txt"].readOnly);
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(PackJobTest, StepsRunInOrder) {
    run();
    std::vector<std::string> steps = {
        "buttons off", "progress 20", "lock", "mkdir " + kWork,
        "write " + kWork + "quib_tar.exe", "write " + kWork + "helper.dll",
        "copy D:\\src\\a.txt > " + kWork + "files\\a.txt",
        "copy D:\\src\\b c.txt > " + kWork + "files\\b c.txt",
        "progress 50", "write " + kWork + "tar.bat", "start " + kWork + "tar.bat", "close",
        "progress 70", "progress 75", "replace D:\\out\\backup.tar.part > D:\\out\\backup.tar",
        "progress 95", "kill quib_tar.exe", "unlock", "progress 100", "buttons on"};
    std::ptrdiff_t last = -1;
    for (const std::string& step : steps) {
        std::ptrdiff_t at = sys.indexOf(step);
        EXPECT_GT(at, last) << step;
        last = at;
    }
    EXPECT_EQ(sys.countOf("kill quib_tar.exe"), 30u);
    EXPECT_EQ(sys.countOf("deltree " + kWork), 31u);  // once before staging, 30 passes after
    EXPECT_EQ(sys.files.count(kWork + "tar.bat"), 0u);
}

TEST_F(PackJobTest, WritesTheScriptForTheStagedNames) {
    std::string script;
    sys.onEvents = [&] {
        if (sys.files.count(kWork + "tar.bat")) script = sys.files[kWork + "tar.bat"].bytes;
    };
    run();
    EXPECT_EQ(script, "quib_tar -cvf \"backup.tar\" -C files \"a.txt\" \"b c.txt\" 2>nul\r\necho complete > quib");
}

TEST_F(PackJobTest, DispatchesEventsBeforeEachCopyAndWhileWaiting) {
    run();
    std::ptrdiff_t firstCopy = sys.indexOf("copy D:\\src\\a.txt > " + kWork + "files\\a.txt");
    ASSERT_GT(firstCopy, 0);
    EXPECT_EQ(sys.log[firstCopy - 1], "events");
    EXPECT_EQ(sys.waits, 3);
}

TEST_F(PackJobTest, FinishedToolEndsTheWaitWithoutDispatching) {
    sys.toolRunsAtWait = 0;
    sys.runsAtStart = true;
    run();
    std::ptrdiff_t start = sys.indexOf("start " + kWork + "tar.bat");
    ASSERT_GE(start, 0);
    EXPECT_EQ(sys.waits, 0);
    for (std::size_t i = start; i < sys.log.size(); ++i) EXPECT_NE(sys.log[i], "events");
    EXPECT_EQ(sys.progress.back(), 100);
}

TEST_F(PackJobTest, DestinationKeepsItsExactNameWhenItEndsInTar) {
    choose("D:\\out\\x.TAR");
    run();
    EXPECT_TRUE(sys.files.count("D:\\out\\x.TAR.tar"));
    choose("D:\\out\\y.tar");
    run();
    EXPECT_TRUE(sys.files.count("D:\\out\\y.tar"));
    EXPECT_FALSE(sys.files.count("D:\\out\\y.tar.tar"));
}

TEST_F(PackJobTest, ReplacesAnExistingDestinationOnlyWithTheCompleteArchive) {
    sys.files["D:\\out\\backup.tar"] = {"old", false};
    sys.files["D:\\out\\backup.tar.part"] = {"user's own file", false};
    run();
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_EQ(sys.files["D:\\out\\backup.tar.part"].bytes, "user's own file");
    EXPECT_EQ(sys.countOf("delete D:\\out\\backup.tar"), 0u);
    EXPECT_EQ(sys.progress.back(), 100);
}

// A job that puts no new archive at the destination shows the failure,
// leaves the destination as it was, still cleans up and gives the buttons back.
class FailedJob : public PackJobTest {
protected:
    void expectFailure() {
        EXPECT_NE(sys.progress.back(), 100);
        EXPECT_EQ(sys.log.back(), "buttons on");
        EXPECT_EQ(sys.log[sys.log.size() - 2], "failed");
        EXPECT_EQ(sys.countOf("kill quib_tar.exe"), 30u);
        EXPECT_LT(sys.indexOf("lock"), sys.indexOf("unlock"));
        EXPECT_FALSE(workFolderLeft());
        EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "old");
        EXPECT_FALSE(sys.exists("D:\\out\\backup.tar.part"));
    }
};

TEST_F(FailedJob, ScriptEndsWithoutWritingTheMarker) {
    sys.files["D:\\out\\backup.tar"] = {"old", false};
    sys.tool = FakePlatform::Tool::EndsWithoutMarker;
    run();
    expectFailure();
}

TEST_F(FailedJob, MarkerWithoutArchiveMeansTheToolFailed) {
    sys.files["D:\\out\\backup.tar"] = {"old", false};
    sys.tool = FakePlatform::Tool::WritesMarkerOnly;
    run();
    EXPECT_EQ(sys.waits, 3);
    expectFailure();
}

TEST_F(FailedJob, ScriptThatCannotStart) {
    sys.files["D:\\out\\backup.tar"] = {"old", false};
    sys.tool = FakePlatform::Tool::NeverStarts;
    run();
    EXPECT_EQ(sys.waits, 0);
    expectFailure();
}

TEST_F(FailedJob, DestinationThatCannotBeReplacedIsGivenUpAfterBoundedTries) {
    sys.files["D:\\out\\backup.tar"] = {"old", true};
    run();
    EXPECT_EQ(sys.countOf("replace D:\\out\\backup.tar.part > D:\\out\\backup.tar"), 10u);
    expectFailure();
    EXPECT_TRUE(sys.files["D:\\out\\backup.tar"].readOnly);
}

TEST_F(FailedJob, NextJobClearsTheFailureMark) {
    sys.files["D:\\out\\backup.tar"] = {"old", false};
    sys.tool = FakePlatform::Tool::EndsWithoutMarker;
    run();
    sys.log.clear();
    sys.tool = FakePlatform::Tool::Packs;
    run();
    EXPECT_LT(sys.indexOf("not failed"), sys.indexOf("progress 20"));
    EXPECT_EQ(sys.progress.back(), 100);
}

TEST_F(PackJobTest, LeftoverMarkerAndArchiveAreRemovedBeforeTheScriptStarts) {
    // Left by an earlier run whose folder could not be removed.
    sys.folders.insert(kWork);
    sys.files[kWork + "quib"] = {"complete", false};
    sys.files[kWork + "backup.tar"] = {"stale", false};
    sys.undeletable = {kWork + "quib", kWork + "backup.tar"};
    sys.tool = FakePlatform::Tool::EndsWithoutMarker;
    run();
    // Neither could be removed, so the tool is not started on them.
    EXPECT_EQ(sys.indexOf("start " + kWork + "tar.bat"), -1);
    EXPECT_NE(sys.progress.back(), 100);
    EXPECT_FALSE(sys.files.count("D:\\out\\backup.tar"));
}

TEST_F(PackJobTest, StaleMarkerDoesNotEndTheWaitEarly) {
    sys.folders.insert(kWork);
    sys.files[kWork + "quib"] = {"complete", false};
    sys.undeletable = {};
    run();
    EXPECT_EQ(sys.waits, 3);
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
}

TEST_F(PackJobTest, ListEmptiedWhileTheDialogIsOpenStartsNoTool) {
    sys.onDialog = [&] { files.deleteAll(); };
    run();
    EXPECT_EQ(sys.log, (std::vector<std::string>{"setup", "dialog"}));
}

TEST_F(PackJobTest, FilesDroppedWhileTheDialogIsOpenArePacked) {
    sys.files["D:\\src\\late.txt"] = {"late", false};
    sys.onDialog = [&] { files.onFilesDropped("D:\\src\\late.txt"); };
    run();
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 3");
}

TEST_F(PackJobTest, FilesDroppedDuringTheJobWaitForTheNextOne) {
    sys.files["D:\\src\\late.txt"] = {"late", false};
    bool dropped = false;
    sys.onEvents = [&] {
        if (!dropped) files.onFilesDropped("D:\\src\\late.txt");
        dropped = true;
    };
    run();
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(sys.countOf("copy D:\\src\\late.txt > " + kWork + "files\\late.txt"), 0u);
}

TEST_F(PackJobTest, MissingSourceIsLeftOutAndTheJobStillSucceeds) {
    sys.files.erase("D:\\src\\a.txt");
    run();
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 1");
    EXPECT_EQ(sys.progress.back(), 100);
}

TEST_F(PackJobTest, SameMemberNameTwiceStagesTheLaterFile) {
    sys.files["D:\\other\\a.txt"] = {"later", false};
    files.onFilesDropped("D:\\other\\a.txt");
    std::string staged;
    sys.onEvents = [&] {
        if (sys.files.count(kWork + "tar.bat")) staged = sys.files[kWork + "files\\a.txt"].bytes;
    };
    run();
    EXPECT_EQ(staged, "later");
}

}  // namespace
