#pragma once
#include <windows.h>

#include <utility>
#include <vector>

// Wine's server answers the requests of every process in turn: while it is
// held (freeing a large deleted file, say), no window of any program can
// answer, and none would on Windows, which has no such server. A thread
// makes a round trip to the server every kWaitMs and records each time the
// server answered nobody for longer than kStallMs, so that the delay of an
// answer can be told apart from the window's own. Not more often: every
// request is work for the server, which the job being measured waits on.
class ServerWatch {
public:
    static const DWORD kStallMs = 50;
    static const DWORD kWaitMs = 20;

    ServerWatch();
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // Ends the watch; the stalls are complete from then on.
    void stop();
    // How long the server answered nobody within [from, to] (tick counts).
    DWORD stalledWithin(DWORD from, DWORD to) const;
    DWORD longestStall() const;

private:
    static DWORD WINAPI watch(void* self);

    HANDLE stop_;
    HANDLE thread_;
    // [start, end] tick counts of each stall; written by the watching thread
    // only, read once it has ended.
    std::vector<std::pair<DWORD, DWORD>> stalls_;
};
