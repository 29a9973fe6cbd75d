#include "control.h"

#include <windowsx.h>

#include <string>

namespace {

const COLORREF kBlack = 0x00000000;
const COLORREF kWhite = 0x00FFFFFF;

// Paths of a drop are read into buffers of this size, so longer ones arrive
// cut to their first MAX_PATH - 1 bytes.
const UINT kDropPathBuffer = MAX_PATH;

int keyFlagsNow() {
    int flags = 0;
    if (GetKeyState(VK_CONTROL) < 0) flags |= KeyFlagCtrl;
    if (GetKeyState(VK_SHIFT) < 0) flags |= KeyFlagShift;
    if (GetKeyState(VK_MENU) < 0) flags |= KeyFlagAlt;
    return flags;
}

HFONT defaultGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace

Control::~Control() {
    // The window first, so that nothing paints with the brush once it is gone.
    letGo();
    if (backgroundBrush_) DeleteObject(backgroundBrush_);
}

void Control::setFont(HFONT font) {
    font_ = font;
    if (handle()) SendMessageA(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void Control::setTextColour(COLORREF colour) {
    textColour_ = colour;
    if (handle()) InvalidateRect(handle(), nullptr, TRUE);
}

void Control::setBackground(COLORREF colour) {
    if (backgroundBrush_) DeleteObject(backgroundBrush_);
    backgroundColour_ = colour;
    backgroundBrush_ = CreateSolidBrush(colour);
}

void Control::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DROPFILES: onDropFiles(reinterpret_cast<HDROP>(wParam)); break;
        case WM_MOUSEMOVE: onMouseMove(); break;
        case WM_MOUSELEAVE: onMouseLeave(); break;
        case WM_LBUTTONUP: onLeftButtonUp(lParam); break;
    }
}

void Control::onNotification(WORD code) {
    if (code == BN_CLICKED && handlers_.clicked) handlers_.clicked();
}

HBRUSH Control::onColourRequest(HDC dc) {
    if (!backgroundBrush_) return nullptr;
    SetTextColor(dc, textColour_);
    SetBkColor(dc, backgroundColour_);
    return backgroundBrush_;
}

void Control::onDropFiles(HDROP drop) {
    if (!handlers_.filesDropped) return;
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    std::string paths;
    for (UINT i = 0; i < count; ++i) {
        char path[kDropPathBuffer] = {};
        DragQueryFileA(drop, i, path, kDropPathBuffer);
        paths += path;
        if (i + 1 < count) paths += "\r\n";
    }
    // Released before the handler runs: the handler may dispatch messages
    // for a long time (a packing job does).
    DragFinish(drop);
    handlers_.filesDropped(paths);
}

void Control::onMouseMove() {
    if (!handlers_.mouseEnter || hoverInside_) return;
    hoverInside_ = true;
    TRACKMOUSEEVENT leave = {};
    leave.cbSize = sizeof leave;
    leave.dwFlags = TME_LEAVE;
    leave.hwndTrack = handle();
    TrackMouseEvent(&leave);
    handlers_.mouseEnter();
}

void Control::onMouseLeave() {
    hoverInside_ = false;
    if (handlers_.mouseLeave) handlers_.mouseLeave();
}

void Control::onLeftButtonUp(LPARAM position) {
    if (handlers_.leftButtonUp) handlers_.leftButtonUp(GET_X_LPARAM(position), GET_Y_LPARAM(position), keyFlagsNow());
}

bool bindToItem(Control& control, HWND window, int id) {
    if (control.handle()) return false;
    HWND item = GetDlgItem(window, id);
    if (!item) return false;
    control.takeOver(item);

    switch (control.kind()) {
        case ControlKind::PushButton:
            control.setFont(defaultGuiFont());
            break;
        case ControlKind::ListBox:
            control.setFont(defaultGuiFont());
            control.setTextColour(kBlack);
            control.setBackground(kWhite);
            break;
        case ControlKind::ProgressBar:
            break;
        case ControlKind::Label:
            control.setFont(defaultGuiFont());
            control.setBackground(GetSysColor(COLOR_BTNFACE));
            break;
    }
    return true;
}

void acceptDroppedFiles(Control& control, bool on) {
    if (control.handle()) DragAcceptFiles(control.handle(), on ? TRUE : FALSE);
}
