#include "dispatch.h"

#include <unordered_map>

#include "key_presses.h"

namespace {

std::unordered_map<HWND, DispatchTarget*>& registry() {
    static std::unordered_map<HWND, DispatchTarget*> targets;
    return targets;
}

// Asked in the window's own form, so that a procedure comes back as itself
// and not as a conversion handle.
WNDPROC procedureOf(HWND window) {
    return reinterpret_cast<WNDPROC>(IsWindowUnicode(window) ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                             : GetWindowLongPtrA(window, GWLP_WNDPROC));
}

WNDPROC replaceProcedure(HWND window, WNDPROC procedure, bool unicode) {
    const LONG_PTR value = reinterpret_cast<LONG_PTR>(procedure);
    return reinterpret_cast<WNDPROC>(unicode ? SetWindowLongPtrW(window, GWLP_WNDPROC, value)
                                             : SetWindowLongPtrA(window, GWLP_WNDPROC, value));
}

// Passed on in the form in which the message came.
LRESULT passOnTo(WNDPROC previous, bool unicode, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!previous)
        return unicode ? DefWindowProcW(window, message, wParam, lParam)
                       : DefWindowProcA(window, message, wParam, lParam);
    return unicode ? CallWindowProcW(previous, window, message, wParam, lParam)
                   : CallWindowProcA(previous, window, message, wParam, lParam);
}

// While no window has the focus, Windows sends the keys to the active
// window as system keys, without the Alt flag (bit 29); a key that repeats
// while held down has bit 30 set.
bool isFirstKeyPress(UINT message, LPARAM lParam) {
    const bool repeated = (lParam & (1L << 30)) != 0;
    const bool alt = (lParam & (1L << 29)) != 0;
    return !repeated && (message == WM_KEYDOWN || (message == WM_SYSKEYDOWN && !alt));
}

}  // namespace

DispatchTarget::~DispatchTarget() {
    if (handle_) letGo();
}

void DispatchTarget::takeOver(HWND window) {
    DispatchTarget* earlier = dispatchTargetOf(window);
    handle_ = window;
    registry()[window] = this;
    if (procedureOf(window) == dispatchProcedure) {
        // Taken over before: the procedure to pass messages on to is still
        // the one the window had at first.
        if (earlier && earlier != this) {
            previousProcedure_ = earlier->previousProcedure_;
            unicode_ = earlier->unicode_;
        }
        return;
    }
    // A Unicode window stays one: taken over in the ANSI form, it would
    // become an ANSI window.
    unicode_ = wantsUnicodeMessages() || IsWindowUnicode(window);
    previousProcedure_ = replaceProcedure(window, dispatchProcedure, unicode_);
}

void DispatchTarget::letGo() {
    if (!handle_) return;
    if (previousProcedure_) replaceProcedure(handle_, previousProcedure_, unicode_);
    auto found = registry().find(handle_);
    if (found != registry().end() && found->second == this) registry().erase(found);
    handle_ = nullptr;
    previousProcedure_ = nullptr;
    unicode_ = false;
}

void DispatchTarget::onMessage(UINT, WPARAM, LPARAM) {}

void DispatchTarget::onNotification(WORD) {}

HBRUSH DispatchTarget::onColourRequest(HDC) { return nullptr; }

bool DispatchTarget::answerMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT DispatchTarget::passOn(UINT message, WPARAM wParam, LPARAM lParam) {
    return passOnTo(previousProcedure_, unicode_, handle_, message, wParam, lParam);
}

DispatchTarget* dispatchTargetOf(HWND window) {
    auto found = registry().find(window);
    return found == registry().end() ? nullptr : found->second;
}

LRESULT CALLBACK dispatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DispatchTarget* target = dispatchTargetOf(window);
    WNDPROC previous = target ? target->previousProcedure() : nullptr;
    const bool unicode = target ? target->unicode() : IsWindowUnicode(window) != FALSE;
    if (target) {
        // No exception may leave a window procedure: the platform's frames
        // between here and the message loop cannot be unwound (the 32-bit
        // build's DWARF unwinder stops at them and ends the program). A
        // handler that fails has done what it could; the message goes on.
        try {
            // The window is on its way out: the object lets go of it before
            // the window's own procedure frees what it holds.
            if (message == WM_NCDESTROY) {
                target->letGo();
            } else {
                target->onMessage(message, wParam, lParam);
                if (target->onKeyDown && isFirstKeyPress(message, lParam))
                    target->onKeyDown(static_cast<int>(wParam), keyFlagsNow());
                LRESULT answer = 0;
                if (target->answerMessage(message, wParam, lParam, answer)) return answer;
            }
        } catch (...) {
        }
    }
    return passOnTo(previous, unicode, window, message, wParam, lParam);
}
