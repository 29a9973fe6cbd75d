#pragma once
#include <atomic>

// The user's request to stop the running job. Set on the window's thread
// while the job dispatches events, and looked at by the job's steps between
// their pieces, some of them on other threads: a look costs a load.
class StopRequest {
public:
    void request() { requested_.store(true, std::memory_order_relaxed); }
    void clear() { requested_.store(false, std::memory_order_relaxed); }
    bool requested() const { return requested_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> requested_{false};
};
