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
// writes the completion marker.
JobScript makeJobScript(const std::string& archiveName, const std::vector<std::string>& memberNames,
                        const BatchEncoder& encode);
