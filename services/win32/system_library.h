#pragma once
#include <windows.h>

// Where the loader looks for a DLL named without a folder. Its first place
// is the program's own folder, which for a program run from Downloads is
// wherever a web page may have dropped a file of the same name; only the
// system folder is the system's own.

// Has every later load by bare name (the system DLLs' own, of the save
// dialog and the shell, included) search the system folder only. Where
// Windows 7 lacks that (no KB2533623), at least the current folder is
// taken out of the search. Called before anything else loads.
void restrictDllSearchToSystemFolder();

// Loads `name` (as "comctl32.dll") from the system folder, whatever lies
// beside the program; nullptr when it cannot.
HMODULE loadSystemLibrary(const wchar_t* name);
