#pragma once
// What the unit tests of a job share: the fake tool they unpack, the work
// folder the fake platform answers, and the batch script's fixed lines.
#include <string>

#include "../../packing/tool_payload.h"

namespace job_test {

// The tool and a library beside it, as the real payload carries.
const unsigned char kToolBytes[] = {'M', 'Z', 1, 2};
const unsigned char kLibraryBytes[] = {'L', 'I', 'B'};
const PayloadFile kFiles[] = {{"quib_tar.exe", kToolBytes, sizeof kToolBytes},
                              {"helper.dll", kLibraryBytes, sizeof kLibraryBytes}};
const ToolPayload kPayload{kFiles, 2};

const std::string kWork = "C:\\temp\\tar_tools\\";
// The clean-up ends only a tool started from the work folder.
const std::string kEndTool = "kill " + kWork + "quib_tar.exe";
// Where the staging folders are made, and the first of them.
const std::string kStaging = kWork + "files\\";
const std::string kStaged = kStaging + "0\\";
const std::string kDestination = "D:\\out\\backup.tar";

// The script's first and last lines: into its own folder, where the tool
// is, and out again.
const char kOwnFolderLines[] = "pushd \"%~dp0\"\r\nif not exist quib_tar.exe exit /b 1\r\n";
const char kLeaveOwnFolderLine[] = "\r\npopd";
const char kMarkerLine[] =
    "\r\nif errorlevel 1 (echo 1 > quib) else if errorlevel 0 (echo 0 > quib) else echo 1 > quib";

// The script around the line that runs the tool.
inline std::string wholeScript(const std::string& toolLine) {
    return kOwnFolderLines + toolLine + kMarkerLine + kLeaveOwnFolderLine;
}

}  // namespace job_test
