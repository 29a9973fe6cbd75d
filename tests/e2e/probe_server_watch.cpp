#include "probe_server_watch.h"

#include <algorithm>

ServerWatch::ServerWatch()
    : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_(CreateThread(nullptr, 0, watch, this, 0, nullptr))
{
}

ServerWatch::~ServerWatch()
{
    stop();
    CloseHandle(stop_);
}

void ServerWatch::stop()
{
    if (!thread_) return;
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

DWORD WINAPI ServerWatch::watch(void* self)
{
    ServerWatch& w = *static_cast<ServerWatch*>(self);
    for (;;) {
        // Each wait is a request the server answers.
        DWORD asked = GetTickCount();
        DWORD waited = WaitForSingleObject(w.stop_, kWaitMs);
        DWORD answered = GetTickCount();
        // A wait that took far longer than asked was a wait on the server,
        // which surely stalled from when it should have answered: counting
        // from then leaves none of the window's own time to the server.
        if (answered - asked > kStallMs) w.stalls_.emplace_back(asked + kWaitMs, answered);
        if (waited == WAIT_OBJECT_0) return 0;
    }
}

DWORD ServerWatch::stalledWithin(DWORD from, DWORD to) const
{
    DWORD total = 0;
    for (const auto& stall : stalls_) {
        DWORD start = std::max(from, stall.first), end = std::min(to, stall.second);
        if (end > start) total += end - start;
    }
    return total;
}

DWORD ServerWatch::longestStall() const
{
    DWORD longest = 0;
    for (const auto& stall : stalls_) longest = std::max(longest, stall.second - stall.first);
    return longest;
}
