#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>

// File operations on Win32. Texts are ANSI code page bytes; each result is
// a success flag, 1 or 0, and nothing shows a message.

// One block of bytes to write.
struct ByteBlock {
    const void* bytes;
    std::size_t size;
};

// The user's temporary folder ending in one backslash, or "" when the
// platform gives none that fits MAX_PATH. Asked of the platform every call.
std::string tempFolderPath();

// One folder; fails when it exists or its parent is missing.
int createDirectory(const std::string& path);

// Creates or truncates the file and writes the blocks in order; 1 only when
// every block was written in full.
int writeFileBytes(const std::string& path, std::initializer_list<ByteBlock> blocks);

// Replaces an existing target; the copy keeps the source's attributes.
int copyFile(const std::string& source, const std::string& target);

// Fails when something exists at the target; crosses volumes by copying.
int moveFile(const std::string& source, const std::string& target);

int deleteFile(const std::string& path);

// 1 for an existing file or folder, otherwise 0.
int fileExists(const std::string& path);
