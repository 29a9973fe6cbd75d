#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

// A handle to the file at `path` that lets others read it and run it, but
// neither write, replace, rename nor delete it while it is open, or
// INVALID_HANDLE_VALUE. Only where the file then holds exactly `bytes`: it
// was written through another handle, closed before this one opened.
HANDLE holdIfUnchanged(const std::wstring& path, const void* bytes, std::size_t size);
