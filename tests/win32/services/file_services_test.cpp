#include <gtest/gtest.h>

#include "test_support.h"
#include "win32/wide_path.h"
#include "win32/win32_file_operations.h"

namespace {

// Holds no state: one instance serves every test.
Win32FileOperations fs;

// Restores TMP and TEMP when a test that changes them ends.
class TemporaryFolderVariables {
public:
    TemporaryFolderVariables() : tmp_(valueOf("TMP")), temp_(valueOf("TEMP")) {}
    ~TemporaryFolderVariables() {
        restore("TMP", tmp_);
        restore("TEMP", temp_);
    }
    void set(const std::string& value) {
        SetEnvironmentVariableA("TMP", value.c_str());
        SetEnvironmentVariableA("TEMP", value.c_str());
    }

private:
    struct Saved {
        bool present;
        std::string value;
    };
    static Saved valueOf(const char* name) {
        char buffer[32768];
        const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
        if (length == 0 || length >= sizeof buffer) return {false, {}};
        return {true, std::string(buffer, length)};
    }
    static void restore(const char* name, const Saved& saved) {
        SetEnvironmentVariableA(name, saved.present ? saved.value.c_str() : nullptr);
    }
    Saved tmp_, temp_;
};

// Short paths reach the system as they are; a long one is made full and
// prefixed, so that it reaches past MAX_PATH.
TEST(WidePath, PrefixesOnlyPathsTooLongForMaxPath) {
    const std::string deep = "C:\\" + std::string(300, 'd') + "\\x.txt";
    struct Row {
        std::string path;
        std::wstring wide;
    };
    const Row rows[] = {
        {"C:\\Temp\\a.txt", L"C:\\Temp\\a.txt"},
        // "보고서" stays itself: UTF-8 in, UTF-16 out.
        {"C:\\\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C", L"C:\\\xBCF4\xACE0\xC11C"},
        {deep, L"\\\\?\\" + std::wstring(deep.begin(), deep.end())},
        // Read before it is prefixed: the prefix turns the system's reading off.
        {"C:\\x\\..\\" + std::string(300, 'd'), L"\\\\?\\C:\\" + std::wstring(300, L'd')},
        {"\\\\server\\share\\" + std::string(300, 's'), L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L's')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.substr(0, 40));
        EXPECT_EQ(widePath(row.path), row.wide);
    }
    EXPECT_EQ(plainPath(L"\\\\?\\UNC\\server\\share\\a"), "\\\\server\\share\\a");
    EXPECT_EQ(plainPath(L"\\\\?\\C:\\a"), "C:\\a");
}

TEST(tempFolderPath, EndsInExactlyOneBackslashWhateverTmpEndsIn) {
    ScratchFolder scratch;
    const std::string folder = scratch / "tmp";
    makeFolder(folder);
    TemporaryFolderVariables variables;
    for (const std::string& tmp : {folder, folder + "\\"}) {
        SCOPED_TRACE(tmp);
        variables.set(tmp);
        EXPECT_EQ(fs.tempFolderPath(), folder + "\\");
    }
}

TEST(tempFolderPath, IsEmptyWhenThePathDoesNotFitMaxPath) {
    TemporaryFolderVariables variables;
    variables.set("C:\\" + std::string(300, 'x'));
    EXPECT_EQ(fs.tempFolderPath(), "");
}

TEST(createDirectory, MakesOneFolderWithOrWithoutTrailingBackslash) {
    ScratchFolder scratch;
    EXPECT_TRUE(fs.createDirectory(scratch / "plain"));
    EXPECT_TRUE(fs.createDirectory(scratch / "slashed\\"));
    EXPECT_TRUE(exists(scratch / "plain"));
    EXPECT_TRUE(exists(scratch / "slashed"));
}

TEST(createDirectory, FailsOnAnExistingFolderAndKeepsItsContents) {
    ScratchFolder scratch;
    makeFolder(scratch / "kept");
    writeTextFile(scratch / "kept\\inside.txt", "still here");
    EXPECT_FALSE(fs.createDirectory(scratch / "kept"));
    EXPECT_EQ(readTextFile(scratch / "kept\\inside.txt"), "still here");
}

TEST(createDirectory, CreatesNoMissingParent) {
    ScratchFolder scratch;
    EXPECT_FALSE(fs.createDirectory(scratch / "parent\\child"));
    EXPECT_FALSE(exists(scratch / "parent"));
}

TEST(writeFileBytes, LeavesExactlyTheNewBytesInALongerFile) {
    ScratchFolder scratch;
    const std::string file = scratch / "data.bin";
    writeTextFile(file, "a much longer old content that must go");
    const std::string bytes("new\0-tail", 9);  // an embedded zero is data too
    EXPECT_TRUE(fs.writeFileBytes(file, bytes.data(), bytes.size()));
    EXPECT_EQ(readTextFile(file), std::string("new\0-tail", 9));
}

TEST(writeFileBytes, FailsWhileAnotherHandleHoldsTheFileUnshared) {
    ScratchFolder scratch;
    const std::string file = scratch / "held.txt";
    writeTextFile(file, "held");
    HANDLE held = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string bytes = "x";
    EXPECT_FALSE(fs.writeFileBytes(file, bytes.data(), bytes.size()));
    CloseHandle(held);
    EXPECT_EQ(readTextFile(file), "held");
}

TEST(moveFile, FailsOntoAnExistingFileAndChangesNeither) {
    ScratchFolder scratch;
    writeTextFile(scratch / "source.txt", "source");
    writeTextFile(scratch / "target.txt", "target");
    EXPECT_FALSE(fs.moveFile(scratch / "source.txt", scratch / "target.txt"));
    EXPECT_EQ(readTextFile(scratch / "source.txt"), "source");
    EXPECT_EQ(readTextFile(scratch / "target.txt"), "target");
}

TEST(moveFile, RenamesIntoAnotherFolder) {
    ScratchFolder scratch;
    makeFolder(scratch / "to");
    writeTextFile(scratch / "source.txt", "moved");
    EXPECT_TRUE(fs.moveFile(scratch / "source.txt", scratch / "to\\target.txt"));
    EXPECT_FALSE(exists(scratch / "source.txt"));
    EXPECT_EQ(readTextFile(scratch / "to\\target.txt"), "moved");
}

TEST(moveFile, LeavesTheSourceWhereTheTargetIsOnAnotherVolume) {
    ScratchFolder scratch;
    writeTextFile(scratch / "source.txt", "stays");
    // Under Wine, Z:\dev\shm is a file system of its own: a move there
    // could only be a copy, as onto another drive on Windows.
    const std::string other = "Z:\\dev\\shm\\plovex-move-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
    EXPECT_FALSE(fs.moveFile(scratch / "source.txt", other + "\\target.txt"));
    EXPECT_EQ(readTextFile(scratch / "source.txt"), "stays");
    EXPECT_FALSE(exists(other + "\\target.txt"));
    DeleteFileA((other + "\\target.txt").c_str());
    RemoveDirectoryA(other.c_str());
}

TEST(deleteFile, DeletesOnlyAPlainFile) {
    ScratchFolder scratch;
    writeTextFile(scratch / "plain.txt", "x");
    writeTextFile(scratch / "readonly.txt", "x");
    setReadOnly(scratch / "readonly.txt");
    makeFolder(scratch / "folder");
    EXPECT_TRUE(fs.deleteFile(scratch / "plain.txt"));
    EXPECT_FALSE(exists(scratch / "plain.txt"));
    EXPECT_FALSE(fs.deleteFile(scratch / "readonly.txt"));
    EXPECT_TRUE(exists(scratch / "readonly.txt"));
    EXPECT_FALSE(fs.deleteFile(scratch / "folder"));
    EXPECT_TRUE(exists(scratch / "folder"));
    EXPECT_FALSE(fs.deleteFile(scratch / "missing.txt"));
}

TEST(fileExists, IsOneForFilesAndFoldersAndZeroOtherwise) {
    ScratchFolder scratch;
    writeTextFile(scratch / "file.txt", "x");
    makeFolder(scratch / "folder");
    EXPECT_TRUE(fs.fileExists(scratch / "file.txt"));
    EXPECT_TRUE(fs.fileExists(scratch / "folder"));
    EXPECT_TRUE(fs.fileExists(scratch / "folder\\"));
    EXPECT_FALSE(fs.fileExists(scratch / "missing"));
}

}  // namespace
