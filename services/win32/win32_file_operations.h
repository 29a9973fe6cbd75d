#pragma once
#include <vector>

#include "../file_operations.h"

// The file operations on Win32, through the wide functions, on paths of any
// length the system allows; nothing shows a message. The two larger ones
// have files of their own: deleteDirectoryTree in directory_tree.cpp,
// copyInPieces in piece_copy.cpp.
class Win32FileOperations : public FileOperations {
public:
    Win32FileOperations() = default;
    Win32FileOperations(const Win32FileOperations&) = delete;
    Win32FileOperations& operator=(const Win32FileOperations&) = delete;
    ~Win32FileOperations() override;

    std::string tempFolderPath() override;
    bool createDirectory(const std::string& path) override;
    bool writeFileBytes(const std::string& path, const void* bytes, std::size_t size) override;
    bool createNewFile(const std::string& path) override;
    bool moveFile(const std::string& source, const std::string& target) override;
    bool replaceFile(const std::string& source, const std::string& target) override;
    bool deleteFile(const std::string& path) override;
    bool flushFile(const std::string& path, const std::function<void()>& meanwhile) override;
    bool fileExists(const std::string& path) override;
    bool deleteDirectoryTree(const std::string& path) override;
    bool fileFacts(const std::string& path, FileFacts& facts) override;
    bool fileFactsForReading(const std::string& path, FileFacts& facts) override;
    bool fileFactsForReadingThenDelete(const std::string& path, FileFacts& facts) override;
    std::string volumeOf(const std::string& path) override;
    unsigned long long largestFileOn(const std::string& path) override;
    bool freeBytesOn(const std::string& path, unsigned long long& bytes) override;
    LinkResult createHardLink(const std::string& source, const std::string& target, FileFacts& facts) override;
    bool copyInPieces(const std::string& source, const std::string& target, CopyLifetime lifetime,
                      const CopyProgress& progress) override;
    void abandonCopy() override;
    bool listFolder(const std::string& path, std::vector<FolderItem>& items,
                    const ListingProgress& meanwhile) override;
    bool readFileBytes(const std::string& path, std::size_t limit, std::string& bytes) override;
    std::string longPathOf(const std::string& path) override;
    std::string redirectedSystemFolder() override;
    std::string identityOf(const std::string& path) override;
    bool sameName(const std::string& a, const std::string& b) override;
    bool isLinkAt(const std::string& path) override;
    bool holdUnchanged(const std::string& path, const void* bytes, std::size_t size) override;
    void releaseHeldFiles() override;
    FileFailure lastFailure() override;

private:
    std::vector<void*> held_;  // the handles holdUnchanged keeps
};
