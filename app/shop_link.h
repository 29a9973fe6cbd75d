#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "label.h"

// The shop's web address, a setting of the build: shown in the label and
// opened on a click.
extern const char shopAddress[];

// Text colour at rest: pure blue (COLORREF is 0x00BBGGRR).
constexpr COLORREF kShopLinkColour = 0x00FF0000;
// Text colour under the mouse: #0088FF.
constexpr COLORREF kShopLinkHoverColour = 0x00FF8800;

// The label along the bottom of the window that links to the shop.
class ShopLink : public Label {
public:
    using AddressOpener = std::function<void(const std::string& address)>;

    explicit ShopLink(AddressOpener openAddress)
        : openAddress_(std::move(openAddress)) {}

    // Lets the label take mouse input and the focus, colours it and shows
    // the address.
    void initShopLink();
    void onShopLinkEnter();
    void onShopLinkLeave();
    void onShopLinkClick();
    // Enter or Space while the label has the focus opens the address, as a
    // click does. False for any other key, which is the window's.
    bool onShopLinkKey(int virtualKey, int keyFlags);

    // The label's text: "官方淘宝：" followed by the address, in code page
    // 936 and in UTF-16.
    static std::string labelText();
    static std::wstring wideLabelText();

    // Its text is Chinese whatever the system's code page.
    bool wantsUnicodeMessages() const override { return true; }

    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool answerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    LRESULT dialogCode(WPARAM wParam, LPARAM lParam);
    void drawFocusRectangle();

    AddressOpener openAddress_;
};
