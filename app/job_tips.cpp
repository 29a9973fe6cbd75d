#include "job_tips.h"

#include <commctrl.h>

#include <algorithm>

#include "../services/win32/wide_path.h"
#include "report_texts.h"

namespace {

// The widest a tip may be at 96 DPI: a line of a shortened name and the
// longest reason; "\r\n" breaks the lines. Scaled to the screen's DPI.
const int kTipWidthAt96 = 640;
// The tip's own border and margins, at 96 DPI.
const int kTipFrameAt96 = 12;
// Long enough to read fifteen lines.
const LPARAM kShownMilliseconds = 30000;

// The height of a line in the tip's font, in pixels.
int lineHeightOf(HWND tip) {
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(screen, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics = {};
    const bool measured = GetTextMetricsW(screen, &metrics) != FALSE;
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return measured ? metrics.tmHeight + metrics.tmExternalLeading : 0;
}

// The screen's DPI: the program is DPI-aware, so the tip's font follows it.
int screenDpi() {
    HDC screen = GetDC(nullptr);
    if (!screen) return 96;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The fields every comctl32 since version 4.70 knows: the window runs with
// the system's version 5 controls, not version 6.
TOOLINFOW toolOf(HWND owner, HWND tool, wchar_t* text) {
    TOOLINFOW info = {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text;
    return info;
}

}  // namespace

void JobTips::create(HWND dialog, HWND bar, HWND list) {
    bar_ = bar;
    list_ = list;
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), nullptr);
    if (!tip_) return;
    wchar_t empty[] = L"";
    for (HWND tool : {bar_, list_}) {
        TOOLINFOW info = toolOf(dialog, tool, empty);
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, kShownMilliseconds);
    lineHeight_ = lineHeightOf(tip_);
}

void JobTips::setJobRunning(bool running) {
    running_ = running;
    showBar();
}

void JobTips::showReport(const JobReport& report) {
    report_ = report;
    pointedRow_ = -1;
    setText(list_, std::string());
    showBar();
}

void JobTips::pointAtRow(int row) {
    if (row == pointedRow_) return;
    pointedRow_ = row;
    setText(list_, rowTipText(report_, row, [this](int r) { return rowText(r); }, fittingLines()));
}

bool JobTips::forgetRow(int row) {
    const bool nothingLeft = report_.forgetRow(row);
    // The row under the pointer may now be another entry's.
    pointedRow_ = -1;
    setText(list_, std::string());
    showBar();
    return nothingLeft;
}

bool JobTips::forgetRows() {
    const bool nothingLeft = report_.forgetRows();
    pointedRow_ = -1;
    setText(list_, std::string());
    showBar();
    return nothingLeft;
}

// Only the rows a tip shows are read: a list may hold many thousand rows.
std::string JobTips::rowText(int row) const {
    const LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR) return std::string();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got = SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
    return utf8Of(text);
}

void JobTips::showBar() {
    setText(bar_, running_ ? runningTipText()
                           : barTipText(report_, [this](int r) { return rowText(r); }, fittingLines()));
}

std::size_t JobTips::fittingLines() {
    if (!tip_) return kBarTipLines;
    const int dpi = screenDpi();
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(bar_, MONITOR_DEFAULTTONEAREST), &monitor)) return kBarTipLines;
    const RECT& area = monitor.rcWork;
    const int width = kTipWidthAt96 * dpi / 96;
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, std::min<LPARAM>(width, area.right - area.left));
    // The tip shows below the pointer, or above it where it would pass the
    // work area's bottom.
    const int reserved = GetSystemMetrics(SM_CYCURSOR) + kTipFrameAt96 * dpi / 96;
    return tipLinesFor(area.bottom - area.top, lineHeight_, reserved);
}

void JobTips::setText(HWND tool, const std::string& text) {
    if (!tip_) return;
    std::wstring wide = wideOf(text);
    TOOLINFOW info = toolOf(GetParent(tool), tool, &wide[0]);
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    // A tip already shown would stay, empty: nothing is left to say.
    if (text.empty()) SendMessageW(tip_, TTM_POP, 0, 0);
}
