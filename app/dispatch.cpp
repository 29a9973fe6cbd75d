#include "dispatch.h"

#include <unordered_map>

namespace {

std::unordered_map<HWND, DispatchTarget*>& registry() {
    static std::unordered_map<HWND, DispatchTarget*> targets;
    return targets;
}

WNDPROC procedureOf(HWND window) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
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
        if (earlier && earlier != this) previousProcedure_ = earlier->previousProcedure_;
        return;
    }
    previousProcedure_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dispatchProcedure)));
}

void DispatchTarget::letGo() {
    if (!handle_) return;
    if (previousProcedure_)
        SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProcedure_));
    auto found = registry().find(handle_);
    if (found != registry().end() && found->second == this) registry().erase(found);
    handle_ = nullptr;
    previousProcedure_ = nullptr;
}

void DispatchTarget::onMessage(UINT, WPARAM, LPARAM) {}

void DispatchTarget::onNotification(WORD) {}

HBRUSH DispatchTarget::onColourRequest(HDC) { return nullptr; }

DispatchTarget* dispatchTargetOf(HWND window) {
    auto found = registry().find(window);
    return found == registry().end() ? nullptr : found->second;
}

LRESULT CALLBACK dispatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DispatchTarget* target = dispatchTargetOf(window);
    WNDPROC previous = target ? target->previousProcedure() : nullptr;
    if (target) {
        // No exception may leave a window procedure: the platform's frames
        // between here and the message loop cannot be unwound (the 32-bit
        // build's DWARF unwinder stops at them and ends the program). A
        // handler that fails has done what it could; the message goes on.
        try {
            // The window is on its way out: the object lets go of it before
            // the window's own procedure frees what it holds.
            if (message == WM_NCDESTROY)
                target->letGo();
            else
                target->onMessage(message, wParam, lParam);
        } catch (...) {
        }
    }
    if (!previous) return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(previous, window, message, wParam, lParam);
}
