#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One name for the tool to store, with the numbered staging folder it lies
// in. The name is its path in the archive, with '/' between the parts.
struct ToolName {
    std::size_t folder;
    std::string name;
};

struct JobScript {
    std::string text;       // the bytes of tar.bat
    std::string namesFile;  // the names (UTF-8), as the script has the tool read them
};

// One name as one argument of the tool, inside double quotes.
std::string scriptArgument(const std::string& name);

// True for a top-level name that a plain names file cannot hold: the tool
// reads it as its own word there. All names are then read literally, from
// one staging folder.
bool needsLiteralNames(const std::string& name);

// The script that makes its own folder (the work folder) current, runs the
// tool over the staged names, writing the work folder's archive, and then
// writes the completion marker, which holds the tool's exit status. The
// script is ASCII: every name the user chose is in the names file. The tool
// reads the names from a names file, one a line, changing to each
// numbered staging folder in turn, and stores each with all that lies below
// it; with `literalNames` they are separated by zero bytes instead, and all
// lie in the folder of the first.
JobScript makeJobScript(const std::vector<ToolName>& names, bool literalNames);

// Whether the marker's bytes are its whole line (the job may read it while
// the script still writes it).
bool markerComplete(const std::string& marker);

// Whether the exit status in a complete marker says the tool stored every
// name it was given.
bool toolSucceeded(const std::string& marker);
