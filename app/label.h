#pragma once
#include "control.h"

// A static text that reports the mouse: entering it, leaving it and a left
// button released over it.
class Label : public Control {
public:
    MouseEnterHandler onMouseEnter;
    MouseLeaveHandler onMouseLeave;
    LeftButtonUpHandler onLeftButtonUp;

    bool hoverInside() const { return hoverInside_; }

    void applyLook() override;
    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void onMouseMove();
    void onMouseLeft();
    void onLeftButtonReleased(LPARAM position);

    bool hoverInside_ = false;
};
