#pragma once
#include "control_event.h"

// The Ctrl, Shift and Alt keys held now, as KeyFlag bits.
int keyFlagsNow();

// Ctrl+V, or Shift+Insert, the older form that Windows' own controls take.
bool isPasteKey(int virtualKey, int keyFlags);
