#include "push_button.h"

void PushButton::setEnabled(bool enabled) {
    if (handle()) EnableWindow(handle(), enabled ? TRUE : FALSE);
}
