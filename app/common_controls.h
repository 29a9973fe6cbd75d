#pragma once
#include <windows.h>

// Registers the common-control window classes in `classes` (ICC_... flags)
// with the system's own COMCTL32, loaded from the system folder: it is no
// KnownDLL, so a static import would be looked for beside the program
// first. Must run before a window that uses them is created; the DLL stays
// loaded for the life of the process. False when it could not be had.
bool loadCommonControls(DWORD classes);
