#include "label.h"

#include <windowsx.h>

namespace {

int keyFlagsNow() {
    int flags = 0;
    if (GetKeyState(VK_CONTROL) < 0) flags |= KeyFlagCtrl;
    if (GetKeyState(VK_SHIFT) < 0) flags |= KeyFlagShift;
    if (GetKeyState(VK_MENU) < 0) flags |= KeyFlagAlt;
    return flags;
}

}  // namespace

void Label::applyLook() {
    setFont(defaultGuiFont());
    setBackground(GetSysColor(COLOR_BTNFACE));
}

void Label::onMessage(UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE: onMouseMove(); break;
        case WM_MOUSELEAVE: onMouseLeft(); break;
        case WM_LBUTTONUP: onLeftButtonReleased(lParam); break;
    }
}

void Label::onMouseMove() {
    if (!onMouseEnter || hoverInside_) return;
    hoverInside_ = true;
    TRACKMOUSEEVENT leave = {};
    leave.cbSize = sizeof leave;
    leave.dwFlags = TME_LEAVE;
    leave.hwndTrack = handle();
    TrackMouseEvent(&leave);
    onMouseEnter();
}

void Label::onMouseLeft() {
    hoverInside_ = false;
    if (onMouseLeave) onMouseLeave();
}

void Label::onLeftButtonReleased(LPARAM position) {
    if (onLeftButtonUp) onLeftButtonUp(GET_X_LPARAM(position), GET_Y_LPARAM(position), keyFlagsNow());
}
