#include "event_pacer.h"

void EventPacer::step() {
    const unsigned long long now = processes_.clockMilliseconds();
    if (dispatched_ && now - last_ < interval_) return;
    processes_.processPendingEvents();
    // Measured after dispatching: a handler that ran long is not followed
    // at once by another look.
    last_ = processes_.clockMilliseconds();
    dispatched_ = true;
}
