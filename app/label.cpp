#include "label.h"

#include <windowsx.h>

#include "key_presses.h"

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
