#pragma once

// The window thread's COM apartment, for as long as the object lives. The
// shell's functions that the window calls (ShellExecute for the shop link,
// the save dialog's folder view) and the accessibility and taskbar objects
// work inside one; a thread with windows takes a single-threaded one.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    // Entered here, so left here; not when the thread was in another kind
    // of apartment already.
    bool entered_ = false;
};
