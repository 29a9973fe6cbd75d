#pragma once
#include "control.h"

// One of the three push buttons.
class PushButton : public Control {
public:
    PushButton() : Control(ControlKind::PushButton) {}

    // A disabled button reports no clicks.
    void setEnabled(bool enabled);
};
