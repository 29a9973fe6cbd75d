#include "shop_link.h"

#include "../services/win32/code_page_text.h"

#ifndef PLOVEX_SHOP_ADDRESS
#error "PLOVEX_SHOP_ADDRESS must name the shop's web address"
#endif

const char shopAddress[] = PLOVEX_SHOP_ADDRESS;

namespace {

// "官方淘宝：" in code page 936; the last two bytes are the full-width colon.
const char kLabelPrefix[] = "\xB9\xD9\xB7\xBD\xCC\xD4\xB1\xA6\xA3\xBA";
// The same in UTF-16, which shows on any system code page.
const wchar_t kWideLabelPrefix[] = L"\x5B98\x65B9\x6DD8\x5B9D\xFF1A";

}  // namespace

std::string ShopLink::labelText() { return std::string(kLabelPrefix) + shopAddress; }

std::wstring ShopLink::wideLabelText() { return kWideLabelPrefix + wideFromAnsi(shopAddress); }

void ShopLink::initShopLink() {
    if (!handle()) return;
    // Without SS_NOTIFY a static control is transparent to the mouse and
    // its hover and click handlers never run.
    SetWindowLongA(handle(), GWL_STYLE, GetWindowLongA(handle(), GWL_STYLE) | SS_NOTIFY);
    setTextColour(kShopLinkColour);
    SetWindowTextW(handle(), wideLabelText().c_str());
}

void ShopLink::onShopLinkEnter() { setTextColour(kShopLinkHoverColour); }

void ShopLink::onShopLinkLeave() { setTextColour(kShopLinkColour); }

void ShopLink::onShopLinkClick() {
    if (openAddress_) openAddress_(shopAddress);
}
