#include "shop_link.h"

#include "../resources/resource_ids.h"
#include "../services/win32/code_page_text.h"
#include "../services/win32/wide_path.h"
#include "../services/window_texts.h"

#ifndef PLOVEX_SHOP_ADDRESS
#error "PLOVEX_SHOP_ADDRESS must name the shop's web address"
#endif

const char shopAddress[] = PLOVEX_SHOP_ADDRESS;

// The label's words in code page 936, as an ANSI window on a Simplified
// Chinese system reads them.
std::string ShopLink::labelText() {
    std::string prefix;
    toCodePageExactly(wideOf(windowText(IDS_SHOP_LABEL)), 936, prefix);
    return prefix + shopAddress;
}

// In UTF-16, which shows on any system code page.
std::wstring ShopLink::wideLabelText() { return wideOf(windowText(IDS_SHOP_LABEL)) + wideFromAnsi(shopAddress); }

void ShopLink::initShopLink() {
    if (!handle()) return;
    // Without SS_NOTIFY a static control is transparent to the mouse and
    // its hover and click handlers never run; without WS_TABSTOP the
    // dialog's Tab passes it by.
    SetWindowLongA(handle(), GWL_STYLE, GetWindowLongA(handle(), GWL_STYLE) | SS_NOTIFY | WS_TABSTOP);
    setTextColour(kShopLinkColour);
    SetWindowTextW(handle(), wideLabelText().c_str());
}

void ShopLink::onShopLinkEnter() { setTextColour(kShopLinkHoverColour); }

void ShopLink::onShopLinkLeave() { setTextColour(kShopLinkColour); }

void ShopLink::onShopLinkClick() {
    if (openAddress_) openAddress_(shopAddress);
}

bool ShopLink::onShopLinkKey(int virtualKey, int keyFlags) {
    if ((virtualKey != VK_RETURN && virtualKey != VK_SPACE) || keyFlags != 0) return false;
    onShopLinkClick();
    return true;
}

void ShopLink::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    Label::onMessage(message, wParam, lParam);
    // The focus rectangle comes and goes with the focus.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) InvalidateRect(handle(), nullptr, TRUE);
}

bool ShopLink::answerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_GETDLGCODE) {
        result = dialogCode(wParam, lParam);
        return true;
    }
    // A static control draws no focus rectangle of its own.
    if (message == WM_PAINT && GetFocus() == handle()) {
        // All of it is painted afresh: the rectangle inverts what it covers,
        // and drawn over an earlier one it would wipe that out.
        InvalidateRect(handle(), nullptr, TRUE);
        result = passOn(message, wParam, lParam);
        drawFocusRectangle();
        return true;
    }
    return false;
}

LRESULT ShopLink::dialogCode(WPARAM wParam, LPARAM lParam) {
    LRESULT code = passOn(WM_GETDLGCODE, wParam, lParam);
    // Enter comes to the label instead of going to the dialog as IDOK.
    // Escape and Tab stay the dialog's.
    const MSG* key = reinterpret_cast<const MSG*>(lParam);
    if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
    return code;
}

void ShopLink::drawFocusRectangle() {
    HDC dc = GetDC(handle());
    if (!dc) return;
    RECT client;
    GetClientRect(handle(), &client);
    // Round the text, laid out as the static control lays it out.
    HGDIOBJ previousFont = SelectObject(dc, font());
    RECT text = client;
    const std::wstring shown = wideLabelText();
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
              DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, previousFont);
    // A pixel of space after the text, inside the label.
    text.right = text.right + 2 < client.right ? text.right + 2 : client.right;
    text.bottom = text.bottom + 1 < client.bottom ? text.bottom + 1 : client.bottom;
    DrawFocusRect(dc, &text);
    ReleaseDC(handle(), dc);
}
