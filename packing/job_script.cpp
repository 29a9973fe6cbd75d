#include "job_script.h"

#include "work_folder.h"

namespace {

const char kToolCommand[] = "quib_tar -cvf ";
// The listing of -v costs the hidden console far more than the packing of a
// small file; nothing reads it.
const char kDiscardListing[] = " 2>nul";
// The space before ">" keeps a one-digit status from being read as the
// number of the handle to redirect.
// "if errorlevel 1" tests the status itself; %errorlevel% would expand to an
// environment variable of that name where the user has one.
const char kMarkerLine[] = "\r\nif errorlevel 1 (echo 1 > quib) else echo 0 > quib";

// The tool reads "-..." as an option and "@..." as an archive to include,
// wherever they stand; such names go through the names file instead.
bool readAsOption(const std::string& name) {
    return !name.empty() && (name[0] == '-' || name[0] == '@');
}

std::string commandStart(const std::string& archiveName) {
    return kToolCommand + scriptArgument(archiveName) + " -C " + WorkFolder::kStagingFolderName;
}

JobScript namesOnCommandLine(const std::string& archiveName, const std::vector<std::string>& names,
                             const BatchEncoder& encode, bool& fits) {
    std::string line = commandStart(archiveName);
    for (const std::string& name : names) {
        line += ' ';
        if (!name.empty()) line += scriptArgument(name);
    }
    line += kDiscardListing;
    std::string batch;
    fits = encode(line, batch) && batch.size() <= kMaxBatchLine;
    return JobScript{batch + kMarkerLine, false, std::string()};
}

JobScript namesInFile(const std::string& archiveName, const std::vector<std::string>& names,
                      const BatchEncoder& encode) {
    // With --null the tool takes every line of the names file literally.
    std::string line =
        commandStart(archiveName) + " --null -T " + WorkFolder::kNamesFileName + kDiscardListing;
    std::string batch;
    if (!encode(line, batch)) batch = line;
    std::string list;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        list += name;
        list += '\0';
    }
    return JobScript{batch + kMarkerLine, true, list};
}

}  // namespace

std::string scriptArgument(const std::string& name) {
    // Inside double quotes cmd still expands %; every other character,
    // & ( ) ^ ! ; , included, stays literal.
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

JobScript makeJobScript(const std::string& archiveName, const std::vector<std::string>& memberNames,
                        const BatchEncoder& encode) {
    bool plain = true;
    for (const std::string& name : memberNames) plain = plain && !readAsOption(name);
    if (plain) {
        bool fits = false;
        JobScript script = namesOnCommandLine(archiveName, memberNames, encode, fits);
        if (fits) return script;
    }
    return namesInFile(archiveName, memberNames, encode);
}

bool markerComplete(const std::string& marker) {
    return marker.size() >= 2 && marker.compare(marker.size() - 2, 2, "\r\n") == 0;
}

bool toolSucceeded(const std::string& marker) {
    // echo writes the status, then the space before ">" and CR LF.
    std::size_t end = marker.find_last_not_of(" \r\n");
    return end != std::string::npos && marker.compare(0, end + 1, "0") == 0;
}
