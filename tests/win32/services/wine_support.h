#pragma once
#include <string>

// Wine's own ways to a folder, for tests that need a second path to one:
// a drive letter of our own, a symbolic link. Paths are UTF-8.

// The Unix path Wine keeps `windowsPath` at; "" outside Wine.
std::string unixPathOf(const std::string& windowsPath);

// A symbolic link to a folder; true once it shows as a folder reparse point.
bool makeFolderLink(const std::string& link, const std::string& target);
// Removes the link itself, which Wine's RemoveDirectory does not do.
void removeFolderLink(const std::string& link);

// A drive letter mapped onto a folder for as long as the object lives.
class ScratchDrive {
public:
    explicit ScratchDrive(const std::string& folder);
    ~ScratchDrive();
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;
    // "P:" and so on; "" when no letter could be mapped.
    std::string root() const { return letter_ ? std::string(1, letter_) + ":" : std::string(); }

private:
    char letter_ = 0;
};
