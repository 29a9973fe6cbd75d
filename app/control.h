#pragma once
#include <windows.h>
#include <shellapi.h>

#include "control_event.h"
#include "dispatch.h"

// The kinds of control in the main window; binding gives each kind its
// font and colours.
enum class ControlKind { PushButton, ListBox, ProgressBar, Label };

// One control of the main window: its handle and taken-over procedure, its
// handler slots and its font and colours.
class Control : public DispatchTarget {
public:
    explicit Control(ControlKind kind) : kind_(kind) {}
    ~Control() override;

    ControlKind kind() const { return kind_; }
    HandlerSlots& handlers() { return handlers_; }
    HFONT font() const { return font_; }
    COLORREF textColour() const { return textColour_; }
    COLORREF backgroundColour() const { return backgroundColour_; }
    HBRUSH backgroundBrush() const { return backgroundBrush_; }
    bool hoverInside() const { return hoverInside_; }

    // Without redrawing: binding happens before the window is shown.
    void setFont(HFONT font);
    // Repaints the whole control, background included.
    void setTextColour(COLORREF colour);
    // A solid brush of the colour answers the control's colour requests.
    void setBackground(COLORREF colour);

    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onNotification(WORD code) override;
    HBRUSH onColourRequest(HDC dc) override;

private:
    void onDropFiles(HDROP drop);
    void onMouseMove();
    void onMouseLeave();
    void onLeftButtonUp(LPARAM position);

    ControlKind kind_;
    HandlerSlots handlers_;
    HFONT font_ = nullptr;
    COLORREF textColour_ = 0;
    COLORREF backgroundColour_ = 0;
    HBRUSH backgroundBrush_ = nullptr;
    bool hoverInside_ = false;
};

// Attaches `control` to the child of `window` with identifier `id` and gives
// it the attributes of its kind. False when the control is bound already or
// there is no such child.
bool bindToItem(Control& control, HWND window, int id);

// Stores `handler` in the control's slot for event E, replacing what was
// there.
template <ControlEvent E>
void bindEvent(Control& control, typename SlotOf<E>::Handler handler) {
    control.handlers().*SlotOf<E>::slot = std::move(handler);
}

// Registers the control as a target for files dropped from the shell, or
// unregisters it.
void acceptDroppedFiles(Control& control, bool on);
