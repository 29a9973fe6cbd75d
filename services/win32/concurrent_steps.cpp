#include "concurrent_steps.h"

#include <windows.h>
#include <process.h>

#include <atomic>
#include <exception>
#include <vector>

namespace {

// Under Wine every file call of every thread is answered by the one server
// process: past four threads the calls only queue there. Linking 2,000
// files took 0.30 s on one thread, 0.16 s on two, 0.105 s on four and
// 0.125 s on eight.
const unsigned kMostThreads = 4;
// Fewer steps than this for each thread are not worth starting it.
const std::size_t kLeastStepsPerThread = 32;
// Steps taken at a time: neighbouring steps (names in one folder) stay on
// one thread, and the shared count is touched seldom.
const std::size_t kStepsPerTake = 16;
const DWORD kMeanwhileMilliseconds = 20;

struct Steps {
    Steps(const std::function<void(std::size_t)>& s, std::size_t n) : step(s), count(n) {}
    const std::function<void(std::size_t)>& step;
    const std::size_t count;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::exception_ptr failure;  // set by the one thread that stopped the rest
};

void takeSteps(Steps& steps) {
    try {
        while (!steps.stopped.load()) {
            const std::size_t first = steps.next.fetch_add(kStepsPerTake);
            if (first >= steps.count) return;
            const std::size_t end = first + kStepsPerTake < steps.count ? first + kStepsPerTake : steps.count;
            for (std::size_t i = first; i < end && !steps.stopped.load(); ++i) steps.step(i);
        }
    } catch (...) {
        if (!steps.stopped.exchange(true)) steps.failure = std::current_exception();
    }
}

unsigned __stdcall stepThread(void* parameter) {
    takeSteps(*static_cast<Steps*>(parameter));
    return 0;
}

unsigned threadsFor(std::size_t count) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    std::size_t threads = system.dwNumberOfProcessors;
    if (threads > kMostThreads) threads = kMostThreads;
    if (threads > count / kLeastStepsPerThread) threads = count / kLeastStepsPerThread;
    return static_cast<unsigned>(threads);
}

}  // namespace

void runStepsConcurrently(std::size_t count, const std::function<void(std::size_t)>& step,
                          const std::function<void()>& meanwhile) {
    Steps steps(step, count);
    std::vector<HANDLE> threads;
    const unsigned wanted = threadsFor(count);
    for (unsigned i = 0; wanted > 1 && i < wanted; ++i) {
        // Started by the C runtime: the steps allocate and may throw.
        HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, stepThread, &steps, 0, nullptr));
        if (thread) threads.push_back(thread);
    }
    if (threads.empty()) {
        // One processor, few steps, or no thread to be had: taken here, and
        // the caller told between steps.
        for (std::size_t i = 0; i < count; ++i) {
            step(i);
            meanwhile();
        }
        return;
    }
    std::exception_ptr meanwhileFailure;
    DWORD waited;
    while ((waited = WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE,
                                            kMeanwhileMilliseconds)) == WAIT_TIMEOUT) {
        if (meanwhileFailure) continue;
        try {
            meanwhile();
        } catch (...) {
            meanwhileFailure = std::current_exception();
            steps.stopped.store(true);
        }
    }
    // The threads use this frame: none may outlive it.
    if (waited == WAIT_FAILED)
        for (HANDLE thread : threads) WaitForSingleObject(thread, INFINITE);
    for (HANDLE thread : threads) CloseHandle(thread);
    if (meanwhileFailure) std::rethrow_exception(meanwhileFailure);
    if (steps.failure) std::rethrow_exception(steps.failure);
}
