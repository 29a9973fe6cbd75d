#include "shop_link.h"

#ifndef PLOVEX_SHOP_ADDRESS
#error "PLOVEX_SHOP_ADDRESS must name the shop's web address"
#endif

const char shopAddress[] = PLOVEX_SHOP_ADDRESS;

namespace {

// "官方淘宝：" in code page 936; the last two bytes are the full-width colon.
const char kLabelPrefix[] = "\xB9\xD9\xB7\xBD\xCC\xD4\xB1\xA6\xA3\xBA";

}  // namespace

std::string ShopLink::labelText() { return std::string(kLabelPrefix) + shopAddress; }

void ShopLink::initShopLink() {
    if (!handle()) return;
    // Without SS_NOTIFY a static control is transparent to the mouse and
    // its hover and click handlers never run.
    SetWindowLongA(handle(), GWL_STYLE, GetWindowLongA(handle(), GWL_STYLE) | SS_NOTIFY);
    setTextColour(ShopLinkColour);
    SetWindowTextA(handle(), labelText().c_str());
}

void ShopLink::onShopLinkEnter() { setTextColour(ShopLinkHoverColour); }

void ShopLink::onShopLinkLeave() { setTextColour(ShopLinkColour); }

void ShopLink::onShopLinkClick() {
    if (openAddress_) openAddress_(shopAddress);
}
