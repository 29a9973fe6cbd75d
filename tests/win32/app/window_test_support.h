#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "../../../app/dialog_window.h"

// Runs a modal window and plays `body` once from inside its own message
// loop, after the window has been shown; then closes the window unless the
// body did. `start` enters the modal run and returns its result;
// `window` gives the window's handle once it exists.
INT_PTR runWhileShown(const std::function<INT_PTR()>& start, const std::function<HWND()>& window,
                      const std::function<void(HWND)>& body);

// The same for `window` run from the main window's template, with
// `created` as its Created handler (where the test binds its controls).
INT_PTR runMainTemplateWhileShown(DialogWindow& window, const std::function<void(HWND)>& created,
                                  const std::function<void(HWND)>& body);

// Dispatches the thread's messages the way a dialog's loop does, until
// `done` is true or `milliseconds` have passed. Returns `done`'s last value.
bool pumpUntil(HWND dialog, const std::function<bool()>& done, DWORD milliseconds);
void pumpFor(HWND dialog, DWORD milliseconds);

// A drop handle as the shell hands one over: DROPFILES with the paths
// (UTF-8 here) in UTF-16, or as an ANSI program would make it.
HGLOBAL makeDrop(const std::vector<std::string>& paths, bool wide = true);

// What the dialog answers to a colour request from `control`: the brush it
// returns and the text and background colours it leaves in the context.
struct ColourAnswer {
    HBRUSH brush;
    COLORREF text;
    COLORREF background;
};
ColourAnswer askColours(HWND dialog, HWND control, UINT message);

std::string ansiText(HWND window);
std::wstring wideText(HWND window);
