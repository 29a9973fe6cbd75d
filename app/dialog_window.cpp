#include "dialog_window.h"

DialogWindow::~DialogWindow() {
    letGo();
    if (backgroundBrush_) DeleteObject(backgroundBrush_);
}

INT_PTR DialogWindow::runModal(HINSTANCE instance, int templateId, CreatedHandler onCreated) {
    created_ = std::move(onCreated);
    closeRequested_ = false;
    if (backgroundBrush_) DeleteObject(backgroundBrush_);
    backgroundBrush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));

    // The object reaches its window's creation as the creation message's
    // parameter. A wide dialog: its controls are Unicode windows, and the
    // list box shows names the ANSI code page cannot hold.
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), nullptr, dialogProcedure,
                           reinterpret_cast<LPARAM>(this));
}

HBRUSH DialogWindow::onColourRequest(HDC) { return backgroundBrush_; }

void DialogWindow::onRegisteredMessage(UINT message, std::function<void()> handler) {
    if (handler) onPostedMessage(message, [handler](WPARAM, LPARAM) { handler(); });
}

void DialogWindow::onPostedMessage(UINT message, std::function<void(WPARAM, LPARAM)> handler) {
    if (message && handler) handlers_.emplace_back(message, std::move(handler));
}

void DialogWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const auto& handler : handlers_)
        if (handler.first == message) handler.second(wParam, lParam);
}

// Answered here, in the window's own procedure: a dialog procedure's answer
// to these would have to go through DWLP_MSGRESULT.
bool DialogWindow::answerMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& answer) {
    if (message == WM_QUERYENDSESSION) {
        answer = !mayEndSession || mayEndSession() ? TRUE : FALSE;
        return true;
    }
    if (message == WM_ENDSESSION) {
        if (wParam && onSessionEnd) onSessionEnd();
        answer = 0;
        return true;
    }
    return false;
}

INT_PTR CALLBACK DialogWindow::dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may leave a dialog procedure (see dispatchProcedure): a
    // failed handler counts as a message left to the dialog manager.
    try {
        switch (message) {
            case WM_INITDIALOG: return onInitDialog(window, lParam);
            case WM_COMMAND: return onCommand(window, wParam, lParam);
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORSTATIC: return onControlColour(wParam, lParam);
            case WM_CLOSE: return onClose(window);
        }
    } catch (...) {
    }
    return FALSE;
}

INT_PTR DialogWindow::onInitDialog(HWND window, LPARAM parameter) {
    if (DialogWindow* self = reinterpret_cast<DialogWindow*>(parameter)) {
        self->takeOver(window);
        if (self->created_) self->created_(window);
    }
    // No default focus: the dialog manager picks none.
    return FALSE;
}

INT_PTR DialogWindow::onCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    // IDOK and IDCANCEL from Enter and Escape come from no registered
    // control: neither ends the run, only the close request does.
    if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        auto* self = static_cast<DialogWindow*>(dispatchTargetOf(window));
        if (self && self->onCancel) self->onCancel();
        return TRUE;
    }
    if (DispatchTarget* control = dispatchTargetOf(reinterpret_cast<HWND>(lParam)))
        control->onNotification(HIWORD(wParam));
    return FALSE;
}

INT_PTR DialogWindow::onControlColour(WPARAM wParam, LPARAM lParam) {
    DispatchTarget* target = dispatchTargetOf(reinterpret_cast<HWND>(lParam));
    HBRUSH brush = target ? target->onColourRequest(reinterpret_cast<HDC>(wParam)) : nullptr;
    // A brush goes back as the result itself; FALSE leaves the colours to
    // the dialog manager.
    return reinterpret_cast<INT_PTR>(brush);
}

INT_PTR DialogWindow::onClose(HWND window) {
    // A job that waits for another instance asks for this and gives up; one
    // at work runs on, and the run ends after it.
    if (auto* self = static_cast<DialogWindow*>(dispatchTargetOf(window))) self->closeRequested_ = true;
    EndDialog(window, kRunResult);
    return TRUE;
}
