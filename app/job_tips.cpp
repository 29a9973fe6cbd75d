#include "job_tips.h"

#include <commctrl.h>

#include "../services/win32/wide_path.h"
#include "report_texts.h"

namespace {

// Wide enough for a path of a few folders; "\r\n" breaks the lines.
const LPARAM kTipWidth = 480;
// Long enough to read fifteen lines.
const LPARAM kShownMilliseconds = 30000;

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
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, kShownMilliseconds);
}

void JobTips::setJobRunning(bool running) {
    running_ = running;
    showBar();
}

void JobTips::showReport(const JobReport& report) {
    report_ = report;
    // Kept as the rows read now: rows deleted later move others up. Only
    // those the report names: a list may hold many thousand rows.
    names_.clear();
    for (const EntryOutcome& entry : report.entries) {
        for (int row : {entry.row, entry.keeper})
            if (row >= 0 && !names_.count(row)) names_.emplace(row, rowText(row));
    }
    pointedRow_ = -1;
    setText(list_, std::string());
    showBar();
}

void JobTips::pointAtRow(int row) {
    if (row == pointedRow_) return;
    pointedRow_ = row;
    // A row deleted since, or one moved into its place, is not the entry
    // that the reason is about.
    const auto named = names_.find(row);
    const bool same = named != names_.end() && rowText(row) == named->second;
    setText(list_, same ? rowTipText(report_, row, [this](int r) { return nameOf(r); }) : std::string());
}

std::string JobTips::rowText(int row) const {
    const LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR) return std::string();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got = SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
    return utf8Of(text);
}

std::string JobTips::nameOf(int row) const {
    const auto named = names_.find(row);
    return named == names_.end() ? std::string() : named->second;
}

void JobTips::showBar() {
    setText(bar_, running_ ? runningTipText() : barTipText(report_, [this](int r) { return nameOf(r); }));
}

void JobTips::setText(HWND tool, const std::string& text) {
    if (!tip_) return;
    std::wstring wide = wideOf(text);
    TOOLINFOW info = toolOf(GetParent(tool), tool, &wide[0]);
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    // A tip already shown would stay, empty: nothing is left to say.
    if (text.empty()) SendMessageW(tip_, TTM_POP, 0, 0);
}
