#pragma once
#include <functional>
#include <string>
#include <vector>

// Converts a text to the bytes the command interpreter reads a batch file
// in; false when some character cannot be converted.
using BatchEncoder = std::function<bool(const std::string& text, std::string& batch)>;

// cmd cuts longer lines and runs the pieces as separate commands.
constexpr std::size_t kMaxBatchLine = 8191;

struct JobScript {
    std::string text;       // the bytes of tar.bat
    bool usesNamesFile;     // the names are handed over in a names file
    std::string namesFile;  // NUL-separated names, in list order
};

// One name as one argument of the tool, inside double quotes.
std::string scriptArgument(const std::string& name);

// The two-line script that runs the tool over the staged entries and then
// writes the completion marker, which holds the tool's exit status.
JobScript makeJobScript(const std::string& archiveName, const std::vector<std::string>& memberNames,
                        const BatchEncoder& encode);

// Whether the marker's bytes are its whole line (the job may read it while
// the script still writes it).
bool markerComplete(const std::string& marker);

// Whether the exit status in a complete marker says the tool stored every
// name it was given.
bool toolSucceeded(const std::string& marker);
