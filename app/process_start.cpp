#include "process_start.h"

#include "../services/win32/error_mode.h"
#include "../services/win32/system_library.h"

void prepareProcess() {
    restrictDllSearchToSystemFolder();
    failCriticalErrorsQuietly();
}
