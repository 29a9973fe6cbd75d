#pragma once
#include <windows.h>

#include "control.h"

// The progress bar of a packing job, range 0 to 100.
class ProgressBar : public Control {
public:
    // A failed job shows the bar in red.
    static constexpr COLORREF kFailedColour = 0x000000FF;

    // Registers the common controls, whose progress bar class the window's
    // template names, so this object must exist before the window.
    ProgressBar();

    void setPosition(int position);
    void setFailedMark(bool failed);

    // The bar keeps the platform's font and colours.
    void applyLook() override {}
};
