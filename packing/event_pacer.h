#pragma once
#include "../services/process_operations.h"
#include "stop_request.h"

// Dispatches pending events during work done in many small steps: at the
// first step (unless told otherwise), then whenever `interval` milliseconds have passed since it
// last did. A look at the queue at every step would cost more than the step
// itself where each look is a call to another process (as under Wine).
class EventPacer {
public:
    static constexpr unsigned kIntervalMilliseconds = 50;

    // Without `lookAtOnce` the first look waits for the interval as well:
    // for work that follows right after events were dispatched.
    explicit EventPacer(ProcessOperations& processes, bool lookAtOnce = true,
                        unsigned interval = kIntervalMilliseconds)
        : processes_(processes), interval_(interval), dispatched_(!lookAtOnce),
          last_(lookAtOnce ? 0 : processes.clockMilliseconds()) {}

    void step();

private:
    ProcessOperations& processes_;
    unsigned interval_;
    bool dispatched_;
    unsigned long long last_;
};

// A step of work that a stop may end, the one way every stage takes it:
// events dispatched at the pacer's pace (where a stop is asked), then the
// stop looked at. False once one is asked.
inline bool stepUnlessStopped(EventPacer& pacer, const StopRequest& stop) {
    pacer.step();
    return !stop.requested();
}
