#pragma once
#include "../services/process_operations.h"

// Dispatches pending events during work done in many small steps: at the
// first step, then whenever `interval` milliseconds have passed since it
// last did. A look at the queue at every step would cost more than the step
// itself where each look is a call to another process (as under Wine).
class EventPacer {
public:
    static constexpr unsigned kIntervalMilliseconds = 50;

    explicit EventPacer(ProcessOperations& processes, unsigned interval = kIntervalMilliseconds)
        : processes_(processes), interval_(interval) {}

    void step();

private:
    ProcessOperations& processes_;
    unsigned interval_;
    bool dispatched_ = false;
    unsigned long long last_ = 0;
};
