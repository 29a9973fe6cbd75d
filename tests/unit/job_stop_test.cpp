#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "../../packing/pack_job.h"
#include "fake_list_rows.h"
#include "fake_platform.h"
#include "job_test_constants.h"

namespace {

using namespace job_test;

const std::string kWaiting = "D:\\out\\~1";

// A job with an older archive at its destination, stopped at one of its
// stages: the moment is the first dispatch at which `reached` holds.
struct StopCase {
    const char* name;
    std::function<void(FakePlatform&)> arrange;
    std::function<bool(const FakePlatform&)> reached;
};

bool logged(const FakePlatform& sys, const std::string& line) { return sys.indexOf(line) >= 0; }

const StopCase kStopCases[] = {
    {"survey", [](FakePlatform&) {}, [](const FakePlatform&) { return true; }},
    {"staging a copy in pieces",
     [](FakePlatform& sys) {
         sys.pieceBytes = 100;
         sys.msPerPiece = 30;
     },
     [](const FakePlatform& sys) { return logged(sys, "copy D:\\src\\a.bin > " + kStaged + "a.bin"); }},
    {"the tool",
     [](FakePlatform& sys) {
         sys.toolRunsAtWait = 1000;
         sys.archiveGrowth = std::vector<std::size_t>(999, 10);
     },
     [](const FakePlatform& sys) { return sys.started && sys.waits >= 3; }},
    {"the copy onto another volume",
     [](FakePlatform& sys) {
         sys.pieceBytes = 2;
         sys.msPerPiece = 60;
     },
     [](const FakePlatform& sys) { return logged(sys, "copy " + kWork + "archive.tar > " + kWaiting); }},
    {"the flush", [](FakePlatform& sys) { sys.msPerFlush = 400; },
     [](const FakePlatform& sys) { return logged(sys, "flush as copied " + kWaiting); }},
    {"the tries at the replace",
     [](FakePlatform& sys) { sys.lockedUntil[kDestination] = FakePlatform::kNever; },
     [](const FakePlatform& sys) { return sys.replaceTimes.size() >= 2; }},
};

class StoppedJob : public ::testing::TestWithParam<StopCase> {
protected:
    StoppedJob() {
        sys.files["D:\\src\\a.bin"] = {std::string(1000, 'a'), false};
        sys.files["D:\\src\\b.txt"] = {"bravo", false};
        sys.files[kDestination] = {"old", false};
        files.onFilesDropped("D:\\src\\a.bin\r\nD:\\src\\b.txt");
        sys.answer = "D:\\out\\backup";
    }

    // Runs the job, asking for a stop at the first dispatch where `reached`
    // holds; the clock as it was asked.
    unsigned long long runStoppedWhen(const std::function<bool(const FakePlatform&)>& reached) {
        unsigned long long askedAt = FakePlatform::kNever;
        sys.onEvents = [&] {
            if (askedAt == FakePlatform::kNever && reached(sys)) {
                askedAt = sys.clock;
                sys.stop.request();
            }
        };
        job.run();
        sys.onEvents = nullptr;
        return askedAt;
    }

    FakeListRows rows;
    FileList files{rows};
    FakePlatform sys;
    PackJob job{files, sys, sys, sys, sys, kPayload, sys.stop};
};

TEST_P(StoppedJob, UndoesWhatItBeganWithinASecondAndLeavesTheDestinationAsItWas) {
    GetParam().arrange(sys);
    const unsigned long long askedAt = runStoppedWhen(GetParam().reached);
    ASSERT_NE(askedAt, FakePlatform::kNever) << "the stage was never reached";
    EXPECT_LE(sys.clock - askedAt, 1000u);

    EXPECT_EQ(sys.files[kDestination].bytes, "old");
    EXPECT_FALSE(sys.exists(kWaiting));
    EXPECT_FALSE(sys.exists(kWork));
    // Shown as stopped, not as failed, and no row selected.
    EXPECT_EQ(sys.countOf("stopped"), 1u);
    EXPECT_EQ(sys.countOf("failed"), 0u);
    EXPECT_TRUE(sys.shownRows.empty());
    EXPECT_EQ(sys.log.back(), "buttons on");
    // Shown at once; the buttons come back once what it began is undone.
    EXPECT_LT(sys.indexOf("stopped"), sys.indexOf("deltree " + kWork, static_cast<std::size_t>(sys.indexOf("stopped"))));
    EXPECT_LT(sys.indexOf("unlock"), sys.indexOf("buttons on"));
    ASSERT_FALSE(sys.reports.empty());
    EXPECT_EQ(sys.reports.back().job, JobReason::Stopped);
    EXPECT_EQ(files.size(), 2u);
    // The user's files are as they were.
    EXPECT_EQ(sys.files["D:\\src\\a.bin"].bytes, std::string(1000, 'a'));
    EXPECT_EQ(sys.files["D:\\src\\b.txt"].bytes, "bravo");
}

TEST_P(StoppedJob, NextJobRunsToItsEnd) {
    GetParam().arrange(sys);
    runStoppedWhen(GetParam().reached);
    sys.lockedUntil.clear();
    sys.log.clear();
    sys.progress.clear();
    job.run();
    EXPECT_EQ(sys.progress.back(), 100);
    EXPECT_EQ(sys.files[kDestination].bytes, "tar of 2");
    EXPECT_EQ(sys.countOf("stopped"), 0u);
    EXPECT_TRUE(sys.reports.back().empty());
}

INSTANTIATE_TEST_SUITE_P(Stages, StoppedJob, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

class StopRequestTest : public StoppedJob {};

TEST_F(StopRequestTest, StageByStageTheJobGoesNoFurther) {
    // In the survey: nothing staged, no tool.
    runStoppedWhen([](const FakePlatform&) { return true; });
    EXPECT_EQ(sys.indexOf("copy D:\\src\\a.bin > " + kStaged + "a.bin"), -1);
    EXPECT_EQ(sys.indexOf("start " + kWork + "tar.bat"), -1);
}

TEST_F(StopRequestTest, CutsTheListingOfOneLargeFolderShort) {
    // Five seconds of listing in one folder: the stop cannot wait for its end.
    sys.folders.insert("D:\\src\\many\\");
    for (int i = 0; i < 5000; ++i) sys.files["D:\\src\\many\\f" + std::to_string(10000 + i)] = {"x", false};
    files.onFilesDropped("D:\\src\\many");
    sys.msPerListedEntry = 1;
    const unsigned long long askedAt = runStoppedWhen([](const FakePlatform& s) { return s.clock >= 500; });
    ASSERT_NE(askedAt, FakePlatform::kNever);
    EXPECT_LE(sys.clock - askedAt, 1000u);
    EXPECT_EQ(sys.countOf("stopped"), 1u);
    EXPECT_EQ(sys.countOf("failed"), 0u);
    EXPECT_EQ(sys.reports.back().job, JobReason::Stopped);
    EXPECT_FALSE(sys.exists(kWork));
    EXPECT_EQ(sys.log.back(), "buttons on");
}

TEST_F(StopRequestTest, ToolAndItsInterpreterAreEndedBeforeTheCleanUp) {
    sys.toolRunsAtWait = 1000;
    sys.archiveGrowth = std::vector<std::size_t>(999, 10);
    runStoppedWhen([](const FakePlatform& s) { return s.started && s.waits >= 3; });
    const std::ptrdiff_t kill = sys.indexOf(kEndTool, static_cast<std::size_t>(sys.indexOf("start " + kWork + "tar.bat")));
    ASSERT_GE(kill, 0);
    EXPECT_LT(kill, sys.indexOf("script ended"));
    EXPECT_LT(sys.indexOf("script ended"), sys.indexOf("close"));
    EXPECT_LT(sys.indexOf("close"), sys.indexOf("deltree " + kWork, static_cast<std::size_t>(kill)));
    EXPECT_EQ(sys.indexOf("tool ran"), -1);
}

// Onto another volume the copy is flushed as it is made; on the same one
// the renamed archive is flushed on its own.
TEST_F(StopRequestTest, FlushIsLetFinishAndNothingReplacedAfterIt) {
    struct Case {
        const char* destination;
        const char* flush;
    };
    for (const Case& c : {Case{"D:\\out\\backup", "flush as copied D:\\out\\~1"},
                          Case{"C:\\out\\backup", "flush C:\\out\\~1"}}) {
        SCOPED_TRACE(c.destination);
        sys.log.clear();
        sys.clock = 0;
        sys.folders.insert("C:\\out\\");
        const std::string destination = std::string(c.destination) + ".tar";
        sys.files[destination] = {"old", false};
        sys.answer = c.destination;
        sys.msPerFlush = 400;
        const unsigned long long askedAt = runStoppedWhen([&](const FakePlatform& s) { return logged(s, c.flush); });
        ASSERT_NE(askedAt, FakePlatform::kNever);
        EXPECT_EQ(sys.countOf(c.flush), 1u);
        for (const std::string& line : sys.log) EXPECT_NE(line.rfind("replace ", 0), 0u) << line;
        EXPECT_EQ(sys.files[destination].bytes, "old");
        EXPECT_FALSE(sys.exists(destination.substr(0, destination.rfind('\\') + 1) + "~1"));
        EXPECT_EQ(sys.reports.back().job, JobReason::Stopped);
    }
}

TEST_F(StopRequestTest, ComesTooLateOnceTheArchiveHasTakenItsPlace) {
    // The clean-up after the replace dispatches events between its staging
    // folders (64 entries each): asked then.
    std::string dropped;
    for (int i = 0; i < 70; ++i) {
        const std::string path = "D:\\src\\n" + std::to_string(i);
        sys.files[path] = {"n", false};
        dropped += "\r\n" + path;
    }
    files.onFilesDropped(dropped.substr(2));
    sys.msPerTreeDeletion = 60;
    runStoppedWhen([](const FakePlatform& s) { return logged(s, "progress 95"); });
    EXPECT_TRUE(sys.stop.requested());
    EXPECT_EQ(sys.files[kDestination].bytes, "tar of 72");
    EXPECT_EQ(sys.progress.back(), 100);
    EXPECT_EQ(sys.countOf("stopped"), 0u);
    EXPECT_TRUE(sys.reports.back().empty());
}

TEST_F(StopRequestTest, AskedBeforeTheDestinationIsChosenStopsNothing) {
    sys.onDialog = [&] { sys.stop.request(); };
    job.run();
    EXPECT_EQ(sys.files[kDestination].bytes, "tar of 2");
    EXPECT_EQ(sys.progress.back(), 100);
}

TEST_F(StopRequestTest, EndsTheWaitForAnotherInstancesJob) {
    // The lock's wait gives up on a stop request as on a closing window.
    sys.onLock = [&] {
        sys.stop.request();
        sys.lockRefused = true;
    };
    job.run();
    EXPECT_EQ(sys.countOf("stopped"), 1u);
    EXPECT_EQ(sys.countOf("failed"), 0u);
    EXPECT_EQ(sys.indexOf("mkdir " + kWork), -1);
    EXPECT_EQ(sys.reports.back().job, JobReason::Stopped);
}

}  // namespace

namespace {

// 3,000 entries, each in a folder of its own on another drive than the
// work folder's: each new folder is asked about afresh, a few milliseconds
// of questions each.
class ManyFoldersCheck : public StoppedJob {
protected:
    ManyFoldersCheck() {
        files.deleteAll();
        std::vector<std::string> paths;
        for (int i = 0; i < 3000; ++i) {
            const std::string folder = "D:\\src\\d" + std::to_string(i) + "\\";
            sys.folders.insert(folder);
            const std::string path = folder + "f" + std::to_string(i) + ".txt";
            sys.files[path] = {"a", false};
            paths.push_back(path);
        }
        files.addPaths(paths);
        sys.msPerLookUp = 1;
    }
    // The clock when staging began: the check was over then.
    unsigned long long checkEnd() const {
        for (std::size_t i = 0; i < sys.log.size(); ++i)
            if (sys.log[i].rfind("link ", 0) == 0 || sys.log[i].rfind("copy ", 0) == 0) return eventsBefore(i);
        return sys.clock;
    }
    unsigned long long eventsBefore(std::size_t line) const {
        unsigned long long last = 0;
        for (std::size_t k = 0; k < sys.eventLogIndex.size(); ++k)
            if (static_cast<std::size_t>(sys.eventLogIndex[k]) < line) last = sys.eventTimes[k];
        return last;
    }
};

TEST_F(ManyFoldersCheck, DispatchesEventsAtLeastEvery50Milliseconds) {
    job.run();
    ASSERT_EQ(sys.progress.back(), 100);
    // Every lookup up to the first staged file takes a millisecond of the
    // fake's clock: the gaps between dispatches show the pace.
    const unsigned long long end = checkEnd();
    ASSERT_GE(end, 3000u);
    unsigned long long last = 0;
    for (unsigned long long at : sys.eventTimes) {
        if (at > end) break;
        EXPECT_LE(at - last, 55u) << "at " << at;
        last = at;
    }
}

TEST_F(ManyFoldersCheck, AStopEndsItWithinASecondAndStagesNothing) {
    const unsigned long long askedAt = runStoppedWhen([](const FakePlatform& s) { return s.clock >= 500; });
    ASSERT_NE(askedAt, FakePlatform::kNever);
    // Escape at 500 ms is taken during the check, and ends the job within a
    // second of it; the folders after it are not asked about.
    EXPECT_LE(askedAt, 560u);
    EXPECT_LE(sys.clock - askedAt, 1000u);
    EXPECT_EQ(sys.countOf("stopped"), 1u);
    EXPECT_EQ(sys.countOf("failed"), 0u);
    EXPECT_EQ(sys.reports.back().job, JobReason::Stopped);
    EXPECT_EQ(sys.indexOf("long D:\\src\\d2999\\"), -1);
    for (const std::string& line : sys.log) {
        EXPECT_NE(line.rfind("link ", 0), 0u) << line;
        EXPECT_NE(line.rfind("copy ", 0), 0u) << line;
    }
    // The probe went with the work folder.
    EXPECT_FALSE(sys.exists(kWork + "bounds"));
    EXPECT_FALSE(sys.exists(kWork));
    EXPECT_EQ(sys.log.back(), "buttons on");
}

}  // namespace
