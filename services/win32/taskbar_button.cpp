#include "taskbar_button.h"

TaskbarButton::~TaskbarButton() { release(); }

UINT TaskbarButton::buttonCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void TaskbarButton::acceptButtonCreated(HWND window) {
    const UINT message = buttonCreatedMessage();
    if (message) ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
}

void TaskbarButton::onButtonCreated(HWND window) {
    window_ = window;
    if (!list_) {
        void* object = nullptr;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &object)))
            return;
        auto* list = static_cast<ITaskbarList3*>(object);
        // Its other methods may be called only once this has succeeded.
        if (FAILED(list->HrInit())) {
            list->Release();
            return;
        }
        list_ = list;
    }
    // A button made again (Explorer restarted) shows nothing by itself.
    showStateNow();
    if (state_ != State::None && total_) list_->SetProgressValue(window_, completed_, total_);
}

void TaskbarButton::showState(State state) {
    state_ = state;
    showStateNow();
}

void TaskbarButton::showValue(unsigned completed, unsigned total) {
    completed_ = completed;
    total_ = total;
    if (list_) list_->SetProgressValue(window_, completed, total);
}

// Until the window comes to the foreground; a window in front already
// would flash once for nothing.
void TaskbarButton::callUserBack() {
    if (!window_ || flashCalls_.foreground() == window_) return;
    FLASHWINFO info = {};
    info.cbSize = sizeof info;
    info.hwnd = window_;
    info.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    flashCalls_.flash(&info);
}

void TaskbarButton::showStateNow() {
    if (!list_) return;
    const TBPFLAG flags = state_ == State::Error ? TBPF_ERROR : state_ == State::Normal ? TBPF_NORMAL : TBPF_NOPROGRESS;
    list_->SetProgressState(window_, flags);
}

void TaskbarButton::release() {
    if (list_) list_->Release();
    list_ = nullptr;
}
