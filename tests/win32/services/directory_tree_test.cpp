#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"

#include <winioctl.h>
#include "win32/win32_file_operations.h"

namespace {

// Holds no state: one instance serves every test.
Win32FileOperations fs;

// Entries of `listing` before and after `name`.
struct Split {
    std::vector<std::string> before, after;
};
Split splitAt(const std::vector<std::string>& listing, const std::string& name) {
    const auto at = std::find(listing.begin(), listing.end(), name);
    return {{listing.begin(), at}, {at == listing.end() ? at : at + 1, listing.end()}};
}

void expectGone(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) EXPECT_FALSE(exists(folder + name)) << folder + name;
}

void expectKept(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) EXPECT_TRUE(exists(folder + name)) << folder + name;
}

// The input of Wine's mount manager request that maps a drive letter onto
// a Unix folder (what Wine's own configuration tool sends). Names made with
// DefineDosDevice do not reach Wine's file system, so this is the way to
// get a drive of our own under Wine.
struct WineUnixDrive {
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};
constexpr DWORD kDefineWineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// Maps `letter` onto `unixFolder`, or removes the mapping when it is empty.
bool defineWineDrive(char letter, const std::string& unixFolder) {
    const std::size_t textSize = unixFolder.empty() ? 0 : unixFolder.size() + 1;
    std::vector<char> request(sizeof(WineUnixDrive) + textSize, '\0');
    WineUnixDrive drive = {};
    drive.size = static_cast<ULONG>(request.size());
    drive.type = unixFolder.empty() ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
    drive.letter = static_cast<WCHAR>(letter);
    if (textSize) {
        drive.mountPointOffset = sizeof(WineUnixDrive);
        std::copy(unixFolder.begin(), unixFolder.end(), request.begin() + sizeof(WineUnixDrive));
    }
    std::copy_n(reinterpret_cast<const char*>(&drive), sizeof drive, request.begin());

    HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    if (manager == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    const BOOL done = DeviceIoControl(manager, kDefineWineUnixDrive, request.data(),
                                      static_cast<DWORD>(request.size()), nullptr, 0, &returned,
                                      nullptr);
    CloseHandle(manager);
    return done != 0;
}

std::string unixPathOf(const std::string& windowsPath) {
    using UnixFileName = char*(CDECL*)(const WCHAR*);
    auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName) return std::string();
    WCHAR wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH))
        return std::string();
    char* unix = unixFileName(wide);
    if (!unix) return std::string();
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// Waits a while for `done` to hold of the path's attributes.
bool waitForAttributes(const std::string& path, bool (*done)(DWORD)) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    for (;;) {
        if (done(GetFileAttributesA(path.c_str()))) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
}

// Runs a Unix program, which Wine can start. The handle Wine gives for it
// does not tell when the program is done, so callers wait for its effect.
void runUnixProgram(const char* program, std::string commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessA(program, &commandLine[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

// A symbolic link to a folder. Wine's CreateSymbolicLinkA does nothing, but
// Wine shows a Unix symbolic link to a folder as a folder reparse point, so
// under Wine the link is made with ln.
bool makeFolderLink(const std::string& link, const std::string& target) {
    const std::string unixLink = unixPathOf(link);
    const std::string unixTarget = unixPathOf(target);
    if (!unixLink.empty() && !unixTarget.empty())
        runUnixProgram("Z:\\bin\\ln", "ln -s \"" + unixTarget + "\" \"" + unixLink + "\"");
    else
        CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    if (!waitForAttributes(link, [](DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES; }))
        return false;
    const DWORD attributes = GetFileAttributesA(link.c_str());
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes the link itself, which Wine's RemoveDirectoryA does not do.
void removeFolderLink(const std::string& link) {
    const std::string unixLink = unixPathOf(link);
    if (unixLink.empty())
        RemoveDirectoryA(link.c_str());
    else
        runUnixProgram("Z:\\bin\\rm", "rm -f \"" + unixLink + "\"");
    waitForAttributes(link, [](DWORD attributes) { return attributes == INVALID_FILE_ATTRIBUTES; });
}

// A drive letter mapped onto a scratch folder, so that "\" can be tried on a
// drive root whose loss costs nothing.
class ScratchDrive {
public:
    explicit ScratchDrive(const std::string& folder) {
        const std::string unixFolder = unixPathOf(folder);
        if (unixFolder.empty()) return;
        const DWORD used = GetLogicalDrives();
        for (char letter = 'P'; letter <= 'Y'; ++letter) {
            if (used & (1u << (letter - 'A'))) continue;
            if (defineWineDrive(letter, unixFolder)) letter_ = letter;
            return;
        }
    }
    ~ScratchDrive() {
        if (letter_) defineWineDrive(letter_, std::string());
    }
    std::string root() const { return letter_ ? std::string(1, letter_) + ":" : std::string(); }

private:
    char letter_ = 0;
};

TEST(deleteDirectoryTree, DeletesAWholeTreeGivenWithOrWithoutTrailingBackslash) {
    for (const std::string suffix : {"", "\\"}) {
        ScratchFolder scratch;
        const std::string root = scratch / "root";
        makeFolder(root);
        makeFolder(root + "\\sub");
        makeFolder(root + "\\sub\\empty");
        writeTextFile(root + "\\a.txt", "a");
        writeTextFile(root + "\\sub\\b.txt", "b");
        SCOPED_TRACE("suffix '" + suffix + "'");
        EXPECT_TRUE(fs.deleteDirectoryTree(root + suffix));
        EXPECT_FALSE(exists(root));
    }
}

TEST(deleteDirectoryTree, StopsAtTheFirstEntryItCannotDelete) {
    ScratchFolder scratch;
    const std::string root = scratch / "root\\";
    const std::string deep = root + "sub\\deep\\";
    makeFolder(root);
    makeFolder(root + "sub");
    makeFolder(deep);
    for (const char* name : {"r1.txt", "r2.txt", "r3.txt", "r4.txt"}) writeTextFile(root + name, "r");
    for (const char* name : {"d1.txt", "d2.txt", "d3.txt", "d4.txt", "d5.txt"})
        writeTextFile(deep + name, "d");

    // The platform decides the listing order; the locked file is the one in
    // the middle of it, so entries are both before and after it.
    const std::vector<std::string> deepListing = listingOf(deep);
    ASSERT_EQ(deepListing.size(), 5u);
    const std::string locked = deepListing[2];
    setReadOnly(deep + locked);
    const Split inDeep = splitAt(deepListing, locked);
    const Split inRoot = splitAt(listingOf(root), "sub");

    EXPECT_FALSE(fs.deleteDirectoryTree(root));

    expectGone(deep, inDeep.before);
    expectKept(deep, inDeep.after);
    EXPECT_TRUE(exists(deep + locked));
    EXPECT_TRUE(exists(deep));
    EXPECT_TRUE(exists(root + "sub"));
    expectGone(root, inRoot.before);
    expectKept(root, inRoot.after);
    EXPECT_TRUE(exists(root));
}

TEST(deleteDirectoryTree, GivesZeroForAMissingFolder) {
    ScratchFolder scratch;
    EXPECT_FALSE(fs.deleteDirectoryTree(scratch / "missing"));
    EXPECT_FALSE(fs.deleteDirectoryTree(scratch / "missing\\"));
}

TEST(deleteDirectoryTree, RefusesEmptyPathAndDriveRoot) {
    ScratchFolder scratch;
    writeTextFile(scratch / "marker.txt", "x");
    makeFolder(scratch / "folder");
    ScratchDrive drive(scratch.path());
    ASSERT_FALSE(drive.root().empty()) << "no drive letter could be mapped";
    ASSERT_TRUE(exists(drive.root() + "\\marker.txt"));

    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA((drive.root() + "\\folder").c_str()));
    const bool emptyResult = fs.deleteDirectoryTree("");
    const bool rootResult = fs.deleteDirectoryTree("\\");
    SetCurrentDirectoryA(previous);

    EXPECT_FALSE(emptyResult);
    EXPECT_FALSE(rootResult);
    EXPECT_TRUE(exists(scratch / "marker.txt"));
    EXPECT_TRUE(exists(scratch / "folder"));
}

// Someone else's folder, reached through links in the tree: none of its
// files may go. (Wine removes a link's target instead of the link when the
// target is empty, and fails when it is not, so the target has files and
// the check is only that what lies behind the links stays.)
class LinkedFolder : public ::testing::Test {
protected:
    LinkedFolder() {
        makeFolder(target);
        makeFolder(target + "\\inner");
        writeTextFile(target + "\\keep.txt", "keep");
        writeTextFile(target + "\\inner\\deep.txt", "deep");
    }
    // The links go before the scratch folder, whose clean-up would follow them.
    ~LinkedFolder() override {
        for (const std::string& link : links) removeFolderLink(link);
    }
    bool plantLink(const std::string& link) {
        links.push_back(link);
        return makeFolderLink(link, target);
    }
    void expectTargetIntact() {
        EXPECT_EQ(readTextFile(target + "\\keep.txt"), "keep");
        EXPECT_EQ(readTextFile(target + "\\inner\\deep.txt"), "deep");
    }

    ScratchFolder scratch;
    const std::string target = scratch / "someone else";
    std::vector<std::string> links;
};

TEST_F(LinkedFolder, IsNeverEnteredFromALinkInTheTree) {
    const std::string root = scratch / "root\\";
    makeFolder(root);
    makeFolder(root + "sub");
    writeTextFile(root + "own.txt", "own");
    ASSERT_TRUE(plantLink(root + "link")) << "no folder link could be made";
    ASSERT_TRUE(plantLink(root + "sub\\deeper link"));

    const bool result = fs.deleteDirectoryTree(root);

    expectTargetIntact();
    // Where the platform removes a link itself (Windows), the whole tree goes.
    if (result) {
        EXPECT_FALSE(exists(root));
    }
}

TEST_F(LinkedFolder, IsNeverEnteredWhenTheTreeItselfIsALink) {
    const std::string link = scratch / "work link";
    ASSERT_TRUE(plantLink(link)) << "no folder link could be made";
    for (const std::string suffix : {"", "\\"}) {
        SCOPED_TRACE("suffix '" + suffix + "'");
        fs.deleteDirectoryTree(link + suffix);
        expectTargetIntact();
    }
}

}  // namespace
