#include "error_mode.h"

#include <windows.h>

void failCriticalErrorsQuietly() {
    // SetErrorMode replaces the whole mode and gives back the one before:
    // the flags already set are read that way and set again beside ours.
    const UINT inherited = SetErrorMode(SEM_FAILCRITICALERRORS);
    SetErrorMode(inherited | SEM_FAILCRITICALERRORS);
}
