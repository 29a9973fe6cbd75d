#pragma once
#include <windows.h>
#include <shobjidl.h>

#include "../taskbar_progress.h"

// The window's taskbar button, through the taskbar's ITaskbarList3
// (Windows 7 and later). The taskbar tells the window when the button exists
// ("TaskbarButtonCreated", again after Explorer has restarted); until then,
// and wherever the object cannot be had, the calls change nothing.
class TaskbarButton : public TaskbarProgress {
public:
    // How the button is flashed: the window in front now, and the flash.
    struct FlashCalls {
        HWND(WINAPI* foreground)() = GetForegroundWindow;
        BOOL(WINAPI* flash)(PFLASHWINFO info) = FlashWindowEx;
    };

    TaskbarButton() = default;
    explicit TaskbarButton(FlashCalls calls) : flashCalls_(calls) {}
    ~TaskbarButton() override;
    TaskbarButton(const TaskbarButton&) = delete;
    TaskbarButton& operator=(const TaskbarButton&) = delete;

    // The message the taskbar sends once the button exists.
    static UINT buttonCreatedMessage();
    // Lets that message reach `window` from Explorer, which runs with fewer
    // rights than a program run as administrator.
    static void acceptButtonCreated(HWND window);

    // The button of `window` exists: the object is had (once) and shown
    // what a job shows now.
    void onButtonCreated(HWND window);
    // The window whose button it is, known before the button is: the flash
    // needs no taskbar object (nor does Wine send the message).
    void takeWindow(HWND window) { window_ = window; }
    void showState(State state) override;
    void showValue(unsigned completed, unsigned total) override;
    void callUserBack() override;
    // Before the thread's apartment ends.
    void release();

private:
    void showStateNow();

    FlashCalls flashCalls_;
    HWND window_ = nullptr;
    ITaskbarList3* list_ = nullptr;
    State state_ = State::None;
    unsigned completed_ = 0;
    unsigned total_ = 0;
};
