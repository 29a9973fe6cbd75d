/*
 * Finds the save dialog of another process, describes it as JSON, and fills in or cancels it
 * through window messages. A search over the top-level windows yields the handle that the other
 * functions take. Queries and the file name are sent with a timeout because their results are
 * needed at once; the closing commands are posted, so the caller has to wait for the dialog to
 * disappear.
 */
#include "probe_save_dialog.h"

#include <dlgs.h>

#include <vector>

#include "probe_json.h"
#include "probe_window.h"

namespace {

struct DialogSearch {
    DWORD pid;
    HWND exclude;
    HWND found;
};

BOOL CALLBACK matchDialog(HWND hwnd, LPARAM lp)
{
    auto* search = reinterpret_cast<DialogSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // Returning TRUE continues the enumeration; FALSE below ends it at the first match.
    if (pid != search->pid || hwnd == search->exclude || !IsWindowVisible(hwnd)) return TRUE;
    if (className(hwnd) != L"#32770") return TRUE;
    search->found = hwnd;
    return FALSE;
}

std::vector<std::wstring> comboItems(HWND combo)
{
    std::vector<std::wstring> items;
    LRESULT count = 0;
    if (!combo || !sendWithTimeout(combo, CB_GETCOUNT, 0, 0, &count)) return items;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT len = 0;
        sendWithTimeout(combo, CB_GETLBTEXTLEN, i, 0, &len);
        // Room for the terminator that CB_GETLBTEXT writes, cut off again by the resize: for a
        // text of 3 characters the buffer holds 4 and is resized to 3. An item whose text can't be
        // read stays in the list as an empty string, so later items keep their positions.
        std::wstring item(len > 0 ? len + 1 : 1, L'\0');
        LRESULT got = 0;
        sendWithTimeout(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&item[0]), &got);
        item.resize(got > 0 ? (size_t)got : 0);
        items.push_back(item);
    }
    return items;
}

}  // namespace

HWND findSaveDialog(HWND mainWindow)
{
    DialogSearch search = {0, mainWindow, nullptr};
    GetWindowThreadProcessId(mainWindow, &search.pid);
    EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND fileNameControl(HWND dialog)
{
    // The combo box goes first; the edit box is used only if the dialog has no cmb13.
    HWND control = GetDlgItem(dialog, cmb13);
    if (control) return control;
    return GetDlgItem(dialog, edt1);
}

std::string saveDialogJson(HWND dialog)
{
    RECT r = {0, 0, 0, 0};
    GetWindowRect(dialog, &r);
    HWND name = fileNameControl(dialog);
    HWND owner = GetWindow(dialog, GW_OWNER);
    JsonObject o;
    o.addHex("hwnd", (unsigned long long)(ULONG_PTR)dialog)
        .addText("title", windowText(dialog))
        .addRect("rect", r)
        .addHex("owner", (unsigned long long)(ULONG_PTR)owner)
        .add("name_id", name ? GetDlgCtrlID(name) : 0)
        .addText("name_class", name ? className(name) : std::wstring())
        .addText("name_text", name ? windowText(name) : std::wstring())
        .addTexts("types", comboItems(GetDlgItem(dialog, cmb1)));
    return o.str();
}

bool confirmSaveDialog(HWND dialog, const std::wstring& path)
{
    HWND name = fileNameControl(dialog);
    LRESULT set = 0;
    // Sent, so the name is in place before the confirmation is posted; if this fails or times out,
    // nothing is confirmed.
    if (!name || !sendWithTimeout(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), &set)) return false;
    // Posted, not sent: the dialog's answer runs the whole packing job.
    return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK))) != 0;
}

void cancelSaveDialog(HWND dialog)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}
