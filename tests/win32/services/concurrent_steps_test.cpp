#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <vector>

#include "win32/concurrent_steps.h"

namespace {

unsigned processors() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors;
}

TEST(runStepsConcurrently, RunsEveryStepOnceOnOtherThreadsWhileTheCallerIsTold) {
    struct Case {
        std::size_t steps;
        bool onOtherThreads;  // too few to be worth a thread otherwise
    };
    const DWORD caller = GetCurrentThreadId();
    for (const Case& c : {Case{10, false}, Case{400, processors() > 1}}) {
        std::vector<std::atomic<int>> runs(c.steps);
        std::vector<DWORD> threadOf(c.steps);
        std::set<DWORD> toldOn;
        std::size_t told = 0;
        runStepsConcurrently(
            c.steps,
            [&](std::size_t i) {
                ++runs[i];
                threadOf[i] = GetCurrentThreadId();
                // Long enough in all for the caller to be told meanwhile.
                Sleep(1);
            },
            [&] {
                ++told;
                toldOn.insert(GetCurrentThreadId());
            });
        for (std::size_t i = 0; i < c.steps; ++i) EXPECT_EQ(runs[i].load(), 1) << c.steps << " steps, step " << i;
        const std::set<DWORD> threads(threadOf.begin(), threadOf.end());
        EXPECT_EQ(threads.count(caller) == 0, c.onOtherThreads) << c.steps;
        if (c.onOtherThreads) {
            EXPECT_GT(threads.size(), 1u) << c.steps;
        }
        EXPECT_GT(told, 0u) << c.steps;
        EXPECT_EQ(toldOn, std::set<DWORD>{caller}) << c.steps;
    }
}

TEST(runStepsConcurrently, StepThatThrowsStopsTheRestAndReachesTheCallerOnceAllHaveEnded) {
    const std::size_t steps = 4000;
    std::atomic<std::size_t> ran{0};
    bool thrown = false;
    try {
        runStepsConcurrently(
            steps,
            [&](std::size_t i) {
                if (i == 100) throw std::runtime_error("step 100");
                ++ran;
                Sleep(1);
            },
            [] {});
    } catch (const std::runtime_error& error) {
        thrown = std::string(error.what()) == "step 100";
    }
    EXPECT_TRUE(thrown);
    const std::size_t whenReturned = ran.load();
    EXPECT_LT(whenReturned, steps - 1);
    // No thread still takes steps.
    Sleep(50);
    EXPECT_EQ(ran.load(), whenReturned);
}

}  // namespace
