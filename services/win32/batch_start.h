#pragma once
#include <string>

// The command interpreter: the path in %ComSpec%, else cmd.exe in the
// system folder; "" when neither can be had.
std::string commandInterpreterPath();

// The command line that has `interpreter` run the batch file at `script`
// and end: /d leaves out the user's AutoRun commands; /v:off keeps a "!"
// in a name literal where the user turned delayed expansion on in the
// registry (cmd would take it for a variable's bounds); with /s the outer
// quotes are the only ones removed, so the quoted path stays whole whatever
// it contains.
std::string batchCommandLine(const std::string& interpreter, const std::string& script);

// Starts the batch file at `script` (a full path) with the command
// interpreter itself, not through the shell's file associations, with no
// console window and `folder` as its current folder. Returns the
// interpreter's process handle (the caller closes it), or nullptr when the
// script does not exist or nothing could be started.
void* startBatchHidden(const std::string& script, const std::string& folder);
