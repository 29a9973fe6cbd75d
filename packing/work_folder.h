#pragma once
#include <map>
#include <string>

#include "../services/file_operations.h"

// The folder a job stages everything in, under the user's temporary folder.
// Every path is formed afresh at each use: nothing is cached.
class WorkFolder {
public:
    static constexpr const char* kToolProcessName = "quib_tar.exe";
    static constexpr const char* kScriptName = "tar.bat";
    static constexpr const char* kMarkerName = "quib";
    static constexpr const char* kNamesFileName = "names";
    // The tool writes the archive under this name, whatever the user named
    // it: the script then never has to spell a name in the console's code
    // page, and the move gives the archive its name.
    static constexpr const char* kArchiveName = "archive.tar";
    // Dropped files are staged apart from the tool, the script and the
    // marker, so no dropped name can replace or shadow them.
    static constexpr const char* kStagingFolderName = "files";

    explicit WorkFolder(FileOperations& fs) : fs_(fs) {}

    static constexpr const char* kFolderName = "tar_tools\\";

    std::string path() const { return fs_.tempFolderPath() + kFolderName; }
    std::string file(const std::string& name) const { return path() + name; }
    std::string stagingPath() const { return path() + kStagingFolderName + "\\"; }
    std::string staged(const std::string& memberName) const { return stagingPath() + memberName; }

private:
    FileOperations& fs_;
};

// Tells whether a path is the work folder or lies inside it: a job would
// delete it with the work folder. The file system decides what names the
// same place (a temporary folder given by its short name, letter case); a
// path need not exist. Each folder the paths lie in is asked for once:
// spelling out one name makes the file system read its whole folder.
class WorkFolderBounds {
public:
    explicit WorkFolderBounds(FileOperations& fs);

    bool holds(const std::string& path);

private:
    std::string longFolder(const std::string& folder);

    FileOperations& fs_;
    std::string temp_;  // the temporary folder, long and folded; "" when unknown
    std::map<std::string, std::string> folders_;  // long and folded, by folder as given
};
