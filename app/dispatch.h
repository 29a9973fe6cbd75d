#pragma once
#include <windows.h>

#include "control_event.h"

// An object that owns one window of the dialog: the window's messages reach
// it through the one dispatch procedure, which it puts in place of the
// window's own procedure, and every message goes on to that procedure.
class DispatchTarget {
public:
    DispatchTarget() = default;
    DispatchTarget(const DispatchTarget&) = delete;
    DispatchTarget& operator=(const DispatchTarget&) = delete;
    // An object that still holds a window lets go of it first.
    virtual ~DispatchTarget();

    // A key pressed while the window has the keyboard focus, or while no
    // window has it and this one is active. A key held down counts once.
    KeyDownHandler onKeyDown;

    HWND handle() const { return handle_; }
    WNDPROC previousProcedure() const { return previousProcedure_; }
    // Whether the window's messages reach the object in their Unicode form
    // (the procedure was put in place with the wide functions).
    bool unicode() const { return unicode_; }

    // Registers the object under `window` and takes over its procedure,
    // unless the dispatch procedure is in place already.
    void takeOver(HWND window);
    // Put in place by an object whose window must hold text of any code
    // page: a procedure put in place with the ANSI functions makes the
    // window convert every text to the system code page and back.
    virtual bool wantsUnicodeMessages() const { return false; }
    // Puts the previous procedure back, drops the registration and clears
    // the handle. Runs by itself when the window is destroyed.
    void letGo();

    // A message for the object's own window, before the previous procedure
    // gets it.
    virtual void onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification code that the window sent its parent (WM_COMMAND).
    virtual void onNotification(WORD code);
    // The window is about to paint and asks for its colours: the brush to
    // paint the background with, or nullptr for the platform's defaults.
    virtual HBRUSH onColourRequest(HDC dc);
    // A message the object answers itself: true, with the answer in
    // `result`, and the message goes no further (the object may pass it on
    // first). False passes it on as usual.
    virtual bool answerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window's previous procedure (or the default one) with the message.
    LRESULT passOn(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND handle_ = nullptr;
    WNDPROC previousProcedure_ = nullptr;
    bool unicode_ = false;
};

// The object registered under `window`, or nullptr.
DispatchTarget* dispatchTargetOf(HWND window);

// The one window procedure of every taken-over window.
LRESULT CALLBACK dispatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
