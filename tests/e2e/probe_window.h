#pragma once
// Reading the program's main window from another process.
#include <windows.h>

#include <string>
#include <vector>

// Control identifiers of the program's window, as the user sees them.
enum ProbeControl {
    kListBox = 1001,
    kDeleteSelected = 1002,
    kDeleteAll = 1003,
    kStartPacking = 1004,
    kProgressBar = 1005,
    kShopLabel = 1006,
};

// Every top-level window with the program's caption, shown or hidden.
std::vector<HWND> findMainWindows();

// A bounded cross-process SendMessageW: false when the target did not
// answer within the time-out (a hung program must not hang the probe).
bool sendWithTimeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

std::wstring windowText(HWND hwnd);
std::wstring className(HWND hwnd);
std::vector<std::wstring> listBoxRows(HWND listBox);

// Bit 0, 1, 2: buttons 1002, 1003, 1004 enabled.
int enabledButtons(HWND mainWindow);
int progressPosition(HWND mainWindow);
// COLORREF as the bar reports it (CLR_DEFAULT when never set).
unsigned long progressBarColour(HWND mainWindow);

// The whole observable state as one JSON object.
std::string mainWindowStateJson(HWND mainWindow);
