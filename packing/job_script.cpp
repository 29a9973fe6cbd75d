#include "job_script.h"

#include "work_folder.h"

namespace {

// cmd refuses a share ("\\server\share\...") as the folder it starts in and
// starts in the Windows folder instead, where the tool is not and the marker
// would be written: the user's temporary folder may lie on one. pushd makes
// the script's own folder current (giving a share a drive letter); %~dp0 is
// expanded once, its result never again, whatever characters the path
// holds. Where even that fails, the tool is not in the current folder, and
// the script ends without a marker: a failed job. (Wine's cmd runs both
// sides of "||", so the outcome is not read from pushd's.)
const std::string kOwnFolderLines =
    std::string("pushd \"%~dp0\"\r\nif not exist ") + WorkFolder::kToolProcessName + " exit /b 1\r\n";
// The drive letter a share was given stays until popd lets it go.
const char kLeaveOwnFolderLine[] = "\r\npopd";
// No -v: nothing reads the listing, and under Wine writing it costs more
// than packing a small file. ".\" finds the tool in the work folder also
// where NoDefaultCurrentDirectoryInExePath keeps cmd from looking there.
const char kToolCommand[] = ".\\quib_tar -cf ";
// Whatever the tool says (a file it could not read) goes nowhere.
const char kDiscardListing[] = " 2>nul";
// The space before ">" keeps a one-digit status from being read as the
// number of the handle to redirect.
// "if errorlevel N" tests the status itself (%errorlevel% would expand to an
// environment variable of that name where the user has one), but only as
// "at least N": a crash status such as 0xC0000005 is negative, so a status
// below 0 is a failure as well as one of 1 or more.
const char kMarkerLine[] =
    "\r\nif errorlevel 1 (echo 1 > quib) else if errorlevel 0 (echo 0 > quib) else echo 1 > quib";
// In a plain names file a line holding only this makes the tool change to
// the folder on the next line, taken from the folder it is in; every other
// line is a name, read as it stands ("-x" and "@x" included).
const char kChangeFolder[] = "-C";

std::string folderName(std::size_t folder) { return std::to_string(folder); }

std::string plainNames(const std::vector<ToolName>& names) {
    std::string list;
    bool first = true;
    std::size_t in = 0;
    for (const ToolName& name : names) {
        if (first || name.folder != in) {
            list += kChangeFolder;
            list += '\n';
            list += first ? std::string(WorkFolder::kStagingFolderName) + "/" : std::string("../");
            list += folderName(name.folder) + '\n';
            in = name.folder;
            first = false;
        }
        list += name.name + '\n';
    }
    return list;
}

std::string literalNamesList(const std::vector<ToolName>& names) {
    std::string list;
    for (const ToolName& name : names) {
        list += name.name;
        list += '\0';
    }
    return list;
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

bool needsLiteralNames(const std::string& name) { return name == kChangeFolder; }

JobScript makeJobScript(const std::vector<ToolName>& names, bool literalNames) {
    // The tool walks each folder it is given: a folder's contents may lie in
    // several staging folders, each named, and it stores the folder itself
    // once.
    std::string line = kToolCommand + scriptArgument(WorkFolder::kArchiveName);
    if (literalNames)
        line += std::string(" -C ") + WorkFolder::kStagingFolderName + "/" +
                folderName(names.empty() ? 0 : names.front().folder) + " --null";
    line += std::string(" -T ") + WorkFolder::kNamesFileName + kDiscardListing;
    return JobScript{kOwnFolderLines + line + kMarkerLine + kLeaveOwnFolderLine,
                     literalNames ? literalNamesList(names) : plainNames(names)};
}

bool markerComplete(const std::string& marker) {
    return marker.size() >= 2 && marker.compare(marker.size() - 2, 2, "\r\n") == 0;
}

bool toolSucceeded(const std::string& marker) {
    // echo writes the status, then the space before ">" and CR LF.
    std::size_t end = marker.find_last_not_of(" \r\n");
    return end != std::string::npos && marker.compare(0, end + 1, "0") == 0;
}
