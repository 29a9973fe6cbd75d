#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One entry of a folder listing.
struct FolderItem {
    std::string name;
    bool isFolder;
    // A junction or symbolic link: where it leads is no part of the folder.
    bool isLink;
};

// The file operations the packing job needs. Texts are ANSI code page bytes;
// every operation reports failure only through its result.
class FileOperations {
public:
    virtual ~FileOperations() = default;
    // The user's temporary folder, ending in one backslash, or "".
    virtual std::string tempFolderPath() = 0;
    virtual bool createDirectory(const std::string& path) = 0;
    virtual bool writeFileBytes(const std::string& path, const void* bytes, std::size_t size) = 0;
    // Replaces an existing target; keeps the source's attributes.
    virtual bool copyFile(const std::string& source, const std::string& target) = 0;
    // Fails when something exists at the target; may cross volumes.
    virtual bool moveFile(const std::string& source, const std::string& target) = 0;
    // Puts source in target's place in one step; target may exist and is
    // only replaced when the whole call succeeds.
    virtual bool replaceFile(const std::string& source, const std::string& target) = 0;
    virtual bool deleteFile(const std::string& path) = 0;
    virtual bool fileExists(const std::string& path) = 0;
    virtual bool deleteDirectoryTree(const std::string& path) = 0;
    virtual bool clearReadOnly(const std::string& path) = 0;
    virtual bool isFolder(const std::string& path) = 0;
    // The folder's entries but "." and ".."; false when it cannot be read.
    virtual bool listFolder(const std::string& path, std::vector<FolderItem>& items) = 0;
    // The file's bytes, at most `limit` of them; false when it cannot be read.
    virtual bool readFileBytes(const std::string& path, std::size_t limit, std::string& bytes) = 0;
};
