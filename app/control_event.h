#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The events the window's objects raise, each with the form of its handler.
// Each kind of control holds a slot for each event it raises; an empty slot
// means the event is not raised.
enum class ControlEvent {
    Created,       // the main window, once: the window's handle
    Clicked,       // a push button: nothing
    FilesDropped,  // the list box: the paths of one drop, in its order
    MouseEnter,    // the label: nothing
    MouseLeave,    // the label: nothing
    LeftButtonUp,  // the label: x, y (client coordinates), key flags
    KeyDown,       // any window of the dialog: the virtual key, key flags
};

// Key flags given to a LeftButtonUp or KeyDown handler.
enum KeyFlag : int { KeyFlagCtrl = 1, KeyFlagShift = 2, KeyFlagAlt = 4 };

using CreatedHandler = std::function<void(HWND window)>;
using ClickedHandler = std::function<void()>;
using FilesDroppedHandler = std::function<void(std::vector<std::string> paths)>;
using MouseEnterHandler = std::function<void()>;
using MouseLeaveHandler = std::function<void()>;
using LeftButtonUpHandler = std::function<void(int x, int y, int keyFlags)>;
using KeyDownHandler = std::function<void(int virtualKey, int keyFlags)>;
