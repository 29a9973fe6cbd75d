#pragma once
#include <windows.h>

#include "../file_operations.h"

// Windows' own error for a folder where a file was expected; the headers
// of the toolchain lack its name.
const DWORD kErrorIsFolder = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED

// What a failed file call met, from the error it left (GetLastError).
FileFailure fileFailureOf(DWORD error);
