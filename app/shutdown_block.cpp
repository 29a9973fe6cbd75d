#include "shutdown_block.h"

#include "../services/win32/code_page_text.h"

// The reason is asked for from the window's own thread, as both calls
// require; the block stands even where the system takes no reason.
void ShutdownBlock::block(HWND window, const std::string& reason) {
    unblock();
    window_ = window;
    std::wstring wide;
    if (toWide(reason, CP_UTF8, wide, false)) ShutdownBlockReasonCreate(window, wide.c_str());
}

void ShutdownBlock::unblock() {
    if (!window_) return;
    ShutdownBlockReasonDestroy(window_);
    window_ = nullptr;
}
