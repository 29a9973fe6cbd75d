// paste_floor: the least a paste of a file list can cost, for the benchmark.
// A bare window with a list box of the program's style and size reads the
// clipboard's file list (the copy, the one pass over it) and adds one row
// per path, its bare name, with the drawing off and room asked up front:
// no events dispatched, no thread, no slices. Prints the milliseconds from
// the clipboard's opening to the last row, and the rows.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "../../filelist/member_name.h"
#include "../../services/win32/clipboard_files.h"
#include "../../services/win32/dropped_paths.h"
#include "../../services/win32/wide_path.h"

int main() {
    // The program's own manifest and common controls: the list box is
    // comctl32's, as the program's is.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND window = CreateWindowExW(0, L"#32770", L"floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                  nullptr, instance, nullptr);
    // The dialog's list box: 171 x 72 dialog units, a sunken edge, sorted off.
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", 0x50010141L, 10, 10, 340, 150, window, nullptr,
                                instance, nullptr);
    if (!window || !list) return 1;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const std::string block = copyOfClipboardFiles();
    SystemAnsiNames ansi;
    const auto paths = pathsOfFileDropBlock(block.data(), block.size(), ansi);
    std::size_t bytes = 0;
    for (const std::string& path : paths) bytes += path.size() + 1;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_INITSTORAGE, paths.size(), static_cast<LPARAM>(bytes * 2));
    for (const std::string& path : paths) {
        const std::wstring row = wideOf(memberNameOf(path));
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    QueryPerformanceCounter(&end);
    const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("{\"floor_ms\":%.1f,\"rows\":%ld}\n", ms, static_cast<long>(SendMessageW(list, LB_GETCOUNT, 0, 0)));
    std::fflush(stdout);
    DestroyWindow(window);
    return 0;
}
