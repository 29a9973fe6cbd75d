// The shop link label and the job view, on the real window's controls.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../app/control_job_view.h"
#include "../../../app/list_box.h"
#include "../../../app/dialog_window.h"
#include "../../../app/progress_bar.h"
#include "../../../app/push_button.h"
#include "../../../app/shop_link.h"
#include "../../../resources/resource_ids.h"
#include "window_test_support.h"

namespace {

const char kLabelPrefixGbk[] = "\xB9\xD9\xB7\xBD\xCC\xD4\xB1\xA6\xA3\xBA";  // 官方淘宝：

std::wstring widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The part of `window` waiting to be repainted.
RECT updateArea(HWND window) {
    RECT area = {};
    GetUpdateRect(window, &area, FALSE);
    return area;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ShopLinkTest : public ::testing::Test {
protected:
    INT_PTR run(const std::function<void(HWND)>& body) {
        return runMainTemplateWhileShown(
            window,
            [&](HWND dialog) {
                bindToItem(link, dialog, IDC_SHOP_LINK);
                link.initShopLink();
            },
            body);
    }

    ProgressBar progress;
    DialogWindow window;
    std::vector<std::string> opened;
    ShopLink link{[this](const std::string& address) { opened.push_back(address); }};
};

TEST(ShopAddress, IsTheBuildSetting) { EXPECT_STREQ(shopAddress, PLOVEX_SHOP_ADDRESS); }

TEST_F(ShopLinkTest, SetUpGivesNotifyStyleBlueTextAndTheAddress) {
    run([&](HWND dialog) {
        LONG style = GetWindowLongA(link.handle(), GWL_STYLE);
        EXPECT_EQ(style & SS_NOTIFY, SS_NOTIFY);
        EXPECT_EQ(style & WS_TABSTOP, WS_TABSTOP);
        // The template's bits are kept.
        EXPECT_EQ(style & 0x50000000, 0x50000000);

        EXPECT_EQ(ansiText(link.handle()), std::string(kLabelPrefixGbk) + shopAddress);
        EXPECT_EQ(wideText(link.handle()), L"\x5B98\x65B9\x6DD8\x5B9D\xFF1A" + widened(shopAddress));

        ColourAnswer answer = askColours(dialog, link.handle(), WM_CTLCOLORSTATIC);
        EXPECT_EQ(answer.text, kShopLinkColour);
        EXPECT_EQ(answer.text, 0x00FF0000u);  // pure blue
        EXPECT_EQ(answer.background, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(answer.brush, link.backgroundBrush());
    });
}

// Run again under code page 1252 (see CMakeLists.txt): the Chinese prefix
// must not depend on the system's code page.
TEST(CodePage, IsTheOneThisRunAsksFor) {
    const char* expected = std::getenv("PLOVEX_EXPECTED_ACP");
    const unsigned codePage = expected ? static_cast<unsigned>(std::atoi(expected)) : 936u;
    EXPECT_EQ(GetACP(), codePage);
}

// Focused, the label asks the dialog for Enter, which opens the address;
// Escape and Tab stay the dialog's (Escape is the dialog's cancel). Space,
// which the dialog leaves to the control anyway, opens it too.
TEST_F(ShopLinkTest, AsksForEnterOnlyAndOpensOnEnterOrSpace) {
    run([&](HWND) {
        struct Case {
            WPARAM key;
            bool wanted;
        };
        for (const Case& c : {Case{VK_RETURN, true}, Case{VK_ESCAPE, false}, Case{VK_TAB, false}}) {
            MSG key = {link.handle(), WM_KEYDOWN, c.key, 1, 0, {0, 0}};
            const LRESULT code = SendMessageW(link.handle(), WM_GETDLGCODE, c.key, reinterpret_cast<LPARAM>(&key));
            EXPECT_EQ((code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) != 0, c.wanted) << c.key;
            EXPECT_EQ(code & DLGC_WANTTAB, 0) << c.key;
        }
        EXPECT_TRUE(link.onShopLinkKey(VK_RETURN, 0));
        EXPECT_TRUE(link.onShopLinkKey(VK_SPACE, 0));
        EXPECT_FALSE(link.onShopLinkKey(VK_RETURN, KeyFlagAlt));
        EXPECT_FALSE(link.onShopLinkKey('V', KeyFlagCtrl));
        EXPECT_EQ(opened, (std::vector<std::string>{shopAddress, shopAddress}));
    });
}

TEST_F(ShopLinkTest, TextIsTheSameInEveryCodePage) {
    run([&](HWND) {
        const std::wstring expected = L"\x5B98\x65B9\x6DD8\x5B9D\xFF1A" + widened(shopAddress);
        EXPECT_EQ(wideText(link.handle()), expected);
        // What the label holds (and paints), asked without any message.
        wchar_t held[512] = {};
        InternalGetWindowText(link.handle(), held, 512);
        EXPECT_EQ(std::wstring(held), expected);
    });
}

TEST_F(ShopLinkTest, EnterAndLeaveRecolourTheWholeLabel) {
    run([&](HWND dialog) {
        RECT whole;
        GetClientRect(link.handle(), &whole);
        const struct {
            const char* name;
            void (ShopLink::*handler)();
            COLORREF colour;
        } rows[] = {
            {"enter", &ShopLink::onShopLinkEnter, 0x00FF8800},
            {"leave", &ShopLink::onShopLinkLeave, 0x00FF0000},
            {"enter again", &ShopLink::onShopLinkEnter, 0x00FF8800},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            ValidateRect(link.handle(), nullptr);
            (link.*row.handler)();
            EXPECT_TRUE(sameRect(updateArea(link.handle()), whole));
            EXPECT_EQ(askColours(dialog, link.handle(), WM_CTLCOLORSTATIC).text, row.colour);
        }
    });
}

TEST_F(ShopLinkTest, EachClickOpensTheAddressOnceAndKeepsTheColour) {
    run([&](HWND dialog) {
        link.onShopLinkEnter();
        link.onShopLinkClick();
        EXPECT_EQ(opened, std::vector<std::string>{shopAddress});
        link.onShopLinkClick();
        EXPECT_EQ(opened, (std::vector<std::string>{shopAddress, shopAddress}));
        EXPECT_EQ(askColours(dialog, link.handle(), WM_CTLCOLORSTATIC).text, kShopLinkHoverColour);
    });
}

TEST(UnboundShopLink, SetUpChangesNothing) {
    std::vector<std::string> opened;
    ShopLink link([&](const std::string& address) { opened.push_back(address); });
    link.initShopLink();
    EXPECT_EQ(link.handle(), nullptr);
    EXPECT_EQ(link.textColour(), 0u);
}

class ControlJobViewTest : public ::testing::Test {
protected:
    ProgressBar progress;
    DialogWindow window;
    PushButton deleteSelected, deleteAll, startPacking;
    ListBox fileList;
    JobTips tips;
    ControlJobView view{deleteSelected, deleteAll, startPacking, progress, fileList, tips};

    INT_PTR run(const std::function<void(HWND)>& body) {
        return runMainTemplateWhileShown(
            window,
            [&](HWND dialog) {
                bindToItem(deleteSelected, dialog, IDC_DELETE_SELECTED);
                bindToItem(deleteAll, dialog, IDC_DELETE_ALL);
                bindToItem(startPacking, dialog, IDC_START_PACKING);
                bindToItem(progress, dialog, IDC_PROGRESS);
                bindToItem(fileList, dialog, IDC_FILE_LIST);
            },
            body);
    }
};

TEST_F(ControlJobViewTest, DisablesAndEnablesTheThreeButtons) {
    run([&](HWND dialog) {
        for (bool enabled : {false, true}) {
            view.setButtonsEnabled(enabled);
            for (int id : {IDC_DELETE_SELECTED, IDC_DELETE_ALL, IDC_START_PACKING})
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE, enabled) << id;
            // The list box keeps taking drops during a job.
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_FILE_LIST)));
        }
    });
}

TEST_F(ControlJobViewTest, MovesTheProgressBarAndMarksAFailure) {
    run([&](HWND dialog) {
        HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
        // The bar's own range, which nothing changes.
        EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 0);
        EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 100);
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
        for (int position : {20, 50, 70, 75, 95, 100}) {
            view.setProgress(position);
            EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), position);
        }
        view.setProgressFailed(true);
        EXPECT_EQ(static_cast<COLORREF>(SendMessageA(bar, PBM_GETBARCOLOR, 0, 0)), 0x000000FFu);
        view.setProgressFailed(false);
        EXPECT_EQ(static_cast<COLORREF>(SendMessageA(bar, PBM_GETBARCOLOR, 0, 0)), CLR_DEFAULT);
    });
}

TEST_F(ControlJobViewTest, ShowsAMissingEntryAsTheSelectedRowInView) {
    run([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
        for (int i = 0; i < 60; ++i) fileList.appendRow("row " + std::to_string(i));
        RECT client;
        GetClientRect(list, &client);
        const int itemHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(itemHeight, 0);
        const int visibleRows = (client.bottom - client.top) / itemHeight;
        ASSERT_LT(visibleRows, 50) << "the rows must not all fit";

        // Far below the visible rows, then back above them.
        for (int row : {55, 3}) {
            view.showMissingEntry(row);
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), row);
            const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
            EXPECT_LE(top, row);
            EXPECT_LT(row, top + visibleRows);
        }
    });
}

}  // namespace
