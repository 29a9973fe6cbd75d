#include "progress_bar.h"

#include <commctrl.h>

#include "common_controls.h"

// The bar classes hold the tooltip's too.
ProgressBar::ProgressBar() { loadCommonControls(ICC_PROGRESS_CLASS | ICC_BAR_CLASSES); }

void ProgressBar::setPosition(int position) {
    if (handle()) SendMessageA(handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void ProgressBar::setFailedMark(bool failed) {
    if (handle()) SendMessageA(handle(), PBM_SETBARCOLOR, 0, failed ? kFailedColour : CLR_DEFAULT);
}
