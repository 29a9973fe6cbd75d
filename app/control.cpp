#include "control.h"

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

HBRUSH Control::onColourRequest(HDC dc) {
    if (!backgroundBrush_) return nullptr;
    SetTextColor(dc, textColour_);
    SetBkColor(dc, backgroundColour_);
    return backgroundBrush_;
}

HFONT defaultGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

bool bindToItem(Control& control, HWND window, int id) {
    if (control.handle()) return false;
    HWND item = GetDlgItem(window, id);
    if (!item) return false;
    control.takeOver(item);
    control.applyLook();
    return true;
}
