#pragma once
#include <windows.h>

#include <string>

// The reason the system shows for the window when the user logs off or
// shuts down while it says the session should not end yet (Windows Vista
// and later list it beside the window on the screen that asks whether to
// end the session anyway).
class ShutdownBlock {
public:
    ShutdownBlock() = default;
    ~ShutdownBlock() { unblock(); }
    ShutdownBlock(const ShutdownBlock&) = delete;
    ShutdownBlock& operator=(const ShutdownBlock&) = delete;

    // `reason` in UTF-8, short: the user reads it in a hurry.
    void block(HWND window, const std::string& reason);
    void unblock();
    bool blocking() const { return window_ != nullptr; }

private:
    HWND window_ = nullptr;
};
