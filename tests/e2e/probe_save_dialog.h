#pragma once
// The program's save dialog, seen from outside: Wine opens it without an
// owner, so it is found as a top-level dialog of the program's process.
#include <windows.h>

#include <string>

// The first visible top-level dialog ("#32770") of the process that owns
// `mainWindow`, other than the main window; nullptr when there is none.
HWND findSaveDialog(HWND mainWindow);

// The control that holds the file name: the combo box cmb13 of the
// Explorer-style dialog, or the edit box edt1.
HWND fileNameControl(HWND dialog);

std::string saveDialogJson(HWND dialog);

// Types `path` into the name box and confirms, as a user pressing Save.
bool confirmSaveDialog(HWND dialog, const std::wstring& path);
void cancelSaveDialog(HWND dialog);
