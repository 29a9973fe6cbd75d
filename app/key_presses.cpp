#include "key_presses.h"

int keyFlagsNow() {
    int flags = 0;
    if (GetKeyState(VK_CONTROL) < 0) flags |= KeyFlagCtrl;
    if (GetKeyState(VK_SHIFT) < 0) flags |= KeyFlagShift;
    if (GetKeyState(VK_MENU) < 0) flags |= KeyFlagAlt;
    return flags;
}

bool isPasteKey(int virtualKey, int keyFlags) {
    return (virtualKey == 'V' && keyFlags == KeyFlagCtrl) || (virtualKey == VK_INSERT && keyFlags == KeyFlagShift);
}
