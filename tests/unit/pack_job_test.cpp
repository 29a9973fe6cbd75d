#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

#include "../../packing/destination_path.h"
#include "../../packing/pack_job.h"
#include "fake_list_rows.h"
#include "fake_platform.h"
#include "job_test_constants.h"

namespace {

using namespace job_test;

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
    }
    void run() { job.run(); }
    bool workFolderLeft() const { return sys.exists(kWork); }

    FakeListRows rows;
    FileList files{rows};
    FakePlatform sys;
    PackJob job{files, sys, sys, sys, sys, kPayload, sys.stop};
};

TEST_F(PackJobTest, EmptyListShowsNoDialog) {
    files.deleteAll();
    run();
    EXPECT_TRUE(sys.log.empty());
}

TEST_F(PackJobTest, CancelChangesNothing) {
    sys.answer = "";
    run();
    EXPECT_EQ(sys.log, (std::vector<std::string>{"dialog"}));
}

TEST_F(PackJobTest, PacksEveryEntryIntoTheDestination) {
    run();
    // Half the bytes are staged after the first file; the last step before
    // 50 stays short of it.
    EXPECT_EQ(sys.progress, (std::vector<int>{20, 35, 49, 50, 70, 74, 75, 95, 100}));
    ASSERT_TRUE(sys.files.count("D:\\out\\backup.tar"));
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_FALSE(sys.files["D:\\out\\backup.tar"].temporary);
    EXPECT_FALSE(workFolderLeft());
    EXPECT_FALSE(sys.exists("D:\\out\\~1"));
    // The user's files are untouched, the read-only one included.
    EXPECT_TRUE(sys.files["D:\\src\\b c.txt"].readOnly);
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(PackJobTest, StepsRunInOrder) {
    run();
    std::vector<std::string> steps = {
        "buttons off", "progress 20", "lock",
        // A leftover tool is ended and a leftover folder removed first.
        kEndTool, "deltree " + kWork, "mkdir " + kWork,
        "write " + kWork + "quib_tar.exe", "write " + kWork + "helper.dll", "mkdir " + kWork + "files\\0",
        "copy D:\\src\\a.txt > " + kStaged + "a.txt",
        "copy D:\\src\\b c.txt > " + kStaged + "b c.txt",
        "progress 50", "write " + kWork + "names", "write " + kWork + "tar.bat", "start " + kWork + "tar.bat",
        "tool ran", "script ended", "close",
        // D: is another volume: the rename is refused, and the archive copied.
        "progress 70", "move " + kWork + "archive.tar > D:\\out\\~1", "copy " + kWork + "archive.tar > D:\\out\\~1",
        "progress 74", "progress 75",
        "replace D:\\out\\~1 > D:\\out\\backup.tar", "progress 95",
        kEndTool, "deltree " + kWork, "unlock", "progress 100", "buttons on"};
    std::size_t from = 0;
    for (const std::string& step : steps) {
        std::ptrdiff_t at = sys.indexOf(step, from);
        ASSERT_GE(at, 0) << step << " missing or out of order";
        from = static_cast<std::size_t>(at) + 1;
    }
    EXPECT_EQ(sys.startFolder, kWork);
    // Each clean-up stops after its first pass: no tool, no folder left.
    // The third removal is of the work folder the bounds made to look for
    // their name in.
    EXPECT_EQ(sys.countOf(kEndTool), 2u);
    EXPECT_EQ(sys.countOf("deltree " + kWork), 3u);
    EXPECT_EQ(sys.files.count(kWork + "tar.bat"), 0u);
}

TEST_F(PackJobTest, WritesTheScriptForTheStagedNames) {
    std::string script, names;
    sys.onEvents = [&] {
        if (sys.files.count(kWork + "tar.bat")) script = sys.files[kWork + "tar.bat"].bytes;
        if (sys.files.count(kWork + "names")) names = sys.files[kWork + "names"].bytes;
    };
    run();
    EXPECT_EQ(script, wholeScript(".\\quib_tar -cf \"archive.tar\" -T names 2>nul"));
    EXPECT_EQ(names, "-C\nfiles/0\na.txt\nb c.txt\n");
}

TEST_F(PackJobTest, DispatchesEventsWhileStagingAtLeastEveryFiftyMilliseconds) {
    // Copies of 1,000 bytes in pieces of 100, each piece taking 7 ms.
    files.deleteAll();
    for (int i = 0; i < 4; ++i) {
        const std::string path = "D:\\src\\big" + std::to_string(i) + ".bin";
        sys.files[path] = {std::string(1000, 'b'), false};
        files.addFile(path);
    }
    sys.pieceBytes = 100;
    sys.msPerPiece = 7;
    run();
    const std::ptrdiff_t firstCopy = sys.indexOf("copy D:\\src\\big0.bin > " + kStaged + "big0.bin");
    const std::ptrdiff_t staged = sys.indexOf("progress 50");
    ASSERT_GT(firstCopy, 0);
    ASSERT_GT(staged, firstCopy);
    // Events were dispatched before the copies began, then at most 50 ms
    // apart (plus the piece under way), not at every piece.
    ASSERT_GE(sys.eventTimes.size(), 2u);
    EXPECT_LT(sys.eventLogIndex.front(), firstCopy);
    std::size_t during = 0;
    unsigned long long last = 0;
    for (std::size_t i = 0; i < sys.eventTimes.size(); ++i) {
        if (sys.eventLogIndex[i] > staged) break;
        EXPECT_LE(sys.eventTimes[i] - last, 50u + 7u);
        last = sys.eventTimes[i];
        ++during;
    }
    // Staging took 40 pieces of 7 ms; the last dispatch came near its end.
    EXPECT_LE(280u - last, 50u + 7u);
    EXPECT_GE(during, 280u / 57u);
    EXPECT_LE(during, 40u / 2u);
    EXPECT_EQ(sys.waits, 3);
}

TEST_F(PackJobTest, ArchiveIsRenamedOnItsOwnVolumeAndCopiedInPiecesOntoAnother) {
    sys.folders.insert("C:\\out\\");
    std::vector<bool> stagedTemporary;
    sys.onEvents = [&] {
        if (sys.files.count(kStaged + "a.txt")) stagedTemporary.push_back(sys.files[kStaged + "a.txt"].temporary);
    };
    choose("C:\\out\\backup");
    run();
    EXPECT_EQ(sys.files["C:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_EQ(sys.countOf("copy " + kWork + "archive.tar > C:\\out\\~1"), 0u);
    EXPECT_EQ(sys.progress, (std::vector<int>{20, 35, 49, 50, 70, 75, 95, 100}));
    // Staged copies are read once and deleted.
    ASSERT_FALSE(stagedTemporary.empty());
    EXPECT_TRUE(stagedTemporary.back());

    // "tar of 2" onto D: in four pieces of 30 ms: events are dispatched
    // during the copy and the bar moves towards 75.
    sys.log.clear();
    sys.progress.clear();
    sys.pieceBytes = 2;
    sys.msPerPiece = 30;
    choose("D:\\out\\backup");
    run();
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    const std::ptrdiff_t copy = sys.indexOf("copy " + kWork + "archive.tar > D:\\out\\~1");
    const std::ptrdiff_t moved = sys.indexOf("progress 75");
    ASSERT_GT(copy, 0);
    std::size_t during = 0;
    for (std::ptrdiff_t i = copy; i < moved; ++i) during += sys.log[static_cast<std::size_t>(i)] == "events";
    EXPECT_GE(during, 2u);
    const std::vector<int> expected{70, 71, 72, 73, 74, 75};
    EXPECT_TRUE(std::search(sys.progress.begin(), sys.progress.end(), expected.begin(), expected.end()) !=
                sys.progress.end());
}

// A read that takes seconds (a file kept only in the cloud, fetched inside
// one read; a network share) is told every 20 ms while it lasts: the window
// answers throughout the staging copy and the copy onto another volume.
TEST_F(PackJobTest, WindowAnswersWhileACopysReadTakesSeconds) {
    sys.linksRefused = true;
    sys.msPerPiece = 3000;
    run();
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    const std::ptrdiff_t firstCopy = sys.indexOf("copy D:\\src\\a.txt > " + kStaged + "a.txt");
    const std::ptrdiff_t lastCopy = sys.indexOf("copy " + kWork + "archive.tar > D:\\out\\~1");
    const std::ptrdiff_t replaced = sys.indexOf("progress 95");
    ASSERT_GT(firstCopy, 0);
    ASSERT_GT(lastCopy, firstCopy);
    ASSERT_GT(replaced, lastCopy);
    unsigned long long last = 0;
    bool copying = false;
    std::size_t during = 0;
    for (std::size_t i = 0; i < sys.eventTimes.size(); ++i) {
        if (sys.eventLogIndex[i] > replaced) break;
        if (copying) {
            EXPECT_LE(sys.eventTimes[i] - last, 250u) << "at " << sys.eventTimes[i] << " ms";
        }
        copying = sys.eventLogIndex[i] > firstCopy;
        during += copying;
        last = sys.eventTimes[i];
    }
    EXPECT_GE(during, 2u * 3000u / 250u);
}

TEST_F(PackJobTest, ManyQuickEntriesAreNotEachPrecededByADispatch) {
    files.deleteAll();
    for (int i = 0; i < 300; ++i) {
        const std::string path = "C:\\in\\f" + std::to_string(i) + ".txt";
        sys.files[path] = {"x", false};
        files.addFile(path);
    }
    sys.folders.insert("C:\\in\\");
    run();
    const std::ptrdiff_t staged = sys.indexOf("progress 50");
    std::size_t dispatches = 0;
    for (std::ptrdiff_t i = 0; i < staged; ++i) dispatches += sys.log[i] == "events";
    // The clock stands still here: the first look at the queue is the only one.
    EXPECT_EQ(dispatches, 1u);
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 300");
    // The volume of the folder they come from is asked once, and no staged
    // name is looked for before it is made.
    EXPECT_EQ(sys.countOf("volume C:\\in\\"), 1u);
    const std::string lookedFor = "exists " + kWork + "files\\";
    for (const std::string& line : sys.log) EXPECT_NE(line.compare(0, lookedFor.size(), lookedFor), 0) << line;
}

TEST_F(PackJobTest, FinishedToolEndsTheWaitWithoutDispatching) {
    sys.toolRunsAtWait = 0;
    sys.runsAtStart = true;
    run();
    std::ptrdiff_t start = sys.indexOf("start " + kWork + "tar.bat");
    ASSERT_GE(start, 0);
    // One look, which finds the script's process ended already.
    EXPECT_EQ(sys.waits, 1);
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
    sys.files["D:\\out\\~1"] = {"user's own file", false};
    run();
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_EQ(sys.files["D:\\out\\~1"].bytes, "user's own file");
    EXPECT_EQ(sys.countOf("replace D:\\out\\~2 > D:\\out\\backup.tar"), 1u);
    EXPECT_FALSE(sys.exists("D:\\out\\~2"));
    EXPECT_EQ(sys.countOf("delete D:\\out\\backup.tar"), 0u);
    EXPECT_EQ(sys.progress.back(), 100);
}

// The rename puts the name on the disk at once, the bytes it names only
// later: an old archive may go only once the new one's bytes are there.
struct FlushCase {
    const char* what;
    const char* destination;
    bool oldArchive;
    const char* waiting;
    const char* madeBy;  // how the waiting file came beside the destination
    // How it is flushed: a copy through its own handle as it is made, which
    // no scanner can be holding.
    const char* flushedBy;
};

const FlushCase kFlushCases[] = {
    {"renamed onto an old archive", "C:\\out\\backup", true, "C:\\out\\~1", "move ", "flush "},
    {"copied onto an old archive", "D:\\out\\backup", true, "D:\\out\\~1", "copy ", "flush as copied "},
    {"renamed where nothing stood", "C:\\out\\backup", false, "C:\\out\\~1", "move ", "flush "},
    {"copied where nothing stood", "D:\\out\\backup", false, "D:\\out\\~1", "copy ", "flush as copied "},
};

void PrintTo(const FlushCase& c, std::ostream* out) { *out << c.what; }

class FlushBeforeReplace : public PackJobTest, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(FlushBeforeReplace, FlushesTheNewArchiveOnlyWhereAnOldOneStandsAndBeforeItGoes) {
    const FlushCase& c = GetParam();
    sys.folders.insert("C:\\out\\");
    const std::string destination = std::string(c.destination) + ".tar";
    if (c.oldArchive) sys.files[destination] = {"old", false};
    choose(c.destination);
    run();
    EXPECT_EQ(sys.files[destination].bytes, "tar of 2");
    const std::string flush = std::string(c.flushedBy) + c.waiting;
    const std::ptrdiff_t made = sys.indexOf(c.madeBy + kWork + "archive.tar > " + c.waiting);
    const std::ptrdiff_t flushed = sys.indexOf(flush);
    const std::ptrdiff_t replaced = sys.indexOf(std::string("replace ") + c.waiting + " > " + destination);
    ASSERT_GE(made, 0);
    ASSERT_GT(replaced, made);
    EXPECT_EQ(sys.countOf(flush), c.oldArchive ? 1u : 0u);
    // Flushed once, one way.
    EXPECT_EQ(sys.countOf(std::string("flush ") + c.waiting) + sys.countOf(std::string("flush as copied ") + c.waiting),
              c.oldArchive ? 1u : 0u);
    if (c.oldArchive) {
        EXPECT_GT(flushed, made);
        EXPECT_LT(flushed, replaced);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FlushBeforeReplace, ::testing::ValuesIn(kFlushCases),
                         [](const ::testing::TestParamInfo<FlushCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// A job that puts no new archive at the destination shows the failure,
// leaves the destination as it was, still cleans up and gives the buttons back.
class FailedJob : public PackJobTest {
protected:
    void expectFailure() {
        EXPECT_NE(sys.progress.back(), 100);
        EXPECT_EQ(sys.log.back(), "buttons on");
        EXPECT_EQ(sys.log[sys.log.size() - 2], "failed");
        // The clean-up after the job ran while the lock was held.
        EXPECT_EQ(sys.countOf(kEndTool), 2u);
        EXPECT_LT(sys.indexOf("lock"), sys.indexOf("unlock"));
        EXPECT_LT(sys.indexOf(kEndTool, sys.indexOf("mkdir " + kWork)), sys.indexOf("unlock"));
        EXPECT_FALSE(workFolderLeft());
        EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "old");
        EXPECT_FALSE(sys.exists("D:\\out\\~1"));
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

TEST_F(FailedJob, ArchiveThatCannotBeCopiedOntoTheDestinationsVolume) {
    sys.files["D:\\out\\backup.tar"] = {"old", false};
    sys.locked.insert(kWork + "archive.tar");
    run();
    EXPECT_EQ(sys.countOf("copy " + kWork + "archive.tar > D:\\out\\~1"), 1u);
    expectFailure();
}

TEST_F(FailedJob, DestinationThatCannotBeReplacedIsGivenUpAfterAboutASecond) {
    // Input arriving all the time must not use the tries up early.
    for (unsigned inputEvery : {0u, 1u}) {
        SCOPED_TRACE("input every " + std::to_string(inputEvery) + " ms");
        sys.log.clear();
        sys.replaceTimes.clear();
        sys.inputEvery = inputEvery;
        sys.files["D:\\out\\backup.tar"] = {"old", true};
        run();
        ASSERT_GE(sys.replaceTimes.size(), 2u);
        const unsigned long long span = sys.replaceTimes.back() - sys.replaceTimes.front();
        EXPECT_GE(span, 1000u);
        EXPECT_LE(span, 1100u);
        EXPECT_GE(sys.replaceTimes.size(), 10u);
        EXPECT_LE(sys.replaceTimes.size(), 12u);
        expectFailure();
        EXPECT_TRUE(sys.files["D:\\out\\backup.tar"].readOnly);
    }
}

TEST_F(PackJobTest, WindowAnswersWhileTheNewArchiveIsFlushed) {
    sys.folders.insert("C:\\out\\");
    for (const char* drive : {"C", "D"}) {
        SCOPED_TRACE(drive);
        const std::string folder = std::string(drive) + ":\\out\\";
        sys.log.clear();
        sys.files[folder + "backup.tar"] = {"old", false};
        sys.msPerFlush = 500;
        choose(folder + "backup");
        run();
        const std::ptrdiff_t flush =
            std::max(sys.indexOf("flush " + folder + "~1"), sys.indexOf("flush as copied " + folder + "~1"));
        const std::ptrdiff_t replace = sys.indexOf("replace " + folder + "~1 > " + folder + "backup.tar");
        ASSERT_GE(flush, 0);
        ASSERT_GT(replace, flush);
        std::size_t during = 0;
        for (std::ptrdiff_t i = flush; i < replace; ++i) during += sys.log[static_cast<std::size_t>(i)] == "events";
        // Every 50 ms of the half second, at the first word from the flush after it.
        EXPECT_GE(during, 8u);
        EXPECT_EQ(sys.files[folder + "backup.tar"].bytes, "tar of 2");
    }
}

// A new archive that cannot be put on its disk does not replace the old one.
// Renamed beside it, it may be kept out by another program for a moment: the
// flush is tried again for about the replace's second. A copy's own handle
// fails only as the disk does.
TEST_F(FailedJob, NewArchiveThatCannotBeFlushedLeavesTheOldOne) {
    sys.folders.insert("C:\\out\\");
    sys.files["D:\\out\\backup.tar"] = {"old", false};
    for (const char* drive : {"C", "D"}) {
        SCOPED_TRACE(drive);
        const std::string folder = std::string(drive) + ":\\out\\";
        sys.log.clear();
        sys.files[folder + "backup.tar"] = {"old", false};
        sys.flushRefused = true;
        sys.lockedUntil[folder + "~1"] = FakePlatform::kNever;
        const unsigned long long before = sys.clock;
        choose(folder + "backup");
        run();
        expectFailure();
        EXPECT_EQ(sys.files[folder + "backup.tar"].bytes, "old");
        EXPECT_FALSE(sys.exists(folder + "~1"));
        EXPECT_EQ(sys.indexOf("replace " + folder + "~1 > " + folder + "backup.tar"), -1);
        if (drive[0] == 'C') {
            EXPECT_GE(sys.countOf("flush " + folder + "~1"), 8u);
            EXPECT_GE(sys.clock - before, 1000u);
        } else {
            EXPECT_EQ(sys.countOf("flush as copied " + folder + "~1"), 1u);
            EXPECT_EQ(sys.countOf("flush " + folder + "~1"), 0u);
        }
    }
}

TEST_F(PackJobTest, NewArchiveKeptFromItsFlushForAMomentIsFlushedOnceLetGo) {
    sys.folders.insert("C:\\out\\");
    sys.files["C:\\out\\backup.tar"] = {"old", false};
    choose("C:\\out\\backup");
    // A scanner holds the renamed archive from the start, and lets it go
    // 400 ms after the first try.
    sys.lockedUntil["C:\\out\\~1"] = FakePlatform::kNever;
    bool timed = false;
    sys.onEvents = [&] {
        if (!timed && sys.countOf("flush C:\\out\\~1") > 0) {
            timed = true;
            sys.lockedUntil["C:\\out\\~1"] = sys.clock + 400;
        }
    };
    sys.inputEvery = 1;
    run();
    EXPECT_EQ(sys.files["C:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_EQ(sys.progress.back(), 100);
    const std::ptrdiff_t firstTry = sys.indexOf("flush C:\\out\\~1");
    ASSERT_GE(firstTry, 0);
    EXPECT_GE(sys.countOf("flush C:\\out\\~1"), 2u);
    // The pauses between tries dispatched events.
    EXPECT_GE(sys.indexOf("events", static_cast<std::size_t>(firstTry)), 0);
}

TEST_F(PackJobTest, DestinationHeldForAMomentIsReplacedOnceLetGo) {
    sys.files["D:\\out\\backup.tar"] = {"old", false};
    sys.inputEvery = 1;
    // Held from the start of the job for 700 ms of waiting.
    sys.lockedUntil["D:\\out\\backup.tar"] = 700;
    run();
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_EQ(sys.progress.back(), 100);
    // The pauses between tries dispatched events.
    const std::ptrdiff_t firstTry = sys.indexOf("replace D:\\out\\~1 > D:\\out\\backup.tar");
    EXPECT_GE(sys.indexOf("events", static_cast<std::size_t>(firstTry)), 0);
    EXPECT_LT(sys.indexOf("events", static_cast<std::size_t>(firstTry)), sys.indexOf("progress 95"));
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
    sys.files[kWork + "archive.tar"] = {"stale", false};
    sys.undeletable = {kWork + "quib", kWork + "archive.tar"};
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
    EXPECT_EQ(sys.log, (std::vector<std::string>{"dialog"}));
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
    EXPECT_EQ(sys.countOf("copy D:\\src\\late.txt > " + kStaged + "late.txt"), 0u);
}

TEST_F(PackJobTest, FilesDroppedWhileWaitingForTheLockArePacked) {
    sys.files["D:\\src\\late.txt"] = {"late", false};
    // Another instance packs; meanwhile the lock wait dispatches a drop.
    sys.onLock = [&] { files.onFilesDropped("D:\\src\\late.txt"); };
    run();
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 3");
    EXPECT_EQ(sys.progress.back(), 100);
}

// What a job makes of each way an entry can fail to reach the archive: the
// entry shown as missing, the end look and what lands at the destination.
struct OutcomeCase {
    const char* what;
    std::vector<std::string> dropped;
    std::function<void(FakePlatform&)> arrange;
    int missingRow;           // -1: none shown
    bool packed;              // ends at 100 in the normal look
    const char* destination;  // "old" when the job must leave it alone
    bool toolRuns = true;
};

const OutcomeCase kOutcomes[] = {
    {"every entry staged", {"D:\\src\\a.txt", "D:\\src\\b c.txt"}, [](FakePlatform&) {}, -1, true, "tar of 2"},
    {"source deleted after the drop", {"D:\\src\\a.txt", "D:\\src\\b c.txt"},
     [](FakePlatform& s) { s.files.erase("D:\\src\\a.txt"); }, 0, false, "tar of 1"},
    {"file another program holds open", {"D:\\src\\a.txt", "D:\\src\\b c.txt"},
     [](FakePlatform& s) { s.locked.insert("D:\\src\\b c.txt"); }, 1, false, "tar of 1"},
    {"drive root", {"D:\\src\\a.txt", "C:\\"}, [](FakePlatform&) {}, 1, false, "tar of 1"},
    {"folder with everything in it", {"D:\\src\\tree", "D:\\src\\a.txt"}, [](FakePlatform&) {}, -1, true,
     "tar of 4"},
    {"folder dropped with its backslash", {"D:\\src\\tree\\"}, [](FakePlatform&) {}, -1, true, "tar of 3"},
    {"file inside a folder held open", {"D:\\src\\a.txt", "D:\\src\\tree"},
     [](FakePlatform& s) { s.locked.insert("D:\\src\\tree\\sub\\y.txt"); }, 1, false, "tar of 3"},
    {"folder that cannot be listed", {"D:\\src\\tree", "D:\\src\\a.txt"},
     [](FakePlatform& s) { s.locked.insert("D:\\src\\tree"); }, 0, false, "tar of 1"},
    {"link inside a folder is not followed", {"D:\\src\\tree"},
     [](FakePlatform& s) { s.links.insert("D:\\src\\tree\\sub\\loop"); }, -1, true, "tar of 3"},
    {"same name from another folder", {"D:\\src\\a.txt", "D:\\other\\a.txt", "D:\\src\\b c.txt"},
     [](FakePlatform&) {}, 1, false, "tar of 2"},
    {"same path listed twice", {"D:\\src\\a.txt", "D:\\src\\a.txt"}, [](FakePlatform&) {}, -1, true, "tar of 2"},
    // The tool gave up part way (a file it could not read, a full disk):
    // what it wrote lacks entries nobody can name.
    {"tool reports a failure", {"D:\\src\\a.txt"}, [](FakePlatform& s) { s.toolStatus = 1; }, -1, false, "old"},
    {"tool fails where an entry is missing too", {"D:\\src\\a.txt", "D:\\src\\b c.txt"},
     [](FakePlatform& s) {
         s.toolStatus = 1;
         s.locked.insert("D:\\src\\a.txt");
     },
     0, false, "old"},
    // Its entry would hold some old bytes and some new ones, or zeros.
    {"file changes while it is copied", {"D:\\src\\a.txt", "D:\\src\\b c.txt"},
     [](FakePlatform& s) { s.changesWhenRead.insert("D:\\src\\b c.txt"); }, 1, false, "old"},
    {"linked file is cut short as the tool reads it", {"D:\\src\\a.txt", "C:\\in\\log.txt"},
     [](FakePlatform& s) { s.changesWhenRead.insert("C:\\in\\log.txt"); }, 1, false, "old"},
    {"two linked files cut short", {"D:\\src\\a.txt", "C:\\in\\log.txt", "C:\\in\\b.log"},
     [](FakePlatform& s) {
         s.files["C:\\in\\b.log"] = {"more lines", false};
         s.changesWhenRead.insert({"C:\\in\\log.txt", "C:\\in\\b.log"});
     },
     1, false, "old"},
    {"linked file in a folder is cut short", {"C:\\in"},
     [](FakePlatform& s) { s.changesWhenRead.insert("C:\\in\\log.txt"); }, 0, false, "old"},
    // Another program writing a file: nobody can vouch for its bytes, and
    // while the writer holds it Windows may leave its size and time alone.
    {"copied file held for writing when staged", {"D:\\src\\a.txt", "D:\\src\\b c.txt"},
     [](FakePlatform& s) { s.written.insert("D:\\src\\a.txt"); }, 0, false, "tar of 1"},
    {"linked file held for writing when staged", {"D:\\src\\a.txt", "C:\\in\\log.txt"},
     [](FakePlatform& s) { s.written.insert("C:\\in\\log.txt"); }, 1, false, "tar of 1"},
    {"copied file held for writing only while read", {"D:\\src\\a.txt", "D:\\src\\b c.txt"},
     [](FakePlatform& s) { s.heldWhenRead.insert("D:\\src\\b c.txt"); }, 1, false, "old"},
    {"linked file held for writing only while read", {"C:\\in\\log.txt", "D:\\src\\a.txt"},
     [](FakePlatform& s) { s.heldWhenRead.insert("C:\\in\\log.txt"); }, 0, false, "old"},
    {"copied file rewritten in place size and time unchanged", {"D:\\src\\a.txt", "D:\\src\\b c.txt"},
     [](FakePlatform& s) { s.rewrittenWhenRead.insert("D:\\src\\a.txt"); }, 0, false, "old"},
    {"linked file in a folder rewritten in place size and time unchanged", {"D:\\src\\a.txt", "C:\\in"},
     [](FakePlatform& s) { s.rewrittenWhenRead.insert("C:\\in\\log.txt"); }, 1, false, "old"},
    // Not the file that was packed: its name now names another, or none.
    {"linked file saved anew under its name as the tool reads it", {"D:\\src\\a.txt", "C:\\in\\log.txt"},
     [](FakePlatform& s) { s.replacedWhenRead.insert("C:\\in\\log.txt"); }, 1, false, "old"},
    {"linked file deleted as the tool reads it", {"C:\\in\\log.txt", "D:\\src\\a.txt"},
     [](FakePlatform& s) { s.deletedWhenRead.insert("C:\\in\\log.txt"); }, 0, false, "old"},
    {"nothing could be staged", {"D:\\src\\a.txt", "C:\\"},
     [](FakePlatform& s) { s.files.erase("D:\\src\\a.txt"); }, 0, false, "old", false},
    {"first of two same names is gone", {"D:\\src\\a.txt", "D:\\other\\a.txt"},
     [](FakePlatform& s) { s.files.erase("D:\\src\\a.txt"); }, 0, false, "old", false},
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.what; }

class StagingOutcome : public PackJobTest, public ::testing::WithParamInterface<OutcomeCase> {
protected:
    StagingOutcome() {
        files.deleteAll();
        sys.files["D:\\out\\backup.tar"] = {"old", false};
        sys.folders.insert({"D:\\src\\", "D:\\other\\", "D:\\src\\tree\\", "D:\\src\\tree\\sub\\",
                            "D:\\src\\tree\\empty\\"});
        sys.files["D:\\src\\tree\\x.txt"] = {"x", false};
        sys.files["D:\\src\\tree\\sub\\y.txt"] = {"y", false};
        sys.files["D:\\src\\tree\\sub\\z.txt"] = {"z", false};
        sys.files["D:\\other\\a.txt"] = {"other", false};
        sys.folders.insert("C:\\in\\");
        sys.files["C:\\in\\log.txt"] = {"log lines", false};
    }
    void expectOutcome(const OutcomeCase& c);
};

// Links are made, and linked files checked, several at once: in whatever
// order those steps are taken, the outcome is the same.
TEST_P(StagingOutcome, ShowsTheFirstMissingEntryAndKeepsWhatWasPacked) { expectOutcome(GetParam()); }

TEST_P(StagingOutcome, IsTheSameWithTheStepsTakenAtOnceInAnotherOrder) {
    sys.stepsBackwards = true;
    expectOutcome(GetParam());
}

void StagingOutcome::expectOutcome(const OutcomeCase& c) {
    c.arrange(sys);
    for (const std::string& path : c.dropped) files.addFile(path);
    run();

    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, c.destination);
    EXPECT_EQ(sys.progress.back() == 100, c.packed);
    EXPECT_EQ(sys.countOf("failed"), c.packed ? 0u : 1u);
    EXPECT_EQ(sys.shownRows, c.missingRow < 0 ? std::vector<int>{} : std::vector<int>{c.missingRow});
    EXPECT_EQ(sys.log.back(), "buttons on");
    EXPECT_FALSE(workFolderLeft());
    EXPECT_EQ(files.size(), c.dropped.size());
    // Nothing to pack starts no tool.
    EXPECT_EQ(sys.indexOf("start " + kWork + "tar.bat") >= 0, c.toolRuns);
}

INSTANTIATE_TEST_SUITE_P(Cases, StagingOutcome, ::testing::ValuesIn(kOutcomes),
                         [](const ::testing::TestParamInfo<OutcomeCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// The work folder as the tool finds it.
class StagedForTheTool : public StagingOutcome {
protected:
    void runAndKeepWhatTheToolSees() {
        sys.onEvents = [&] {
            if (!sys.files.count(kWork + "tar.bat")) return;
            script = sys.files[kWork + "tar.bat"].bytes;
            names = sys.files[kWork + "names"].bytes;
            staged.clear();
            for (const auto& file : sys.files)
                if (FakePlatform::startsWith(file.first, kWork + "files\\"))
                    staged.push_back(file.first.substr(kWork.size() + 6) + "=" + file.second.bytes);
            for (const auto& folder : sys.folders)
                if (FakePlatform::startsWith(folder, kWork + "files\\") && folder.size() > kWork.size() + 6)
                    staged.push_back(folder.substr(kWork.size() + 6));
        };
        run();
    }
    std::string script;
    std::string names;
    std::vector<std::string> staged;
};

TEST_F(StagedForTheTool, FolderGoesInWithEverySubfolderUnderItsName) {
    files.addFile("D:\\src\\tree");
    sys.links.insert("D:\\src\\tree\\sub\\loop");
    runAndKeepWhatTheToolSees();
    EXPECT_EQ(staged, (std::vector<std::string>{"0\\tree\\sub\\y.txt=y", "0\\tree\\sub\\z.txt=z",
                                                "0\\tree\\x.txt=x", "0\\", "0\\tree\\", "0\\tree\\empty\\",
                                                "0\\tree\\sub\\"}));
    EXPECT_EQ(script, wholeScript(".\\quib_tar -cf \"archive.tar\" -T names 2>nul"));
    // The folder by its name, for the tool to walk: all it holds goes in.
    EXPECT_EQ(names, "-C\nfiles/0\ntree\n");
    std::vector<std::string> stored = sys.toolStored;
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"tree\\", "tree\\empty\\", "tree\\sub\\", "tree\\sub\\y.txt",
                                                "tree\\sub\\z.txt", "tree\\x.txt"}));
}

TEST_F(StagedForTheTool, FirstOfTwoSameNamesKeepsItsBytesAndTheSamePathTwiceStaysTwice) {
    files.onFilesDropped("D:\\src\\a.txt\r\nD:\\other\\a.txt\r\nD:\\src\\a.txt");
    runAndKeepWhatTheToolSees();
    EXPECT_EQ(staged, (std::vector<std::string>{"0\\a.txt=alpha", "0\\"}));
    EXPECT_EQ(names, "-C\nfiles/0\na.txt\na.txt\n");
    EXPECT_EQ(sys.countOf("copy D:\\other\\a.txt > " + kStaged + "a.txt"), 0u);
    EXPECT_EQ(sys.shownRows, std::vector<int>{1});
}

TEST_F(StagedForTheTool, DropsWhileAFolderIsStagedLeaveItWhole) {
    files.addFile("D:\\src\\tree");
    // Each copy takes long enough that events are dispatched before the next.
    sys.msPerPiece = 60;
    // Enough rows that the list must move its entries elsewhere in memory.
    int drops = 0;
    sys.onEvents = [&] {
        if (drops++ == 2)
            for (int i = 0; i < 64; ++i) files.addFile("D:\\src\\late" + std::to_string(i) + ".txt");
    };
    run();
    for (const char* name : {"tree\\x.txt", "tree\\sub\\y.txt", "tree\\sub\\z.txt"})
        EXPECT_EQ(sys.countOf(std::string("copy D:\\src\\") + name + " > " + kStaged + name), 1u) << name;
    EXPECT_GE(drops, 3);
    EXPECT_EQ(sys.progress.back(), 100);
}

TEST_F(PackJobTest, MissingEntryIsShownBeforeTheButtonsComeBack) {
    sys.files.erase("D:\\src\\b c.txt");
    run();
    std::size_t end = sys.log.size();
    EXPECT_EQ((std::vector<std::string>{sys.log[end - 3], sys.log[end - 2], sys.log[end - 1]}),
              (std::vector<std::string>{"failed", "show row 1", "buttons on"}));
    EXPECT_EQ(sys.progress.back(), 95);
}

TEST_F(PackJobTest, MarkerStillBeingWrittenIsWaitedFor) {
    // cmd has created the marker but not yet written its line.
    sys.onEvents = [&] {
        if (sys.waits == 1) sys.files[kWork + "quib"] = {"", false};
    };
    sys.toolRunsAtWait = 4;
    run();
    EXPECT_EQ(sys.waits, 4);
    EXPECT_EQ(sys.progress.back(), 100);
}

// A job that cannot run safely is refused before anything is touched: the
// failure look, and the buttons back.
// The temporary folder as Windows often gives it: by its short name.
TEST(PackJobWorkFolder, RefusesBeforeDeletingAnythingWhatItWouldSwallow) {
    struct Row {
        const char* what;
        const char* destination;
        std::vector<std::string> dropped;
        bool refused;
        std::vector<int> shownRows;
        std::function<void(FakePlatform&)> prepare;
    };
    const std::string temp = "C:\\Long User\\Temp\\";
    const std::string work = temp + "tar_tools\\";
    const std::string cyrillic = "C:\\Users\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\\";  // "Иван"
    const std::string lowerCyrillic = "C:\\USERS\\\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD\\";  // "иван"
    const auto noWorkFolder = [&](FakePlatform& s) {
        s.folders.erase(work);
        s.folders.erase(work + "files\\");
        s.files.clear();
    };
    const Row rows[] = {
        {"destination in it", "C:\\long user\\TEMP\\tar_tools\\x", {"D:\\src\\a.txt"}, true, {}, nullptr},
        {"destination in it by the short name", "C:\\LONGUS~1\\Temp\\tar_tools\\x.tar", {"D:\\src\\a.txt"}, true, {}, nullptr},
        {"entry in it", "D:\\out\\backup", {"D:\\src\\a.txt", work + "files\\mine.txt"}, true, {1}, nullptr},
        {"work folder dropped", "D:\\out\\backup", {"C:\\Long User\\Temp\\tar_tools"}, true, {0}, nullptr},
        {"destination beside it", "C:\\Long User\\Temp\\tar_tools", {"D:\\src\\a.txt"}, false, {}, nullptr},
        {"destination in it before it exists", "C:\\LONGUS~1\\Temp\\tar_tools\\x.tar", {"D:\\src\\a.txt"}, true, {},
         noWorkFolder},
        {"destination deeper in it before it exists, spelled otherwise",
         "C:\\long user\\temp\\nothing\\..\\TAR_TOOLS.\\files\\x.tar", {"D:\\src\\a.txt"}, true, {}, noWorkFolder},
        {"destination beside it before it exists", "C:\\LONGUS~1\\Temp\\tar_tools2\\x.tar", {"D:\\src\\a.txt"}, false,
         {}, noWorkFolder},
        {"entry in it in another case (Cyrillic)", "D:\\out\\backup",
         {"D:\\src\\a.txt", lowerCyrillic + "TEMP\\TAR_TOOLS\\files\\mine.txt"}, true, {1},
         [&](FakePlatform& s) {
             noWorkFolder(s);
             s.temp = cyrillic + "Temp\\";
             s.folders.insert({cyrillic, s.temp, s.temp + "tar_tools\\", s.temp + "tar_tools\\files\\"});
             s.files[s.temp + "tar_tools\\files\\mine.txt"] = {"the user's", false};
         }},
        {"destination in it through a drive mapped to the temporary folder", "Q:\\TAR_TOOLS\\x.tar",
         {"D:\\src\\a.txt"}, true, {}, [&](FakePlatform& s) {
             s.folders.insert("Q:\\");
             // The drive shows what the temporary folder holds.
             s.otherPaths["Q:\\"] = temp;
         }},
        {"destination in it through a drive whose identities differ", "Q:\\TAR_TOOLS\\x.tar", {"D:\\src\\a.txt"},
         true, {}, [&](FakePlatform& s) {
             s.folders.insert("Q:\\");
             s.otherPaths["Q:\\"] = temp;
             s.identitiesByDrive = true;
         }},
        {"destination deeper in it before it exists, through such a drive", "Q:\\tar_tools\\files\\x.tar",
         {"D:\\src\\a.txt"}, true, {}, [&](FakePlatform& s) {
             noWorkFolder(s);
             s.folders.insert("Q:\\");
             s.otherPaths["Q:\\"] = temp;
             s.identitiesByDrive = true;
         }},
        {"destination beside it through such a drive", "Q:\\tar_tools2\\x.tar", {"D:\\src\\a.txt"}, false, {},
         [&](FakePlatform& s) {
             s.folders.insert({"Q:\\", temp + "tar_tools2\\"});
             s.otherPaths["Q:\\"] = temp;
             s.identitiesByDrive = true;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakePlatform sys;
        sys.temp = "C:\\LONGUS~1\\Temp\\";
        sys.shortNames["C:\\LONGUS~1\\"] = "C:\\Long User\\";
        sys.folders.insert({"C:\\Long User\\", temp, work, work + "files\\"});
        // Where the job works when it runs: the fake knows no short names.
        sys.folders.insert({"C:\\LONGUS~1\\", sys.temp});
        sys.files[work + "files\\mine.txt"] = {"the user's", false};
        if (row.prepare) row.prepare(sys);
        sys.files["D:\\src\\a.txt"] = {"alpha", false};
        const auto before = sys.files;
        const auto foldersBefore = sys.folders;
        sys.answer = row.destination;
        FakeListRows listRows;
        FileList list{listRows};
        for (const std::string& path : row.dropped) list.addFile(path);
        PackJob job{list, sys, sys, sys, sys, kPayload, sys.stop};
        job.run();
        EXPECT_EQ(sys.log.back(), "buttons on");
        const std::ptrdiff_t started = sys.indexOf("start " + sys.temp + "tar_tools\\tar.bat");
        if (row.refused) {
            EXPECT_EQ(sys.files, before);
            EXPECT_EQ(sys.folders, foldersBefore);
            EXPECT_EQ(sys.countOf("failed"), 1u);
            EXPECT_EQ(sys.shownRows, row.shownRows);
            EXPECT_EQ(sys.countOf("deltree " + sys.temp + "tar_tools\\"), 0u);
            EXPECT_EQ(started, -1);
            EXPECT_LT(sys.indexOf("lock"), sys.indexOf("unlock"));
        } else {
            EXPECT_GE(started, 0);
        }
    }
}

// Spelling out a file's long name has the file system read its whole folder:
// once per folder, not once per file.
TEST_F(PackJobTest, WorkFolderBoundsAskAboutEachFolderOnce) {
    files.deleteAll();
    for (int i = 0; i < 50; ++i) {
        const std::string path = "D:\\src\\f" + std::to_string(i) + ".txt";
        sys.files[path] = {"x", false};
        files.addFile(path);
    }
    run();
    EXPECT_EQ(sys.countOf("long D:\\src\\"), 1u);
    EXPECT_EQ(sys.countOf("long D:\\src\\f7.txt"), 0u);
    EXPECT_EQ(sys.countOf("long " + std::string(FakePlatform::kTemp)), 1u);
    EXPECT_EQ(sys.progress.back(), 100);
}

TEST_F(PackJobTest, RefusesWithoutATemporaryFolder) {
    sys.temp = "";
    run();
    EXPECT_EQ(sys.log, (std::vector<std::string>{"dialog", "buttons off", "not failed", "progress 20",
                                                 "failed", "buttons on"}));
}

TEST_F(PackJobTest, RefusesWhenTheLockCannotBeHad) {
    sys.lockRefused = true;
    run();
    EXPECT_EQ(sys.log, (std::vector<std::string>{"dialog", "buttons off", "not failed", "progress 20",
                                                 "lock", "failed", "buttons on"}));
}

TEST_F(PackJobTest, WaitsForTheScriptToEndBeforeCleaningUp) {
    sys.scriptLingers = 300;
    sys.inputEvery = 10;
    run();
    const std::ptrdiff_t toolRan = sys.indexOf("tool ran");
    const std::ptrdiff_t scriptEnded = sys.indexOf("script ended");
    ASSERT_GE(toolRan, 0);
    EXPECT_GT(scriptEnded, toolRan);
    // Dispatching meanwhile: the window stays alive.
    EXPECT_LT(sys.indexOf("events", static_cast<std::size_t>(toolRan)), scriptEnded);
    EXPECT_LT(scriptEnded, sys.indexOf("close"));
    EXPECT_LT(scriptEnded, sys.indexOf(kEndTool, static_cast<std::size_t>(toolRan)));
    EXPECT_EQ(sys.progress.back(), 100);
}

// Another program of the user may change what the script runs while a job
// run as administrator waits to start it: each file is held from its
// writing until the script has ended, then let go before the clean-up
// (which could not remove it otherwise). The script lingers, so the hold
// must last beyond the marker.
TEST_F(PackJobTest, WhatTheScriptRunsIsHeldFromItsWritingUntilTheScriptHasEnded) {
    sys.scriptLingers = 300;
    run();
    const std::ptrdiff_t started = sys.indexOf("start " + kWork + "tar.bat");
    const std::ptrdiff_t scriptEnded = sys.indexOf("script ended");
    const std::ptrdiff_t released = sys.indexOf("release held");
    ASSERT_GE(started, 0);
    for (const char* name : {"quib_tar.exe", "helper.dll", "names", "tar.bat"}) {
        SCOPED_TRACE(name);
        const std::ptrdiff_t written = sys.indexOf("write " + kWork + name);
        ASSERT_GE(written, 0);
        EXPECT_EQ(sys.log[static_cast<std::size_t>(written) + 1], "hold " + kWork + name);
    }
    EXPECT_GT(released, scriptEnded);
    EXPECT_GT(released, sys.indexOf("close"));
    EXPECT_LT(released, sys.indexOf("deltree " + kWork, static_cast<std::size_t>(started)));
    EXPECT_EQ(sys.countOf("release held"), 1u);
    EXPECT_TRUE(sys.held.empty());
    EXPECT_FALSE(workFolderLeft());
    EXPECT_EQ(sys.progress.back(), 100);
}

// A file put in place of the job's between its writing and its holding is
// never run: red, the destination as it was, the work folder removed.
class WorkFileSwapped : public FailedJob, public ::testing::WithParamInterface<const char*> {};

TEST_P(WorkFileSwapped, BeforeItIsHeldIsNeverRun) {
    sys.files["D:\\out\\backup.tar"] = {"old", false};
    sys.swappedBeforeHold.insert(GetParam());
    run();
    EXPECT_LT(sys.indexOf("start " + kWork + "tar.bat"), 0);
    EXPECT_TRUE(sys.held.empty());
    expectFailure();
}

INSTANTIATE_TEST_SUITE_P(WhatTheScriptRuns, WorkFileSwapped,
                         ::testing::Values("quib_tar.exe", "helper.dll", "names", "tar.bat"));

TEST_F(PackJobTest, ToolIsLookedInOnAtItsOwnPaceWhateverTheInput) {
    // Two seconds of the tool, input every millisecond meanwhile.
    sys.inputEvery = 1;
    sys.toolRunsAtWait = 2000;
    sys.archiveGrowth = std::vector<std::size_t>(1999, 10);
    run();
    // A look at the marker every quarter second, and one once it is there.
    EXPECT_GE(sys.readsOf[kWork + "quib"], 8);
    EXPECT_LE(sys.readsOf[kWork + "quib"], 10);
    // Every input is dispatched as it comes.
    EXPECT_GE(sys.countOf("events"), 2000u);
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_EQ(sys.progress.back(), 100);
}

TEST_F(PackJobTest, ScriptThatDoesNotEndIsWaitedForAFewSecondsOnly) {
    sys.scriptLingers = -1;
    run();
    // Three waits of a quarter second until the marker is seen, then at most
    // five seconds.
    EXPECT_GE(sys.clock, 750u + 5000u);
    EXPECT_LE(sys.clock, 750u + 5000u + 250u);
    EXPECT_EQ(sys.countOf("close"), 1u);
    // The marker says the tool has ended, so the archive is complete.
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_EQ(sys.progress.back(), 100);
}

TEST_F(PackJobTest, LeftoverToolIsEndedBeforeStagingWhileLocked) {
    sys.leftoverTools = 2;
    run();
    const std::ptrdiff_t locked = sys.indexOf("lock");
    const std::ptrdiff_t staging = sys.indexOf("mkdir " + kWork + "files\\");
    ASSERT_GE(locked, 0);
    std::size_t killsBefore = 0;
    for (std::ptrdiff_t i = locked; i < staging; ++i) killsBefore += sys.log[i] == kEndTool;
    // Two that ended and one that found no more.
    EXPECT_EQ(killsBefore, 3u);
    EXPECT_EQ(sys.leftoverTools, 0);
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
    EXPECT_EQ(sys.progress.back(), 100);
}

TEST_F(PackJobTest, CleanUpPassesThatLeaveSomethingPauseWithinABound) {
    // A staged copy that cannot be deleted keeps the work folder.
    sys.undeletable = {kStaged + "a.txt"};
    run();
    EXPECT_EQ(sys.progress.back(), 100);
    // One pass before staging (nothing there), thirty after the job.
    ASSERT_EQ(sys.killTimes.size(), 31u);
    const unsigned long long first = sys.killTimes[1];
    const unsigned long long last = sys.killTimes.back();
    EXPECT_GE(last - first, 1000u);  // the passes did pause
    EXPECT_LE(last - first, 2000u);  // but not for long in all
    EXPECT_TRUE(workFolderLeft());
    // The pauses dispatch events.
    const std::ptrdiff_t cleanUp = sys.indexOf(kEndTool, static_cast<std::size_t>(sys.indexOf("progress 95")));
    EXPECT_GE(sys.indexOf("events", static_cast<std::size_t>(cleanUp)), 0);
}

}  // namespace

// A FAT volume holds no file of 4 GiB or more: an archive known to be larger
// than the destination's file system holds is refused before the tool runs,
// the old archive kept. (The limit is stood in small: the two entries make
// an archive of one record, 10,240 bytes.)
TEST(PackJobDestinationLimit, ArchiveLargerThanTheDestinationHoldsIsRefusedBeforeTheTool) {
    struct Row {
        const char* what;
        const char* drive;
        unsigned long long largest;
        bool refused;
    };
    const Row rows[] = {
        {"no limit", "D:\\", 0, false},
        {"a limit below the archive", "D:\\", 10239, true},
        {"a limit the archive just meets", "D:\\", 10240, false},
        {"a limit on another volume only", "C:\\", 100, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakePlatform sys;
        sys.temp = FakePlatform::kTemp;
        sys.folders.insert("D:\\src\\");
        sys.files["D:\\src\\a.txt"] = {"alpha", false};
        sys.files["D:\\src\\b c.txt"] = {std::string(3000, 'b'), false};
        sys.files["D:\\out\\backup.tar"] = {"old", false};
        sys.largestFiles[row.drive] = row.largest;
        sys.answer = "D:\\out\\backup";
        FakeListRows listRows;
        FileList list{listRows};
        list.addFile("D:\\src\\a.txt");
        list.addFile("D:\\src\\b c.txt");
        PackJob job{list, sys, sys, sys, sys, kPayload, sys.stop};
        job.run();
        EXPECT_EQ(sys.log.back(), "buttons on");
        if (row.refused) {
            EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "old");
            EXPECT_EQ(sys.indexOf("start " + std::string(FakePlatform::kTemp) + "tar_tools\\tar.bat"), -1);
            EXPECT_EQ(sys.countOf("failed"), 1u);
            EXPECT_NE(sys.progress.back(), 100);
            EXPECT_TRUE(sys.shownRows.empty());
            EXPECT_FALSE(sys.exists(std::string(FakePlatform::kTemp) + "tar_tools\\"));
        } else {
            EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
            EXPECT_EQ(sys.progress.back(), 100);
        }
    }
}

// A handler that throws while the job dispatches events cuts the job short:
// what it began is undone, the lock let go and the buttons given back all
// the same, the bar red with no report.
TEST_F(PackJobTest, AJobCutShortByAnExceptionIsUndoneAndGivesTheButtonsBack) {
    sys.onEvents = [&] {
        sys.onEvents = nullptr;
        throw std::runtime_error("handler");
    };
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_FALSE(workFolderLeft());
    ASSERT_GE(sys.log.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sys.log.end() - 5, sys.log.end()),
              (std::vector<std::string>{kEndTool, "deltree " + kWork, "unlock", "failed", "buttons on"}));
    // Only the empty one the job began with: it had no report to show.
    EXPECT_EQ(sys.reports.size(), 1u);
    EXPECT_FALSE(sys.files.count("D:\\out\\backup.tar"));
}
