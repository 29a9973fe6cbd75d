// The taskbar button as real jobs drive it: its calls, in order, with their
// values and states, beside what the window shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../packing/pack_job.h"
#include "../../packing/taskbar_job_view.h"
#include "fake_list_rows.h"
#include "fake_platform.h"
#include "job_test_constants.h"

namespace {

using namespace job_test;

// Writes each call into the platform's log, between the window's own.
class RecordedTaskbar : public TaskbarProgress {
public:
    explicit RecordedTaskbar(std::vector<std::string>& log) : log_(log) {}

    void showState(State state) override {
        const char* names[] = {"taskbar none", "taskbar normal", "taskbar error"};
        log_.push_back(names[static_cast<int>(state)]);
    }
    void showValue(unsigned completed, unsigned total) override {
        log_.push_back("taskbar " + std::to_string(completed) + "/" + std::to_string(total));
    }

private:
    std::vector<std::string>& log_;
};

class TaskbarOfAJob : public ::testing::Test {
protected:
    TaskbarOfAJob() {
        sys.files["D:\\src\\a.txt"] = {"alpha", false};
        sys.files["D:\\src\\b.txt"] = {"bravo", false};
        files.onFilesDropped("D:\\src\\a.txt\r\nD:\\src\\b.txt");
        sys.answer = "D:\\out\\backup";
    }

    // The job's log from its first call on the view, without the system's
    // steps: the window's calls and the taskbar's.
    std::vector<std::string> shown() {
        std::vector<std::string> calls;
        for (const std::string& line : sys.log)
            if (line.rfind("taskbar", 0) == 0 || line.rfind("progress", 0) == 0 || line.rfind("buttons", 0) == 0 ||
                line == "failed" || line == "not failed" || line.rfind("show row", 0) == 0 || line == "stopped")
                calls.push_back(line);
        return calls;
    }
    // Every value the bar showed went to the taskbar right after it.
    void expectValuesFollowTheBar() {
        const std::vector<std::string> calls = shown();
        std::size_t values = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].rfind("progress ", 0) != 0) continue;
            ASSERT_LT(i + 1, calls.size());
            EXPECT_EQ(calls[i + 1], "taskbar " + calls[i].substr(9) + "/100") << i;
            ++values;
        }
        EXPECT_EQ(values, sys.progress.size());
        EXPECT_GT(values, 2u);
    }
    void run() { PackJob(files, sys, view, sys, sys, kPayload, sys.stop).run(); }

    FakeListRows rows;
    FileList files{rows};
    FakePlatform sys;
    RecordedTaskbar taskbar{sys.log};
    TaskbarJobView view{sys, taskbar};
};

TEST_F(TaskbarOfAJob, GreenJobShowsTheBarsValuesAndEndsCleared) {
    run();
    const std::vector<std::string> calls = shown();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{calls[0], calls[1]}),
              (std::vector<std::string>{"buttons off", "taskbar normal"}));
    EXPECT_EQ((std::vector<std::string>{calls[calls.size() - 4], calls[calls.size() - 3], calls[calls.size() - 2],
                                        calls.back()}),
              (std::vector<std::string>{"progress 100", "taskbar 100/100", "buttons on", "taskbar none"}));
    expectValuesFollowTheBar();
    EXPECT_EQ(sys.countOf("taskbar error"), 0u);
    EXPECT_EQ(sys.countOf("taskbar none"), 1u);
}

// Red with a row (an entry gone) and red without one (the tool wrote no
// archive): the button turns red with the bar and stays red.
TEST_F(TaskbarOfAJob, RedJobTurnsTheButtonRedAndLeavesItRed) {
    struct Case {
        const char* what;
        bool entryGone;
        FakePlatform::Tool tool;
    };
    for (const Case& c : {Case{"an entry gone", true, FakePlatform::Tool::Packs},
                          Case{"no archive", false, FakePlatform::Tool::WritesMarkerOnly}}) {
        SCOPED_TRACE(c.what);
        sys.log.clear();
        sys.progress.clear();
        if (c.entryGone) sys.files.erase("D:\\src\\b.txt");
        sys.tool = c.tool;
        run();
        const std::vector<std::string> calls = shown();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[1], "taskbar normal");
        const std::ptrdiff_t red = sys.indexOf("taskbar error");
        ASSERT_GT(red, 0);
        EXPECT_EQ(sys.log[static_cast<std::size_t>(red) - 1], "failed");
        EXPECT_EQ(calls.back(), "buttons on");
        EXPECT_EQ(sys.countOf("taskbar none"), 0u);
        EXPECT_EQ(sys.countOf("taskbar error"), 1u);
        expectValuesFollowTheBar();
        sys.files["D:\\src\\b.txt"] = {"bravo", false};
    }
}

TEST_F(TaskbarOfAJob, NextJobClearsTheRedAtItsStart) {
    sys.tool = FakePlatform::Tool::WritesMarkerOnly;
    run();
    sys.log.clear();
    sys.progress.clear();
    sys.tool = FakePlatform::Tool::Packs;
    run();
    const std::vector<std::string> calls = shown();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{calls[0], calls[1], calls[2]}),
              (std::vector<std::string>{"buttons off", "taskbar normal", "not failed"}));
    EXPECT_EQ(calls.back(), "taskbar none");
    EXPECT_EQ(sys.countOf("taskbar error"), 0u);
}

// A job refused before it touches anything (its destination in the work
// folder) is red as well.
// The rows a red job was about deleted: the bar and the button lose the
// red, the bar keeping its value; with nothing red, nothing changes.
TEST_F(TaskbarOfAJob, ClearedMarkLeavesTheRedAndTheValue) {
    sys.files.erase("D:\\src\\b.txt");
    run();
    const std::size_t values = sys.progress.size();
    sys.log.clear();
    view.clearFailedMark();
    EXPECT_EQ(shown(), (std::vector<std::string>{"not failed", "taskbar none"}));
    EXPECT_EQ(sys.progress.size(), values);
    sys.log.clear();
    view.clearFailedMark();
    EXPECT_EQ(shown(), (std::vector<std::string>{"not failed"}));
}

TEST_F(TaskbarOfAJob, RefusedJobIsRed) {
    sys.answer = "C:\\temp\\tar_tools\\backup";
    run();
    const std::vector<std::string> calls = shown();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2], "taskbar error");
    EXPECT_EQ(calls.back(), "buttons on");
}

// A job stopped while the tool runs, after a red one: values while it ran,
// then the bar back to 0 and the button cleared; the red does not come back.
TEST_F(TaskbarOfAJob, StoppedJobClearsTheButton) {
    sys.tool = FakePlatform::Tool::WritesMarkerOnly;
    run();
    sys.log.clear();
    sys.progress.clear();
    sys.tool = FakePlatform::Tool::Packs;
    sys.toolRunsAtWait = 2000;
    sys.onEvents = [this] {
        if (sys.indexOf(std::string("start ") + FakePlatform::kTemp + "tar_tools\\tar.bat") >= 0) sys.stop.request();
    };
    run();
    sys.onEvents = nullptr;
    const std::vector<std::string> calls = shown();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ((std::vector<std::string>{calls[0], calls[1], calls[2]}),
              (std::vector<std::string>{"buttons off", "taskbar normal", "not failed"}));
    EXPECT_EQ((std::vector<std::string>{calls[calls.size() - 4], calls[calls.size() - 3], calls[calls.size() - 2],
                                        calls.back()}),
              (std::vector<std::string>{"stopped", "taskbar none", "buttons on", "taskbar none"}));
    expectValuesFollowTheBar();
    EXPECT_EQ(sys.countOf("taskbar error"), 0u);
}

TEST_F(TaskbarOfAJob, CancelledDialogTouchesNoButton) {
    sys.answer = "";
    run();
    EXPECT_EQ(sys.countOf("taskbar normal") + sys.countOf("taskbar none") + sys.countOf("taskbar error"), 0u);
}

}  // namespace
