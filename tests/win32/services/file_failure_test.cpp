// What the file operations say they met when they fail, as Windows (here
// Wine) answers: the job's reasons are read from it.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "test_support.h"
#include "win32/file_failure.h"
#include "win32/win32_file_operations.h"

namespace {

struct FailureCase {
    const char* what;
    // Makes the failure happen in `scratch`; false when the call did not fail.
    std::function<bool(Win32FileOperations&, const ScratchFolder&)> fail;
    FileFailure met;
};

bool copies(Win32FileOperations& files, const std::string& from, const std::string& to) {
    return files.copyInPieces(from, to, CopyLifetime::Lasting, [](unsigned long long) { return true; });
}

const FailureCase kCases[] = {
    {"facts of a missing file",
     [](Win32FileOperations& files, const ScratchFolder& s) {
         FileFacts facts;
         return !files.fileFacts(s / "missing.txt", facts);
     },
     FileFailure::NotFound},
    // Windows drops the dot that ends a name before it looks the name up.
    {"a name ending in a dot, read by that name",
     [](Win32FileOperations& files, const ScratchFolder& s) {
         FileFacts facts;
         return !files.fileFactsForReading(s / "dot.", facts);
     },
     FileFailure::NotFound},
    {"a folder that cannot be listed",
     [](Win32FileOperations& files, const ScratchFolder& s) {
         std::vector<FolderItem> items;
         return !files.listFolder(s / "no folder", items, [] { return true; });
     },
     FileFailure::NotFound},
    {"a copy of a file another program holds without sharing",
     [](Win32FileOperations& files, const ScratchFolder& s) {
         writeTextFile(s / "held.txt", "held");
         HANDLE held = CreateFileA((s / "held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         const bool failed = !copies(files, s / "held.txt", s / "copy.txt");
         CloseHandle(held);
         return failed;
     },
     FileFailure::InUse},
    {"a copy onto a name that is taken",
     [](Win32FileOperations& files, const ScratchFolder& s) {
         writeTextFile(s / "a.txt", "a");
         writeTextFile(s / "b.txt", "b");
         return !copies(files, s / "a.txt", s / "b.txt");
     },
     FileFailure::Exists},
    {"a copy told to stop",
     [](Win32FileOperations& files, const ScratchFolder& s) {
         writeTextFile(s / "a.txt", "a");
         return !files.copyInPieces(s / "a.txt", s / "b.txt", CopyLifetime::Lasting,
                                    [](unsigned long long) { return false; });
     },
     FileFailure::Other},
    {"a replace of a read-only file",
     [](Win32FileOperations& files, const ScratchFolder& s) {
         writeTextFile(s / "new.tar", "new");
         writeTextFile(s / "old.tar", "old");
         setReadOnly(s / "old.tar");
         return !files.replaceFile(s / "new.tar", s / "old.tar");
     },
     FileFailure::ReadOnly},
    {"a replace of a folder",
     [](Win32FileOperations& files, const ScratchFolder& s) {
         writeTextFile(s / "new.tar", "new");
         makeFolder(s / "old.tar");
         return !files.replaceFile(s / "new.tar", s / "old.tar");
     },
     FileFailure::IsFolder},
    // Access denied, as for a file the user may not write: the words for it
    // name both.
    {"a replace of a file another program holds without sharing",
     [](Win32FileOperations& files, const ScratchFolder& s) {
         writeTextFile(s / "new.tar", "new");
         writeTextFile(s / "old.tar", "old");
         HANDLE held = CreateFileA((s / "old.tar").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         const bool failed = !files.replaceFile(s / "new.tar", s / "old.tar");
         CloseHandle(held);
         return failed;
     },
     FileFailure::AccessDenied},
};

TEST(Win32FileFailure, EachFailedCallTellsWhatItMet) {
    for (const FailureCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        Win32FileOperations files;
        ASSERT_TRUE(c.fail(files, scratch));
        EXPECT_EQ(files.lastFailure(), c.met);
    }
}

// The errors a share's failures leave: the file may be there all along,
// the share or the host not answering. A file deleted while another
// program holds it answers access denied.
TEST(Win32FileFailure, ErrorsOfAShareOutOfReachAreTheirOwn) {
    const struct {
        DWORD error;
        FileFailure met;
    } cases[] = {
        {ERROR_BAD_NETPATH, FileFailure::NetworkUnreachable},         // 53
        {ERROR_BAD_NET_NAME, FileFailure::NetworkUnreachable},        // 67
        {ERROR_NETNAME_DELETED, FileFailure::NetworkUnreachable},     // 64
        {ERROR_UNEXP_NET_ERR, FileFailure::NetworkUnreachable},       // 59
        {ERROR_SEM_TIMEOUT, FileFailure::NetworkUnreachable},         // 121
        {ERROR_NETWORK_UNREACHABLE, FileFailure::NetworkUnreachable}, // 1231
        {ERROR_HOST_UNREACHABLE, FileFailure::NetworkUnreachable},    // 1232
        {ERROR_FILE_NOT_FOUND, FileFailure::NotFound},
        {ERROR_PATH_NOT_FOUND, FileFailure::NotFound},
        {ERROR_ACCESS_DENIED, FileFailure::AccessDenied},
        {ERROR_GEN_FAILURE, FileFailure::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(fileFailureOf(c.error), c.met) << c.error;
}

// A program that lets nobody read the file is told from one writing it:
// both hold it against the job's reader, only the first against every reader.
TEST(Win32FileFailure, FactsForReadingTellAFileNobodyMayReadFromOneBeingWritten) {
    const struct {
        const char* what;
        DWORD access, sharing;
        bool readRefused;
    } holders[] = {
        {"reader sharing nothing", GENERIC_READ, 0, true},
        {"writer sharing nothing", GENERIC_WRITE, 0, true},
        {"writer letting others read", GENERIC_WRITE, FILE_SHARE_READ, false},
        {"writer sharing everything", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.what);
        ScratchFolder scratch;
        writeTextFile(scratch / "held.txt", "held");
        HANDLE held = CreateFileA((scratch / "held.txt").c_str(), holder.access, holder.sharing, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        Win32FileOperations files;
        FileFacts facts;
        EXPECT_TRUE(files.fileFactsForReading(scratch / "held.txt", facts));
        EXPECT_TRUE(facts.heldForWriting);
        EXPECT_EQ(facts.readRefused, holder.readRefused);
        CloseHandle(held);
    }
}

// A small volume of its own that the test run mounts and names in
// PLOVEX_SMALL_DISK (a tmpfs of 1,000 KB), "" where none is.
std::string smallDisk() {
    char folder[MAX_PATH] = {};
    return GetEnvironmentVariableA("PLOVEX_SMALL_DISK", folder, MAX_PATH) ? folder : "";
}

// Wine's write onto a volume that fills up takes part of the piece and says
// nothing; the next one fails with the disk full. A copy told the part only
// would leave no reason behind, and read as a file that could not be read.
TEST(Win32FileFailureOnASmallDisk, CopyThatFillsTheDiskSaysTheDiskIsFull) {
    const std::string disk = smallDisk();
    if (disk.empty()) GTEST_SKIP() << "no small disk mounted";
    ScratchFolder scratch;
    writeTextFile(scratch / "big.bin", std::string(3u << 20, 'b'));
    Win32FileOperations files;
    for (const CopyLifetime lifetime : {CopyLifetime::Temporary, CopyLifetime::Lasting}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(files.copyInPieces(scratch / "big.bin", disk + "big.bin", lifetime,
                                        [](unsigned long long) { return true; }));
        EXPECT_EQ(files.lastFailure(), FileFailure::DiskFull);
        EXPECT_FALSE(exists(disk + "big.bin"));
    }
}

// The room is the volume's the folder lies on, not its drive's: this one is
// mounted inside the Z: drive (as a volume can be in a folder on Windows;
// Wine, like Windows, takes the mount point for the volume's root). Writing
// takes from it.
TEST(Win32FileFailureOnASmallDisk, FreeBytesAreTheFoldersOwnVolumes) {
    const std::string disk = smallDisk();
    if (disk.empty()) GTEST_SKIP() << "no small disk mounted";
    Win32FileOperations files;
    EXPECT_EQ(files.volumeOf(disk + "part.bin"), disk);
    unsigned long long before = 0, after = 0;
    ASSERT_TRUE(files.freeBytesOn(disk, before));
    EXPECT_LE(before, 1u << 20);
    EXPECT_GT(before, 900u << 10);
    writeTextFile(disk + "part.bin", std::string(300u << 10, 'p'));
    ASSERT_TRUE(files.freeBytesOn(disk.substr(0, disk.size() - 1), after));
    EXPECT_LE(after, before - (300u << 10));
    EXPECT_GT(after, before - (320u << 10));
    DeleteFileA((disk + "part.bin").c_str());
    unsigned long long zDrive = 0;
    ASSERT_TRUE(files.freeBytesOn("Z:\\", zDrive));
    EXPECT_NE(zDrive, before);
}

// A folder that is not there has no volume to tell of.
TEST(Win32FileFailure, FreeBytesOfNoFolderAreNotTold) {
    ScratchFolder scratch;
    Win32FileOperations files;
    unsigned long long bytes = 0;
    EXPECT_TRUE(files.freeBytesOn(scratch.path(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(files.freeBytesOn(scratch / "no folder\\", bytes));
}

}  // namespace
