#pragma once
#include <map>
#include <string>
#include <vector>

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
    // Which file the job makes beside the destination (waiting_record.h).
    static constexpr const char* kWaitingRecordName = "waiting";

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
// delete it with the work folder. Neither need exist: between jobs the
// work folder does not. The nearest folder that exists is spelled out and
// the rest of the path appended. Where a folder exists, the file system
// tells whether it is the temporary or the work folder, whatever path
// reaches it (a short name, another letter case, another drive letter or a
// share, a junction on the way); the names below it are compared as the
// file system compares names. Each folder the paths lie in is spelled out
// once: spelling out one name makes the file system read its whole folder.
// Identities alone can miss (Wine gives one folder another volume serial
// through another drive letter, and spells out no path into its prefix
// through the Z: drive): a name made in the work folder for the life of
// the object tells as well, a folder that shows it, as given, being the
// work folder. The work folder is made for that where it does not exist, and
// removed again with the name.
class WorkFolderBounds {
public:
    explicit WorkFolderBounds(FileOperations& fs);
    ~WorkFolderBounds();
    WorkFolderBounds(const WorkFolderBounds&) = delete;
    WorkFolderBounds& operator=(const WorkFolderBounds&) = delete;

    bool holds(const std::string& path);

    // The name made in the work folder; the clean-up removes it with the
    // rest should the object not.
    static constexpr const char* kProbeName = "bounds";

private:
    // `TemporaryFolder` is the temporary folder itself: there the name of
    // what lies in it tells.
    enum class Place { Outside, Inside, TemporaryFolder };

    void makeProbe();
    Place placeOf(const std::string& folder);
    Place placeOfExisting(const std::string& existing, const std::vector<std::string>& rest);
    bool isWorkFolderName(const std::string& name);
    bool same(const std::string& folder, const std::string& other, const std::string& otherIdentity);
    bool showsProbe(const std::string& path);
    bool showsProbeAtOrAbove(const std::string& folder);
    const std::string& identity(const std::string& path);

    FileOperations& fs_;
    std::string temp_;          // the temporary folder, spelled out; "" when unknown
    std::string work_;          // the work folder under it
    std::string tempIdentity_;  // "" when it cannot be had
    std::string workIdentity_;  // "" while the work folder does not exist
    std::string probe_;         // the name made in the work folder; "" when none could be
    bool madeWorkFolder_ = false;
    std::map<std::string, Place> folders_;  // by folder as given
    std::map<std::string, std::string> identities_;
    std::map<std::string, bool> shown_;     // by the path the probe was looked for at
};
