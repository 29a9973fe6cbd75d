#pragma once

// The program's button on the taskbar, as far as it can show a job's
// progress. Where the system has no such button, nothing shows.
class TaskbarProgress {
public:
    enum class State {
        None,    // no progress shown
        Normal,  // the value, in the normal colour
        Error,   // the value, in red
    };

    virtual ~TaskbarProgress() = default;
    virtual void showState(State state) = 0;
    // `completed` parts of `total`.
    virtual void showValue(unsigned completed, unsigned total) = 0;
    // Something the user waited for has happened: where another window is
    // in front, the button flashes until the user brings the window back;
    // with the window in front, nothing.
    virtual void callUserBack() = 0;
};
