#pragma once
#include <string>

// Ends at most one process and does not wait for it: the process of the
// top-level window with this title, else the first process in the system's
// process list with this executable file name, ignoring case. 0 for an
// empty text or when nothing matches or the process cannot be ended.
int KillProcess(const std::string& windowTitleOrExeName);

// Ends the process with this id, with exit code 0.
int KillProcess(unsigned long processId);

// Whether two file names are equal ignoring case, each double-byte
// character of the ANSI code page taken as one unit.
bool sameFileNameIgnoringCase(const std::string& a, const std::string& b);

// Ends at most one process of this session whose program is the file at
// `programPath`, told by the file itself rather than its name (a copy of
// it elsewhere is another program), with `exitCode`, and does not wait for
// it. 0 when the file is not there or no such process can be ended.
int EndProcessRunning(const std::string& programPath, unsigned exitCode);
