#pragma once
#include <windows.h>

#include "control_event.h"
#include "dispatch.h"

// One control of the main window: its handle and taken-over procedure, its
// font and colours. Each kind of control derives from it and holds the
// handler slots of the events it raises.
class Control : public DispatchTarget {
public:
    ~Control() override;

    HFONT font() const { return font_; }
    COLORREF textColour() const { return textColour_; }
    COLORREF backgroundColour() const { return backgroundColour_; }
    HBRUSH backgroundBrush() const { return backgroundBrush_; }

    // Without redrawing: binding happens before the window is shown.
    void setFont(HFONT font);
    // Repaints the whole control, background included.
    void setTextColour(COLORREF colour);
    // A solid brush of the colour answers the control's colour requests.
    void setBackground(COLORREF colour);

    // Gives the control the font and colours of its kind; binding calls it.
    virtual void applyLook() = 0;

    HBRUSH onColourRequest(HDC dc) override;

protected:
    Control() = default;

private:
    HFONT font_ = nullptr;
    COLORREF textColour_ = 0;
    COLORREF backgroundColour_ = 0;
    HBRUSH backgroundBrush_ = nullptr;
};

// The font of every control that shows text.
HFONT defaultGuiFont();

// Attaches `control` to the child of `window` with identifier `id` and gives
// it the look of its kind. False when the control is bound already or there
// is no such child.
bool bindToItem(Control& control, HWND window, int id);
