// drop_target: a minimal window with a drop-accepting list box and a button
// that accepts nothing, to check the drag source on its own. It prints its
// control rectangles once, then one JSON line per drop it receives.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <string>
#include <vector>

#include "probe_json.h"

namespace {

WNDPROC listBoxProcedure = nullptr;

LRESULT CALLBACK listBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DROPFILES) {
        HDROP drop = reinterpret_cast<HDROP>(wp);
        std::vector<std::wstring> paths;
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            UINT len = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(len + 1, L'\0');
            DragQueryFileW(drop, i, &path[0], len + 1);
            path.resize(len);
            paths.push_back(path);
        }
        DragFinish(drop);
        printLine(JsonObject().addTexts("drop", paths).str());
        return 0;
    }
    return CallWindowProcW(listBoxProcedure, hwnd, msg, wp, lp);
}

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

RECT screenRect(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return r;
}

}  // namespace

int main()
{
    _setmode(_fileno(stdout), _O_BINARY);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"PlovexE2eDropTarget";
    RegisterClassW(&wc);
    HWND frame = CreateWindowExW(0, wc.lpszClassName, L"e2e drop target", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                                 100, 100, 420, 260, nullptr, nullptr, instance, nullptr);
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE, 10, 10, 240, 200, frame,
                                reinterpret_cast<HMENU>(1), instance, nullptr);
    HWND button = CreateWindowExW(0, L"BUTTON", L"button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 270, 10, 120, 40,
                                  frame, reinterpret_cast<HMENU>(2), instance, nullptr);
    listBoxProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listBoxProc)));
    DragAcceptFiles(list, TRUE);
    printLine(JsonObject().addRect("list", screenRect(list)).addRect("button", screenRect(button)).str());

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
