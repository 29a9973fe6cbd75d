#pragma once
#include <string>

// The path by which this process reaches what the user sees at `path`. Where
// the system folder is redirected (a 32-bit program on 64-bit Windows reads
// SysWOW64 when it names System32), a path in it is named through the
// "Sysnative" alias beside it, which reaches the real one. `redirected` is
// the system folder when it is redirected, else "".
std::string pathPastRedirection(const std::string& path, const std::string& redirected);
