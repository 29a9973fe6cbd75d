#include "probe_window.h"

#include <commctrl.h>

#include "probe_icon_hook.h"
#include "probe_json.h"

namespace {

const wchar_t kCaption[] = L"Plovex V1.0";
const UINT kSendTimeoutMs = 5000;

BOOL CALLBACK collectMainWindow(HWND hwnd, LPARAM lp)
{
    if (windowText(hwnd) == kCaption) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
    return TRUE;
}

RECT screenRect(HWND hwnd)
{
    RECT r = {0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    return r;
}

RECT clientScreenRect(HWND hwnd)
{
    RECT r = {0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    POINT tl = {r.left, r.top}, br = {r.right, r.bottom};
    ClientToScreen(hwnd, &tl);
    ClientToScreen(hwnd, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

LRESULT sendOr(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT fallback)
{
    LRESULT r;
    return sendWithTimeout(hwnd, msg, wp, lp, &r) ? r : fallback;
}

std::string controlJson(HWND control)
{
    JsonObject o;
    o.add("present", control != nullptr ? 1 : 0);
    if (!control) return o.str();
    o.addRect("rect", screenRect(control))
        .add("enabled", IsWindowEnabled(control) ? 1 : 0)
        .add("visible", IsWindowVisible(control) ? 1 : 0)
        .addText("class", className(control))
        .addHex("style", (unsigned long long)(ULONG_PTR)GetWindowLongPtrW(control, GWL_STYLE))
        .addHex("exstyle", (unsigned long long)(ULONG_PTR)GetWindowLongPtrW(control, GWL_EXSTYLE))
        .addText("text", windowText(control));
    return o.str();
}

// The hook DLL lies beside the probe.
std::wstring hookLibraryPath()
{
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir + L"probe_icon_hook.dll";
}

// The window's icons as the window itself answers WM_GETICON, read through
// the hook DLL (Wine answers nothing to WM_GETICON from another process).
// Returns "unknown" fields as JSON null when the hook could not run.
std::string iconsJson(HWND window)
{
    JsonObject o;
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ProbeIconAnswer),
                                    PROBE_ICON_ANSWER_MAPPING);
    auto* answer = map ? static_cast<ProbeIconAnswer*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, sizeof(ProbeIconAnswer)))
                       : nullptr;
    HMODULE library = LoadLibraryW(hookLibraryPath().c_str());
    auto proc = library ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library, PROBE_ICON_HOOK_PROC)))
                        : nullptr;
    HHOOK hook = proc ? SetWindowsHookExW(WH_CALLWNDPROC, proc, library, GetWindowThreadProcessId(window, nullptr))
                      : nullptr;
    if (answer && hook) {
        ZeroMemory(answer, sizeof *answer);
        LRESULT ignored;
        sendWithTimeout(window, RegisterWindowMessageW(PROBE_ICON_QUERY_MESSAGE), 0, 0, &ignored);
    }
    if (answer && hook && answer->answered) {
        o.addHex("small", answer->smallIcon).addHex("big", answer->bigIcon);
    } else {
        o.addRaw("small", "null").addRaw("big", "null");
    }
    if (hook) UnhookWindowsHookEx(hook);
    if (library) FreeLibrary(library);
    if (answer) UnmapViewOfFile(answer);
    if (map) CloseHandle(map);
    return o.str();
}

// How many whole rows the list box shows at once.
long long rowsInView(HWND listBox)
{
    RECT client = {0, 0, 0, 0};
    GetClientRect(listBox, &client);
    LRESULT itemHeight = sendOr(listBox, LB_GETITEMHEIGHT, 0, 0, 0);
    return itemHeight > 0 ? (client.bottom - client.top) / itemHeight : -1;
}

}  // namespace

std::vector<HWND> findMainWindows()
{
    std::vector<HWND> found;
    EnumWindows(collectMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool sendWithTimeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_BLOCK | SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer))
        return false;
    *result = (LRESULT)answer;
    return true;
}

std::wstring windowText(HWND hwnd)
{
    LRESULT len = 0;
    if (!sendWithTimeout(hwnd, WM_GETTEXTLENGTH, 0, 0, &len) || len <= 0) return std::wstring();
    std::wstring text(len + 1, L'\0');
    LRESULT got = 0;
    if (!sendWithTimeout(hwnd, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(&text[0]), &got)) return std::wstring();
    text.resize(got > 0 ? (size_t)got : 0);
    return text;
}

std::wstring className(HWND hwnd)
{
    wchar_t name[256] = L"";
    GetClassNameW(hwnd, name, 256);
    return name;
}

std::vector<std::wstring> listBoxRows(HWND listBox)
{
    std::vector<std::wstring> rows;
    LRESULT count = sendOr(listBox, LB_GETCOUNT, 0, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT len = sendOr(listBox, LB_GETTEXTLEN, i, 0, 0);
        std::wstring row(len > 0 ? len + 1 : 1, L'\0');
        LRESULT got = sendOr(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&row[0]), 0);
        row.resize(got > 0 ? (size_t)got : 0);
        rows.push_back(row);
    }
    return rows;
}

int enabledButtons(HWND mainWindow)
{
    int bits = 0;
    const int ids[] = {kDeleteSelected, kDeleteAll, kStartPacking};
    for (int i = 0; i < 3; ++i) {
        HWND button = GetDlgItem(mainWindow, ids[i]);
        if (button && IsWindowEnabled(button)) bits |= 1 << i;
    }
    return bits;
}

int progressPosition(HWND mainWindow)
{
    return (int)sendOr(GetDlgItem(mainWindow, kProgressBar), PBM_GETPOS, 0, 0, -1);
}

unsigned long progressBarColour(HWND mainWindow)
{
    return (unsigned long)sendOr(GetDlgItem(mainWindow, kProgressBar), PBM_GETBARCOLOR, 0, 0, 0xFFFFFFFF);
}

std::string mainWindowStateJson(HWND mainWindow)
{
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(mainWindow, &pid);
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    int focusId = 0;
    if (GetGUIThreadInfo(thread, &gui) && gui.hwndFocus) focusId = GetDlgCtrlID(gui.hwndFocus);

    HWND listBox = GetDlgItem(mainWindow, kListBox);
    JsonObject controls;
    for (int id = kListBox; id <= kShopLabel; ++id) {
        std::string key = std::to_string(id);
        controls.addRaw(key.c_str(), controlJson(GetDlgItem(mainWindow, id)));
    }

    JsonObject o;
    o.addHex("hwnd", (unsigned long long)(ULONG_PTR)mainWindow)
        .add("pid", (long long)pid)
        .add("exists", IsWindow(mainWindow) ? 1 : 0)
        .add("visible", IsWindowVisible(mainWindow) ? 1 : 0)
        .addText("title", windowText(mainWindow))
        .addHex("style", (unsigned long long)(ULONG_PTR)GetWindowLongPtrW(mainWindow, GWL_STYLE))
        .addHex("exstyle", (unsigned long long)(ULONG_PTR)GetWindowLongPtrW(mainWindow, GWL_EXSTYLE))
        .addRect("window", screenRect(mainWindow))
        .addRect("client", clientScreenRect(mainWindow))
        .addRaw("screen", "[" + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "," +
                              std::to_string(GetSystemMetrics(SM_CYSCREEN)) + "]")
        .addRaw("icons", iconsJson(mainWindow))
        .add("focus", focusId)
        .addTexts("rows", listBoxRows(listBox))
        .add("sel", (long long)sendOr(listBox, LB_GETCURSEL, 0, 0, -2))
        .add("top", (long long)sendOr(listBox, LB_GETTOPINDEX, 0, 0, -2))
        .add("rows_in_view", rowsInView(listBox))
        .add("item_height", (long long)sendOr(listBox, LB_GETITEMHEIGHT, 0, 0, -1))
        .add("progress", progressPosition(mainWindow))
        .addHex("barcolor", progressBarColour(mainWindow))
        .add("buttons", enabledButtons(mainWindow))
        .addText("label", windowText(GetDlgItem(mainWindow, kShopLabel)))
        .addRaw("controls", controls.str());
    return o.str();
}
