#pragma once
#include <windows.h>

#include <functional>
#include <string>

// The events a control object raises, each with the form of its handler.
enum class ControlEvent {
    Created,       // the main window, once: the window's handle
    Clicked,       // a push button: nothing
    FilesDropped,  // the list box: the paths of one drop joined by "\r\n"
    MouseEnter,    // the label: nothing
    MouseLeave,    // the label: nothing
    LeftButtonUp,  // the label: x, y (client coordinates), key flags
};

// Key flags given to a LeftButtonUp handler.
enum KeyFlag : int { KeyFlagCtrl = 1, KeyFlagShift = 2, KeyFlagAlt = 4 };

using CreatedHandler = std::function<void(HWND window)>;
using ClickedHandler = std::function<void()>;
using FilesDroppedHandler = std::function<void(const std::string& paths)>;
using MouseEnterHandler = std::function<void()>;
using MouseLeaveHandler = std::function<void()>;
using LeftButtonUpHandler = std::function<void(int x, int y, int keyFlags)>;

// One slot per event kind; an empty slot means the event is not raised.
struct HandlerSlots {
    ClickedHandler clicked;
    FilesDroppedHandler filesDropped;
    MouseEnterHandler mouseEnter;
    MouseLeaveHandler mouseLeave;
    LeftButtonUpHandler leftButtonUp;
};

// Which slot an event's handler goes into, so that a handler of the wrong
// form for its event does not compile.
template <ControlEvent E>
struct SlotOf;
template <>
struct SlotOf<ControlEvent::Clicked> {
    using Handler = ClickedHandler;
    static constexpr Handler HandlerSlots::*slot = &HandlerSlots::clicked;
};
template <>
struct SlotOf<ControlEvent::FilesDropped> {
    using Handler = FilesDroppedHandler;
    static constexpr Handler HandlerSlots::*slot = &HandlerSlots::filesDropped;
};
template <>
struct SlotOf<ControlEvent::MouseEnter> {
    using Handler = MouseEnterHandler;
    static constexpr Handler HandlerSlots::*slot = &HandlerSlots::mouseEnter;
};
template <>
struct SlotOf<ControlEvent::MouseLeave> {
    using Handler = MouseLeaveHandler;
    static constexpr Handler HandlerSlots::*slot = &HandlerSlots::mouseLeave;
};
template <>
struct SlotOf<ControlEvent::LeftButtonUp> {
    using Handler = LeftButtonUpHandler;
    static constexpr Handler HandlerSlots::*slot = &HandlerSlots::leftButtonUp;
};
