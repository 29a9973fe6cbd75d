#pragma once
#include <windows.h>

// Where the loader looks for a DLL named without a folder. Its first place
// is the program's own folder, which for a program run from Downloads is
// wherever a web page may have dropped a file of the same name; only the
// system folder is the system's own.

// Has every later load by bare name (the system DLLs' own, of the save
// dialog and the shell, included) search the system folder only. Where
// Windows 7 lacks that (no KB2533623), at least the current folder is
// taken out of the search. Called before anything else loads. (The
// image's DependentLoadFlags would say the same to the loader before the
// program runs, on Windows 10 1607 and later; GNU ld 2.40, which links the
// program, cannot fill the image's load-configuration entry, and the
// program imports only KnownDLLs, whose own imports are the system's.)
void restrictDllSearchToSystemFolder();

// Loads `name` (as "comctl32.dll") from the system folder, whatever lies
// beside the program; nullptr when it cannot.
HMODULE loadSystemLibrary(const wchar_t* name);

// The way loadSystemLibrary takes on a Windows 7 without KB2533623, where
// the system knows no LOAD_LIBRARY_SEARCH_ flags: through the DLL's full
// path in the system folder.
HMODULE loadSystemLibraryByPath(const wchar_t* name);
