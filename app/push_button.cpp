#include "push_button.h"

void PushButton::setEnabled(bool enabled) {
    if (handle()) EnableWindow(handle(), enabled ? TRUE : FALSE);
}

bool PushButton::enabled() const { return handle() && IsWindowEnabled(handle()); }

void PushButton::applyLook() { setFont(defaultGuiFont()); }

void PushButton::onNotification(WORD code) {
    if (code == BN_CLICKED && onClicked) onClicked();
}
