#pragma once
#include "control.h"

// One of the three push buttons.
class PushButton : public Control {
public:
    ClickedHandler onClicked;

    // A disabled button reports no clicks.
    void setEnabled(bool enabled);
    bool enabled() const;

    void applyLook() override;
    void onNotification(WORD code) override;
};
