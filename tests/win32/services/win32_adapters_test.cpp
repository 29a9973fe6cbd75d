#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>

#include "../../../packing/job_script.h"
#include "test_support.h"
#include "win32/batch_start.h"
#include "win32/file_permissions.h"
#include "win32/handle_link.h"
#include "win32/piece_copy.h"
#include "win32/reparse_link.h"
#include "win32/wide_path.h"
#include "win32/win32_file_operations.h"
#include "win32/win32_process_operations.h"

namespace {

// ---- Win32FileOperations ---------------------------------------------------

TEST(Win32FileOperations, ReplaceFilePutsTheSourceInTheTargetsPlace) {
    ScratchFolder scratch;
    writeTextFile(scratch / "archive.tar", "new archive");
    writeTextFile(scratch / "destination.tar", "an older and longer archive");
    Win32FileOperations files;
    EXPECT_TRUE(files.replaceFile(scratch / "archive.tar", scratch / "destination.tar"));
    EXPECT_EQ(readTextFile(scratch / "destination.tar"), "new archive");
    EXPECT_FALSE(exists(scratch / "archive.tar"));
}

TEST(Win32FileOperations, ReplaceFileFailsOntoAReadOnlyFileOrAFolderAndChangesNothing) {
    ScratchFolder scratch;
    writeTextFile(scratch / "archive.tar", "new archive");
    writeTextFile(scratch / "readonly.tar", "protected");
    setReadOnly(scratch / "readonly.tar");
    makeFolder(scratch / "folder.tar");
    writeTextFile(scratch / "folder.tar\\inside.txt", "inside");
    Win32FileOperations files;

    EXPECT_FALSE(files.replaceFile(scratch / "archive.tar", scratch / "readonly.tar"));
    EXPECT_EQ(readTextFile(scratch / "readonly.tar"), "protected");
    EXPECT_TRUE(isReadOnly(scratch / "readonly.tar"));
    EXPECT_EQ(readTextFile(scratch / "archive.tar"), "new archive");

    EXPECT_FALSE(files.replaceFile(scratch / "archive.tar", scratch / "folder.tar"));
    EXPECT_EQ(readTextFile(scratch / "folder.tar\\inside.txt"), "inside");
    EXPECT_EQ(readTextFile(scratch / "archive.tar"), "new archive");
}

// A file's permission list in SDDL, "?" where it cannot be read.
std::wstring permissionsOf(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(wideOf(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return L"?";
    LPWSTR text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                         &text, nullptr);
    std::wstring sddl = text ? text : L"?";
    LocalFree(text);
    LocalFree(descriptor);
    return sddl;
}

void setPermissions(const std::string& path, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
    std::wstring wide = wideOf(path);
    EXPECT_EQ(SetNamedSecurityInfoW(&wide[0], SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    list, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(descriptor);
}

// Wine keeps no permission list of its own: it gives each file one made of
// its Unix mode. So "everyone may write" and "everyone may read" are the two
// lists that show here; on Windows the renamed file would come from the
// temporary folder, readable by its owner only.
TEST(Win32FileOperations, ReplacedFileKeepsItsPermissionsANewOneTakesItsFolders) {
    ScratchFolder scratch;
    const wchar_t* everyoneWrites = L"D:P(A;;FA;;;WD)";
    writeTextFile(scratch / "fresh.tar", "what the folder gives");
    const std::wstring folders = permissionsOf(scratch / "fresh.tar");
    writeTextFile(scratch / "shared.tar", "old archive");
    setPermissions(scratch / "shared.tar", everyoneWrites);
    const std::wstring shared = permissionsOf(scratch / "shared.tar");
    ASSERT_NE(shared, folders);
    Win32FileOperations files;

    writeTextFile(scratch / "~1", "new archive");
    ASSERT_TRUE(files.replaceFile(scratch / "~1", scratch / "shared.tar"));
    EXPECT_EQ(readTextFile(scratch / "shared.tar"), "new archive");
    EXPECT_EQ(permissionsOf(scratch / "shared.tar"), shared);

    writeTextFile(scratch / "~2", "new archive");
    setPermissions(scratch / "~2", everyoneWrites);
    ASSERT_TRUE(files.replaceFile(scratch / "~2", scratch / "new.tar"));
    EXPECT_EQ(readTextFile(scratch / "new.tar"), "new archive");
    EXPECT_EQ(permissionsOf(scratch / "new.tar"), folders);
}

// An empty list open to inheritance gives a file what its folder gives new
// files; where that is nothing (the folder's entries are for folders only,
// or it has no list at all) the file would be left to nobody, so it keeps
// its own. No folder under Wine has such a list (Wine makes each one of the
// Unix mode): the folder's list is stood in, the file's is Wine's own.
TEST(FilePermissions, NewFileKeepsItsOwnWhereItsFolderGivesNewFilesNothing) {
    struct Row {
        const char* what;
        const wchar_t* folderList;  // null: no list at all
        bool taken;
    };
    const Row rows[] = {
        {"no list at all", nullptr, false},
        {"an empty list", L"D:", false},
        {"entries for folders only", L"D:(A;CI;FA;;;WD)", false},
        {"entries for the folder itself only", L"D:(A;;FA;;;WD)", false},
        {"an entry for files", L"D:(A;OI;FA;;;WD)", true},
        {"an entry for what lies below only", L"D:(A;OICIIO;FA;;;BU)", true},
        {"folders' and files' entries apart", L"D:(A;CI;FA;;;WD)(A;OI;0x1200a9;;;WD)", true},
    };
    ScratchFolder scratch;
    writeTextFile(scratch / "fresh.tar", "what the folder gives");
    const std::wstring folders = permissionsOf(scratch / "fresh.tar");
    const wchar_t* everyoneWrites = L"D:P(A;;FA;;;WD)";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeTextFile(scratch / "~1", "new archive");
        setPermissions(scratch / "~1", everyoneWrites);
        const std::wstring own = permissionsOf(scratch / "~1");
        ASSERT_NE(own, folders);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        PACL list = nullptr;
        if (row.folderList) {
            ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(row.folderList, SDDL_REVISION_1,
                                                                             &descriptor, nullptr));
            BOOL present = FALSE, defaulted = FALSE;
            GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
            ASSERT_TRUE(present && list);
        }
        takeFolderPermissionsGiven(wideOf(scratch / "~1"), list);
        LocalFree(descriptor);
        EXPECT_EQ(permissionsOf(scratch / "~1"), row.taken ? folders : own);
        EXPECT_EQ(readTextFile(scratch / "~1"), "new archive");
    }
}

TEST(Win32FileOperations, ListsAFolderWithItsSubfoldersAndTellsFoldersFromFiles) {
    ScratchFolder scratch;
    makeFolder(scratch / "tree");
    makeFolder(scratch / "tree\\empty");
    // "中文.txt" in code page 936; the listing gives it in UTF-8.
    writeTextFile(scratch / "tree\\\xd6\xd0\xce\xc4.txt", "gbk");
    writeTextFile(scratch / "tree\\plain.txt", "plain");
    Win32FileOperations files;
    std::vector<FolderItem> items;
    // A trailing backslash, as a dropped "folder\\" has, lists the same.
    for (const std::string& folder : {scratch / "tree", scratch / "tree\\"}) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(files.listFolder(folder, items, [] { return true; }));
        std::vector<std::string> seen;
        for (const FolderItem& item : items)
            seen.push_back(item.name + (item.isFolder ? "\\" : "") + (item.isLink ? " link" : ""));
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{"empty\\", "plain.txt", "\xE4\xB8\xAD\xE6\x96\x87.txt"}));
    }
    FileFacts facts;
    EXPECT_TRUE(files.fileFacts(scratch / "tree", facts));
    EXPECT_TRUE(facts.isFolder);
    EXPECT_TRUE(files.fileFacts(scratch / "tree\\plain.txt", facts));
    EXPECT_FALSE(facts.isFolder);
    EXPECT_FALSE(files.fileFacts(scratch / "missing", facts));
    EXPECT_FALSE(files.listFolder(scratch / "missing", items, [] { return true; }));
    EXPECT_TRUE(items.empty());
}

// A caller's window answers during the listing of a large folder.
TEST(Win32FileOperations, ListingALargeFolderCallsBackAsItGoes) {
    ScratchFolder scratch;
    makeFolder(scratch / "many");
    for (int i = 0; i < 1000; ++i) writeTextFile(scratch / ("many\\f" + std::to_string(i)), "x");
    Win32FileOperations files;
    std::vector<FolderItem> items;
    std::vector<std::size_t> listedAtCall;
    ASSERT_TRUE(files.listFolder(scratch / "many", items, [&] {
        listedAtCall.push_back(items.size());
        return true;
    }));
    EXPECT_EQ(items.size(), 1000u);
    ASSERT_GE(listedAtCall.size(), 10u);
    for (std::size_t i = 1; i < listedAtCall.size(); ++i) EXPECT_LE(listedAtCall[i] - listedAtCall[i - 1], 100u);
}

// A stop asked while a large folder is listed is not kept waiting.
TEST(Win32FileOperations, ListingEndsAtTheFirstCallThatSaysStop) {
    ScratchFolder scratch;
    makeFolder(scratch / "many");
    for (int i = 0; i < 1000; ++i) writeTextFile(scratch / ("many\\f" + std::to_string(i)), "x");
    Win32FileOperations files;
    std::vector<FolderItem> items;
    int calls = 0;
    std::size_t listedAtStop = 0;
    EXPECT_FALSE(files.listFolder(scratch / "many", items, [&] {
        ++calls;
        listedAtStop = items.size();
        return calls < 3;
    }));
    EXPECT_EQ(calls, 3);
    EXPECT_GT(listedAtStop, 0u);
    EXPECT_LT(listedAtStop, 1000u);
    // Nothing stopped: the same folder lists whole.
    EXPECT_TRUE(files.listFolder(scratch / "many", items, [] { return true; }));
    EXPECT_EQ(items.size(), 1000u);
}

TEST(Win32FileOperations, TellsSizeAndReadOnlyOfAFileAndOfTheFilesItLists) {
    ScratchFolder scratch;
    makeFolder(scratch / "tree");
    writeTextFile(scratch / "tree\\ro.txt", "read only");
    setReadOnly(scratch / "tree\\ro.txt");
    writeTextFile(scratch / "tree\\rw.txt", std::string(70000, 'w'));
    Win32FileOperations files;
    FileFacts facts;
    ASSERT_TRUE(files.fileFacts(scratch / "tree\\ro.txt", facts));
    EXPECT_TRUE(facts.readOnly);
    EXPECT_EQ(facts.size, 9u);
    ASSERT_TRUE(files.fileFacts(scratch / "tree\\rw.txt", facts));
    EXPECT_FALSE(facts.readOnly);
    EXPECT_EQ(facts.size, 70000u);
    std::vector<FolderItem> items;
    ASSERT_TRUE(files.listFolder(scratch / "tree", items, [] { return true; }));
    ASSERT_EQ(items.size(), 2u);
    for (const FolderItem& item : items) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.readOnly, item.name == "ro.txt");
        EXPECT_EQ(item.size, item.name == "ro.txt" ? 9u : 70000u);
    }
}

// Wine's symbolic links are no reparse points, so the tags are given here as
// FindFirstFile reports them on NTFS.
TEST(Win32FileOperations, OnlyJunctionsAndSymbolicLinksAmongReparsePointsAreLinks) {
    struct Row {
        const char* what;
        DWORD attributes;
        DWORD tag;
        bool link;
    };
    const DWORD folder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const DWORD file = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
    const Row rows[] = {
        {"junction", folder, IO_REPARSE_TAG_MOUNT_POINT, true},
        {"symbolic link to a folder", folder, IO_REPARSE_TAG_SYMLINK, true},
        {"symbolic link to a file", file, IO_REPARSE_TAG_SYMLINK, true},
        {"OneDrive placeholder file", file | FILE_ATTRIBUTE_OFFLINE, 0x9000001Au, false},
        {"OneDrive folder", folder, 0x9000701Au, false},
        {"deduplicated file", file, 0x80000013u, false},
        {"compressed system file", file, 0x80000017u, false},
        // dwReserved0 means nothing without the attribute.
        {"plain file", FILE_ATTRIBUTE_ARCHIVE, IO_REPARSE_TAG_SYMLINK, false},
    };
    for (const Row& row : rows) EXPECT_EQ(isLinkReparsePoint(row.attributes, row.tag), row.link) << row.what;
}

TEST(Win32FileOperations, VolumeOfAPathIsItsDrivesRoot) {
    ScratchFolder scratch;
    Win32FileOperations files;
    const std::string volume = files.volumeOf(scratch.path());
    ASSERT_GE(volume.size(), 3u);
    EXPECT_EQ(volume.substr(1), ":\\");
    EXPECT_EQ(files.volumeOf(scratch / "not there yet.txt"), volume);
    EXPECT_EQ(files.volumeOf("C:\\windows\\"), "C:\\");
}

// Wine calls every disk NTFS, whatever the Unix file system (and no FAT
// volume can be mounted here): the FAT limit itself is shown through the
// fake platform.
TEST(Win32FileOperations, LargestFileOfAnNtfsVolumeIsNoLimit) {
    ScratchFolder scratch;
    Win32FileOperations files;
    wchar_t system[MAX_PATH + 1] = L"";
    ASSERT_TRUE(GetVolumeInformationW(L"C:\\", nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1));
    ASSERT_STREQ(system, L"NTFS");
    EXPECT_EQ(files.largestFileOn(scratch / "not there yet.tar"), 0u);
    EXPECT_EQ(files.largestFileOn("C:\\"), 0u);
}

TEST(Win32FileOperations, LongPathOfSpellsEveryPartAsTheFileSystemHasIt) {
    ScratchFolder scratch;
    makeFolder(scratch / "Long Folder Name");
    writeTextFile(scratch / "Long Folder Name\\file.txt", "x");
    char shortPath[MAX_PATH] = "";
    ASSERT_GT(GetShortPathNameA((scratch / "Long Folder Name").c_str(), shortPath, MAX_PATH), 0u);
    const std::string shortFolder = shortPath;
    ASSERT_NE(shortFolder, scratch / "Long Folder Name");
    Win32FileOperations files;
    struct Row {
        std::string path, expected;
    };
    const Row rows[] = {
        {shortFolder, scratch / "Long Folder Name"},
        {shortFolder + "\\", scratch / "Long Folder Name\\"},
        {shortFolder + "\\file.txt", scratch / "Long Folder Name\\file.txt"},
        {shortFolder + "\\..\\Long Folder Name\\.\\file.txt", scratch / "Long Folder Name\\file.txt"},
        {shortFolder + "\\not there.tar", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(files.longPathOf(row.path), row.expected) << row.path;
}

TEST(Win32FileOperations, HardLinkIsASecondNameWhoseDeletionLeavesTheFile) {
    ScratchFolder scratch;
    writeTextFile(scratch / "user.txt", "the user's bytes");
    makeFolder(scratch / "work");
    Win32FileOperations files;
    FileFacts linked;
    ASSERT_EQ(files.createHardLink(scratch / "user.txt", scratch / "work\\user.txt", linked), LinkResult::Made);
    EXPECT_EQ(readTextFile(scratch / "work\\user.txt"), "the user's bytes");
    // Told by the open that made the link, as fileFacts tells them.
    FileFacts listed;
    ASSERT_TRUE(files.fileFacts(scratch / "user.txt", listed));
    EXPECT_EQ(linked.size, 16u);
    EXPECT_EQ(linked.lastWrite, listed.lastWrite);
    // A name taken already is not replaced.
    writeTextFile(scratch / "other.txt", "other");
    EXPECT_EQ(files.createHardLink(scratch / "other.txt", scratch / "work\\user.txt", linked), LinkResult::Refused);
    EXPECT_EQ(readTextFile(scratch / "work\\user.txt"), "the user's bytes");
    EXPECT_TRUE(files.deleteDirectoryTree(scratch / "work"));
    EXPECT_EQ(readTextFile(scratch / "user.txt"), "the user's bytes");
    EXPECT_EQ(files.createHardLink(scratch / "missing.txt", scratch / "missing link.txt", linked),
              LinkResult::Unavailable);
}

// Where the handle cannot link (a folder's, here, standing in for a system
// that wants more of the handle), the name does.
TEST(HandleLink, LinksTheOpenFileOrFallsBackToItsName) {
    ScratchFolder scratch;
    writeTextFile(scratch / "user.txt", "the user's bytes");
    writeTextFile(scratch / "taken.txt", "other bytes");
    const std::wstring source = widePath(scratch / "user.txt");
    HANDLE file = CreateFileW(source.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE folder = CreateFileW(widePath(scratch.path()).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);

    EXPECT_TRUE(linkThroughHandle(file, widePath(scratch / "through handle.txt")));
    // A taken name is refused, either way, and left as it was.
    EXPECT_FALSE(linkOpenFile(file, source, widePath(scratch / "taken.txt")));
    EXPECT_FALSE(linkThroughHandle(folder, widePath(scratch / "by name.txt")));
    EXPECT_TRUE(linkOpenFile(folder, source, widePath(scratch / "by name.txt")));
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    EXPECT_EQ(info.nNumberOfLinks, 3u);
    CloseHandle(folder);
    CloseHandle(file);

    EXPECT_EQ(readTextFile(scratch / "through handle.txt"), "the user's bytes");
    EXPECT_EQ(readTextFile(scratch / "by name.txt"), "the user's bytes");
    EXPECT_EQ(readTextFile(scratch / "taken.txt"), "other bytes");
}

// Another program holding the file: a link is made only where the tool can
// read it and the clean-up delete it while that program holds on, and no
// writer; a file is held for writing while that program may write it or
// lets nobody read. After the tool, a staged name the holder keeps from
// being deleted stays, for the clean-up.
struct Holder {
    const char* what;
    DWORD access;
    DWORD sharing;
    bool linked;
    bool heldForWriting;
    bool stagedNameLeft;
};

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const Holder kHolders[] = {
    {"reader sharing nothing", GENERIC_READ, 0, false, true, true},
    {"reader sharing everything", GENERIC_READ, kShareAll, true, false, false},
    // As the C runtime's fopen, .NET's FileShare.Read and most viewers open a file.
    {"reader sharing read and write", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false, false, true},
    {"reader sharing read", GENERIC_READ, FILE_SHARE_READ, false, false, true},
    {"writer letting others read", GENERIC_WRITE, FILE_SHARE_READ, false, true, true},
    {"writer letting others read and write", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false, true, true},
    {"writer sharing everything", GENERIC_WRITE, kShareAll, false, true, true},
};

// A file of four bytes at `path`, opened as `holder` opens it.
HANDLE holdFile(const std::string& path, const Holder& holder) {
    writeTextFile(path, "held");
    return CreateFileA(path.c_str(), holder.access, holder.sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

TEST(Win32FileOperations, FactsForReadingTellWhileAWriterHoldsTheFile) {
    for (const Holder& holder : kHolders) {
        SCOPED_TRACE(holder.what);
        ScratchFolder scratch;
        HANDLE held = holdFile(scratch / "held.txt", holder);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        Win32FileOperations files;
        FileFacts facts;
        EXPECT_TRUE(files.fileFactsForReading(scratch / "held.txt", facts));
        EXPECT_EQ(facts.heldForWriting, holder.heldForWriting);
        CloseHandle(held);
        // Let go of, it tells what fileFacts tells.
        FileFacts listed;
        ASSERT_TRUE(files.fileFacts(scratch / "held.txt", listed));
        EXPECT_TRUE(files.fileFactsForReading(scratch / "held.txt", facts));
        EXPECT_FALSE(facts.heldForWriting);
        EXPECT_EQ(facts.size, 4u);
        EXPECT_EQ(facts.lastWrite, listed.lastWrite);
        EXPECT_FALSE(facts.isFolder || facts.readOnly);
    }
    Win32FileOperations files;
    FileFacts facts;
    EXPECT_FALSE(files.fileFactsForReading("C:\\no such folder\\file.txt", facts));
    EXPECT_FALSE(facts.heldForWriting);
}

// After the tool: one open through the staged name both asks and deletes it.
TEST(Win32FileOperations, FactsThenDeleteThroughALinkTellOfTheFileAndDeleteOnlyThatName) {
    ScratchFolder scratch;
    makeFolder(scratch / "work");
    writeTextFile(scratch / "user.txt", "the user's bytes");
    Win32FileOperations files;
    FileFacts linked, facts;
    ASSERT_EQ(files.createHardLink(scratch / "user.txt", scratch / "work\\link.txt", linked), LinkResult::Made);
    // A writer holding the user's name holds the file: the link stays.
    HANDLE writer = CreateFileA((scratch / "user.txt").c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(files.fileFactsForReadingThenDelete(scratch / "work\\link.txt", facts));
    EXPECT_TRUE(facts.heldForWriting);
    EXPECT_TRUE(exists(scratch / "work\\link.txt"));
    CloseHandle(writer);
    // Let go of: the facts the link was made with, and the name gone.
    EXPECT_TRUE(files.fileFactsForReadingThenDelete(scratch / "work\\link.txt", facts));
    EXPECT_FALSE(facts.heldForWriting);
    EXPECT_EQ(facts.size, linked.size);
    EXPECT_EQ(facts.lastWrite, linked.lastWrite);
    EXPECT_FALSE(exists(scratch / "work\\link.txt"));
    EXPECT_EQ(readTextFile(scratch / "user.txt"), "the user's bytes");
    // Read-only (the user made it so meanwhile): told, the name left alone.
    ASSERT_EQ(files.createHardLink(scratch / "user.txt", scratch / "work\\link.txt", linked), LinkResult::Made);
    setReadOnly(scratch / "user.txt");
    EXPECT_TRUE(files.fileFactsForReadingThenDelete(scratch / "work\\link.txt", facts));
    EXPECT_EQ(facts.size, linked.size);
    EXPECT_TRUE(facts.readOnly);
    EXPECT_TRUE(exists(scratch / "work\\link.txt"));
    EXPECT_FALSE(files.fileFactsForReadingThenDelete(scratch / "work\\missing.txt", facts));
}

// After the tool, a program holding the user's name of a linked file: only
// a writer, or one that lets nobody read, counts as holding it.
TEST(Win32FileOperations, FactsThenDeleteTellOnlyAWriterAsHoldingTheFile) {
    for (const Holder& holder : kHolders) {
        SCOPED_TRACE(holder.what);
        ScratchFolder scratch;
        makeFolder(scratch / "work");
        writeTextFile(scratch / "user.txt", "the user's bytes");
        Win32FileOperations files;
        FileFacts linked, facts;
        ASSERT_EQ(files.createHardLink(scratch / "user.txt", scratch / "work\\link.txt", linked), LinkResult::Made);
        HANDLE held = CreateFileA((scratch / "user.txt").c_str(), holder.access, holder.sharing, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(files.fileFactsForReadingThenDelete(scratch / "work\\link.txt", facts));
        EXPECT_EQ(facts.heldForWriting, holder.heldForWriting);
        if (!holder.heldForWriting) {
            EXPECT_EQ(facts.size, linked.size);
            EXPECT_EQ(facts.lastWrite, linked.lastWrite);
        }
        CloseHandle(held);
        EXPECT_EQ(exists(scratch / "work\\link.txt"), holder.stagedNameLeft);
        EXPECT_EQ(readTextFile(scratch / "user.txt"), "the user's bytes");
    }
}

TEST(Win32FileOperations, FlushFileWritesWhatAFileHoldsOnlyWhereItExists) {
    ScratchFolder scratch;
    writeTextFile(scratch / "archive.tar", "bytes");
    Win32FileOperations files;
    const auto meanwhile = [] {};
    EXPECT_TRUE(files.flushFile(scratch / "archive.tar", meanwhile));
    EXPECT_EQ(readTextFile(scratch / "archive.tar"), "bytes");
    EXPECT_FALSE(files.flushFile(scratch / "missing.tar", meanwhile));
}

// A scanner or a sync client may open the new archive just as it is to be
// flushed: only a holder that lets no writer in keeps the flush out (and the
// job tries again for a while).
TEST(Win32FileOperations, FlushFileGoesThroughEveryHolderThatLetsAWriterIn) {
    struct FlushHolder {
        const char* what;
        DWORD access;
        DWORD sharing;
        bool flushed;
    };
    const FlushHolder holders[] = {
        {"reader sharing everything", GENERIC_READ, kShareAll, true},
        {"writer sharing everything", GENERIC_WRITE, kShareAll, true},
        {"reader and deleter sharing everything", GENERIC_READ | DELETE, kShareAll, true},
        {"reader sharing read and write", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"reader sharing read only", GENERIC_READ, FILE_SHARE_READ, false},
        {"reader sharing nothing", GENERIC_READ, 0, false},
    };
    for (const FlushHolder& holder : holders) {
        SCOPED_TRACE(holder.what);
        ScratchFolder scratch;
        writeTextFile(scratch / "~1", "new archive");
        HANDLE held = CreateFileA((scratch / "~1").c_str(), holder.access, holder.sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        Win32FileOperations files;
        EXPECT_EQ(files.flushFile(scratch / "~1", [] {}), holder.flushed);
        CloseHandle(held);
        EXPECT_EQ(readTextFile(scratch / "~1"), "new archive");
        EXPECT_TRUE(files.flushFile(scratch / "~1", [] {}));
    }
}

TEST(Win32FileOperations, HardLinkIsMadeOnlyWhereAHolderLetsItBeReadAndDeleted) {
    for (const Holder& holder : kHolders) {
        SCOPED_TRACE(holder.what);
        ScratchFolder scratch;
        HANDLE held = holdFile(scratch / "held.txt", holder);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        Win32FileOperations files;
        FileFacts linked;
        EXPECT_EQ(files.createHardLink(scratch / "held.txt", scratch / "link.txt", linked),
                  holder.linked ? LinkResult::Made : LinkResult::Unavailable);
        EXPECT_EQ(exists(scratch / "link.txt"), holder.linked);
        if (holder.linked) {
            EXPECT_EQ(readTextFile(scratch / "link.txt"), "held");
            EXPECT_TRUE(files.deleteFile(scratch / "link.txt"));
        }
        CloseHandle(held);
        EXPECT_EQ(files.createHardLink(scratch / "held.txt", scratch / "link.txt", linked), LinkResult::Made);
        EXPECT_TRUE(files.deleteFile(scratch / "link.txt"));
        EXPECT_EQ(readTextFile(scratch / "held.txt"), "held");
    }
}

FILETIME lastWriteOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

TEST(Win32FileOperations, CopyInPiecesTellsEachPieceAndKeepsBytesAndLastWriteTime) {
    ScratchFolder scratch;
    std::string bytes;
    for (int i = 0; bytes.size() < 2 * kCopyPieceBytes + 12345; ++i) bytes += std::to_string(i) + ",";
    writeTextFile(scratch / "source.bin", bytes);
    // An old time, which a copy made now could not have by chance.
    HANDLE source = CreateFileA((scratch / "source.bin").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    FILETIME old = {0x12345678, 0x01C00000};
    ASSERT_TRUE(SetFileTime(source, nullptr, nullptr, &old));
    CloseHandle(source);
    setReadOnly(scratch / "source.bin");

    Win32FileOperations files;
    std::vector<unsigned long long> told;
    bool onThisThread = true;
    const DWORD thread = GetCurrentThreadId();
    ASSERT_TRUE(files.copyInPieces(scratch / "source.bin", scratch / "copy.bin", CopyLifetime::Temporary,
                                   [&](unsigned long long copied) {
                                       onThisThread = onThisThread && GetCurrentThreadId() == thread;
                                       told.push_back(copied);
                                       return true;
                                   }));
    EXPECT_EQ(readTextFile(scratch / "copy.bin"), bytes);
    // Told on this thread every few milliseconds the whole pieces copied so
    // far, and at the end the whole size.
    EXPECT_TRUE(onThisThread);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), bytes.size());
    for (unsigned long long count : told)
        EXPECT_TRUE(count % kCopyPieceBytes == 0 || count == bytes.size()) << count;
    const FILETIME copied = lastWriteOf(scratch / "copy.bin");
    EXPECT_EQ(copied.dwLowDateTime, old.dwLowDateTime);
    EXPECT_EQ(copied.dwHighDateTime, old.dwHighDateTime);
    EXPECT_FALSE(isReadOnly(scratch / "copy.bin"));
    EXPECT_TRUE(isReadOnly(scratch / "source.bin"));
}

TEST(Win32FileOperations, CopyInPiecesReplacesNothingAndLeavesNothingWhenStopped) {
    ScratchFolder scratch;
    writeTextFile(scratch / "source.bin", std::string(kCopyPieceBytes + 1, 's'));
    writeTextFile(scratch / "taken.bin", "taken");
    Win32FileOperations files;
    auto go = [](unsigned long long) { return true; };
    EXPECT_FALSE(files.copyInPieces(scratch / "source.bin", scratch / "taken.bin", CopyLifetime::Lasting, go));
    EXPECT_EQ(readTextFile(scratch / "taken.bin"), "taken");
    EXPECT_FALSE(files.copyInPieces(scratch / "source.bin", scratch / "stopped.bin", CopyLifetime::Lasting,
                                    [](unsigned long long) { return false; }));
    EXPECT_FALSE(exists(scratch / "stopped.bin"));
    EXPECT_FALSE(files.copyInPieces(scratch / "missing.bin", scratch / "none.bin", CopyLifetime::Lasting, go));
    EXPECT_FALSE(exists(scratch / "none.bin"));
    // Flushed through its own handle before it is let go.
    EXPECT_TRUE(files.copyInPieces(scratch / "source.bin", scratch / "flushed.bin", CopyLifetime::Flushed, go));
    EXPECT_EQ(readTextFile(scratch / "flushed.bin"), std::string(kCopyPieceBytes + 1, 's'));
}

// A read of the second piece that takes a second and a half, as a file kept
// only in the cloud is fetched inside one read. (Wine offers no slow path:
// a pipe tells no file time, and a locked range does not hold a read back.)
BOOL readSecondPieceSlowly(HANDLE file, void* bytes, DWORD size, DWORD* read) {
    LARGE_INTEGER at = {};
    SetFilePointerEx(file, at, &at, FILE_CURRENT);
    if (at.QuadPart == static_cast<LONGLONG>(kCopyPieceBytes)) Sleep(1500);
    return ReadFile(file, bytes, size, read, nullptr);
}

// The reads and writes are made on a thread of their own: while one read
// waits, the caller is told every few milliseconds (the count it has), so
// the window it dispatches for keeps answering; and so it is after it said
// stop, until the read under way is done.
TEST(Win32FileOperations, CopyInPiecesTellsTheCallerWhileAReadWaits) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped after the first piece" : "copied whole");
        ScratchFolder scratch;
        const std::string bytes(2 * kCopyPieceBytes + 100, 'p');
        writeTextFile(scratch / "source.bin", bytes);
        std::vector<std::pair<DWORD, unsigned long long>> told;
        const DWORD start = GetTickCount();
        EXPECT_EQ(copyFileInPieces(wideOf(scratch / "source.bin"), wideOf(scratch / "copy.bin"),
                                   CopyLifetime::Temporary,
                                   [&](unsigned long long copied) {
                                       told.push_back({GetTickCount(), copied});
                                       return !stop || copied == 0;
                                   },
                                   readSecondPieceSlowly),
                  !stop);
        EXPECT_GE(GetTickCount() - start, 1400u);
        ASSERT_FALSE(told.empty());
        DWORD last = start;
        for (const auto& tell : told) {
            EXPECT_LE(tell.first - last, 250u) << (tell.first - start) << " ms in, " << tell.second << " bytes";
            last = tell.first;
        }
        std::size_t waiting = 0;
        for (const auto& tell : told) waiting += tell.second == kCopyPieceBytes;
        EXPECT_GE(waiting, 1500u / 250u);
        if (stop) {
            EXPECT_FALSE(exists(scratch / "copy.bin"));
            EXPECT_LE(told.back().second, 2 * kCopyPieceBytes);
        } else {
            EXPECT_EQ(readTextFile(scratch / "copy.bin"), bytes);
            EXPECT_EQ(told.back().second, bytes.size());
        }
    }
}

// The session ends in the middle of a copy: abandoned from inside its
// progress, the copy lets go of both files and its target is gone before
// the call returns, the read under way let finish; the copy then fails.
TEST(Win32FileOperations, AnAbandonedCopyLetsGoOfBothFilesBeforeItReturns) {
    ScratchFolder scratch;
    writeTextFile(scratch / "source.bin", std::string(2 * kCopyPieceBytes + 100, 'a'));
    bool abandoned = false, targetLeft = true, sourceHeld = true;
    EXPECT_FALSE(copyFileInPieces(wideOf(scratch / "source.bin"), wideOf(scratch / "copy.bin"),
                                  CopyLifetime::Lasting,
                                  [&](unsigned long long copied) {
                                      if (abandoned || copied != kCopyPieceBytes) return true;
                                      abandoned = true;
                                      abandonCopyInPieces();
                                      targetLeft = exists(scratch / "copy.bin");
                                      // Nobody holds the source any more.
                                      HANDLE alone = CreateFileA((scratch / "source.bin").c_str(), GENERIC_READ, 0,
                                                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                                 nullptr);
                                      sourceHeld = alone == INVALID_HANDLE_VALUE;
                                      if (!sourceHeld) CloseHandle(alone);
                                      // Told to go on, it stops all the same.
                                      return true;
                                  },
                                  readSecondPieceSlowly));
    EXPECT_TRUE(abandoned);
    EXPECT_FALSE(targetLeft);
    EXPECT_FALSE(sourceHeld);
    EXPECT_FALSE(exists(scratch / "copy.bin"));
    // With no copy under way it does nothing, and the next copy is whole.
    abandonCopyInPieces();
    Win32FileOperations files;
    EXPECT_TRUE(files.copyInPieces(scratch / "source.bin", scratch / "again.bin", CopyLifetime::Lasting,
                                   [](unsigned long long) { return true; }));
    EXPECT_EQ(readTextFile(scratch / "again.bin"), std::string(2 * kCopyPieceBytes + 100, 'a'));
}

// A staged tree may be as deep as its source allows: every operation the
// job uses reaches paths longer than MAX_PATH, and the deletion removes all.
TEST(Win32FileOperations, EveryOperationReachesPathsLongerThanMaxPath) {
    ScratchFolder scratch;
    Win32FileOperations files;
    // "폴더" and 40 letters a part, until the path is over 300 characters.
    const std::string part = "\xED\x8F\xB4\xEB\x8D\x94" + std::string(40, 'x');
    std::string deep = scratch / "deep";
    ASSERT_TRUE(files.createDirectory(deep));
    while (wideOf(deep).size() < 320) {
        deep += "\\" + part;
        ASSERT_TRUE(files.createDirectory(deep)) << wideOf(deep).size() << " characters";
    }
    const std::string a = deep + "\\a.txt";
    ASSERT_TRUE(files.writeFileBytes(a, "alpha", 5));
    EXPECT_TRUE(files.fileExists(a));
    FileFacts facts;
    EXPECT_TRUE(files.fileFacts(a, facts));
    EXPECT_EQ(facts.size, 5u);
    EXPECT_TRUE(files.copyInPieces(a, deep + "\\b.txt", CopyLifetime::Temporary,
                                   [](unsigned long long) { return true; }));
    EXPECT_EQ(files.createHardLink(a, deep + "\\c.txt", facts), LinkResult::Made);
    EXPECT_TRUE(files.moveFile(deep + "\\b.txt", deep + "\\d.txt"));
    EXPECT_TRUE(files.replaceFile(deep + "\\d.txt", deep + "\\e.txt"));
    std::vector<FolderItem> items;
    ASSERT_TRUE(files.listFolder(deep, items, [] { return true; }));
    std::vector<std::string> names;
    for (const FolderItem& item : items) names.push_back(item.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "c.txt", "e.txt"}));
    std::string bytes;
    EXPECT_TRUE(files.readFileBytes(deep + "\\e.txt", 64, bytes));
    EXPECT_EQ(bytes, "alpha");
    EXPECT_EQ(files.longPathOf(deep), deep);
    EXPECT_EQ(files.volumeOf(deep), files.volumeOf(scratch.path()));
    EXPECT_TRUE(files.deleteFile(deep + "\\c.txt"));
    EXPECT_TRUE(files.deleteDirectoryTree(scratch / "deep"));
    EXPECT_FALSE(exists(scratch / "deep"));
}

TEST(Win32FileOperations, ReadsAFileAnotherHandleStillWrites) {
    ScratchFolder scratch;
    // As cmd holds a redirection target while echo writes it.
    HANDLE writer = CreateFileA((scratch / "quib").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    Win32FileOperations files;
    std::string bytes = "stale";
    EXPECT_TRUE(files.readFileBytes(scratch / "quib", 64, bytes));
    EXPECT_EQ(bytes, "");
    DWORD written = 0;
    WriteFile(writer, "0 \r\n", 4, &written, nullptr);
    EXPECT_TRUE(files.readFileBytes(scratch / "quib", 64, bytes));
    EXPECT_EQ(bytes, "0 \r\n");
    EXPECT_TRUE(files.readFileBytes(scratch / "quib", 1, bytes));
    EXPECT_EQ(bytes, "0");
    CloseHandle(writer);
    EXPECT_FALSE(files.readFileBytes(scratch / "missing", 64, bytes));
}

// ---- Names between UTF-16 and UTF-8 ----------------------------------------

// A name is any sequence of UTF-16 units: an unpaired surrogate keeps three
// bytes of its own both ways, never U+FFFD, which is another name.
TEST(WideText, EveryUtf16NameGoesToUtf8AndBackAsItWas) {
    struct Row {
        std::wstring wide;
        std::string utf8;
    };
    const Row rows[] = {
        {L"\x4E2D\x6587 \xBCF4.txt", "\xE4\xB8\xAD\xE6\x96\x87 \xEB\xB3\xB4.txt"},
        {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {L"\xFFFD", "\xEF\xBF\xBD"},
        {L"a\xD800.txt", "a\xED\xA0\x80.txt"},
        {L"\xDC00", "\xED\xB0\x80"},
        // A low surrogate before a high one is no pair.
        {L"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(utf8Of(row.wide), row.utf8);
        EXPECT_EQ(wideOf(row.utf8), row.wide);
    }
    // Bytes that are no character stand each for itself as U+FFFD.
    EXPECT_EQ(wideOf("\xC0\xAF|\xE4\xB8|\x80"), L"\xFFFD\xFFFD|\xFFFD\xFFFD|\xFFFD");
}

// ---- Win32ProcessOperations: processes and waits ----------------------------

// Sets an environment variable (or removes it, for nullptr) for the life of
// the object; children started meanwhile inherit it.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const char* value) : name_(name) {
        char previous[32768];
        const DWORD length = GetEnvironmentVariableA(name, previous, sizeof previous);
        had_ = length > 0 && length < sizeof previous;
        if (had_) previous_.assign(previous, length);
        SetEnvironmentVariableA(name, value);
    }
    ~EnvironmentOverride() { SetEnvironmentVariableA(name_, had_ ? previous_.c_str() : nullptr); }

private:
    const char* name_;
    bool had_ = false;
    std::string previous_;
};

bool endsWithin(ProcessOperations::ProcessHandle process, DWORD milliseconds) {
    return WaitForSingleObject(static_cast<HANDLE>(process), milliseconds) == WAIT_OBJECT_0;
}

// Runs the script as the job does and waits for its interpreter to end.
void runScript(Win32ProcessOperations& processes, const std::string& script, const std::string& folder) {
    ProcessOperations::ProcessHandle process = processes.startHidden(script, folder);
    ASSERT_NE(process, nullptr);
    bool ended = false;
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (!ended && GetTickCount64() < deadline) ended = processes.waitForInputOrExit(process, 500);
    processes.closeProcess(process);
    EXPECT_TRUE(ended);
}

// The job script with a stand-in tool that records its command line and
// exits with the status it is told.
TEST(Win32ProcessOperations, JobScriptRunsTheToolBesideItAndItsMarkerRecordsEveryFailure) {
    ScratchFolder scratch;
    ASSERT_TRUE(CopyFileA(helperPath("plovex_start_recorder.exe").c_str(), (scratch / "quib_tar.exe").c_str(), FALSE));
    writeTextFile(scratch / "tar.bat", makeJobScript({{0, "a"}}, false).text);
    const std::string record = scratch / "record.txt";
    EnvironmentOverride recordTo("PLOVEX_START_RECORD", record.c_str());
    // Neither may change what runs: cmd then looks for programs only on the
    // path, and a variable named ERRORLEVEL must not speak for the tool.
    EnvironmentOverride noCurrentFolder("NoDefaultCurrentDirectoryInExePath", "1");
    EnvironmentOverride errorLevel("ERRORLEVEL", "0");
    Win32ProcessOperations processes;
    // 0xC0000005 is an access violation: every crash status is negative as
    // a 32-bit number, as is -1.
    for (long long status : {0LL, 1LL, 2LL, 9LL, 255LL, -1LL, 0xC0000005LL, 0xC0000409LL}) {
        SCOPED_TRACE(status);
        DeleteFileA((scratch / "quib").c_str());
        DeleteFileA(record.c_str());
        EnvironmentOverride exitWith("PLOVEX_EXIT_STATUS", std::to_string(status).c_str());
        runScript(processes, scratch / "tar.bat", scratch.path());
        EXPECT_NE(readTextFile(record).find("-cf \"archive.tar\" -T names"), std::string::npos)
            << readTextFile(record);
        const std::string marker = readTextFile(scratch / "quib");
        EXPECT_TRUE(markerComplete(marker)) << marker;
        EXPECT_EQ(toolSucceeded(marker), status == 0) << marker;
        EXPECT_EQ(marker, status ? "1 \r\n" : "0 \r\n");
    }
}

// A temporary folder on a share: cmd will not take "\\server\share\..." as
// the folder it starts in, and starts in the Windows folder instead. Wine's
// process start does the same with any share ("could not open working
// directory"), while its cmd cannot run a batch file from a share at all:
// so here the script lies in a local folder and is started in a share, as
// Windows' cmd would start it from one. It still runs the tool beside it and
// writes its marker there, and nothing in the Windows folder. The share is
// one the test run maps and names in PLOVEX_SHARE_FOLDER (Wine reaches
// \\server\share through its prefix's dosdevices\unc\server\share).
TEST(Win32ProcessOperations, JobScriptRunsBesideItselfWhenStartedOnAShare) {
    char share[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("PLOVEX_SHARE_FOLDER", share, MAX_PATH)) GTEST_SKIP() << "no share mapped";
    ScratchFolder scratch;
    ASSERT_TRUE(CopyFileA(helperPath("plovex_start_recorder.exe").c_str(), (scratch / "quib_tar.exe").c_str(), FALSE));
    writeTextFile(scratch / "tar.bat", makeJobScript({{0, "a"}}, false).text);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string strayMarker = std::string(windows) + "\\quib";
    DeleteFileA(strayMarker.c_str());
    const std::string record = scratch / "record.txt";
    EnvironmentOverride recordTo("PLOVEX_START_RECORD", record.c_str());
    EnvironmentOverride exitWith("PLOVEX_EXIT_STATUS", "0");
    Win32ProcessOperations processes;

    runScript(processes, scratch / "tar.bat", share);

    EXPECT_NE(readTextFile(record).find("-cf \"archive.tar\" -T names"), std::string::npos) << readTextFile(record);
    EXPECT_EQ(readTextFile(scratch / "quib"), "0 \r\n");
    EXPECT_FALSE(exists(strayMarker));
    DeleteFileA(strayMarker.c_str());
}

// What another program of the user manages against a file: the replacer's
// exit status, one bit for each of writing, renaming, replacing, deleting.
DWORD othersChanges(const std::string& target, const std::string& replacement) {
    ChildProcess replacer("\"" + helperPath("plovex_replacer.exe") + "\" \"" + target + "\" \"" + replacement + "\"");
    if (!replacer.started() || !replacer.hasEndedWithin(30000)) return 99;
    DWORD status = 99;
    GetExitCodeProcess(replacer.handle(), &status);
    return status;
}

// A job run as administrator starts the tool and the script from the
// user's own temporary folder. Held, neither can be written, renamed,
// replaced or deleted by another program until the job lets go, and the
// script still runs the held tool; let go, another program can do all.
TEST(Win32FileOperations, HeldToolAndScriptCannotBeChangedAndStillRun) {
    ScratchFolder scratch;
    const std::string tool = readTextFile(helperPath("plovex_start_recorder.exe"));
    const std::string script = makeJobScript({{0, "a"}}, false).text;
    const std::string replacement = scratch / "another program's";
    writeTextFile(replacement, "echo 9 > quib");
    const std::string record = scratch / "record.txt";
    EnvironmentOverride recordTo("PLOVEX_START_RECORD", record.c_str());
    EnvironmentOverride exitWith("PLOVEX_EXIT_STATUS", "0");
    Win32FileOperations fs;
    ASSERT_TRUE(fs.writeFileBytes(scratch / "quib_tar.exe", tool.data(), tool.size()));
    ASSERT_TRUE(fs.holdUnchanged(scratch / "quib_tar.exe", tool.data(), tool.size()));
    ASSERT_TRUE(fs.writeFileBytes(scratch / "tar.bat", script.data(), script.size()));
    ASSERT_TRUE(fs.holdUnchanged(scratch / "tar.bat", script.data(), script.size()));

    for (const char* name : {"quib_tar.exe", "tar.bat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(othersChanges(scratch / name, replacement), 0u);
    }
    EXPECT_EQ(readTextFile(scratch / "quib_tar.exe"), tool);
    EXPECT_EQ(readTextFile(scratch / "tar.bat"), script);
    Win32ProcessOperations processes;
    runScript(processes, scratch / "tar.bat", scratch.path());
    EXPECT_NE(readTextFile(record).find("-cf \"archive.tar\" -T names"), std::string::npos) << readTextFile(record);
    EXPECT_EQ(readTextFile(scratch / "quib"), "0 \r\n");

    fs.releaseHeldFiles();
    for (const char* name : {"quib_tar.exe", "tar.bat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(othersChanges(scratch / name, replacement), 15u);
    }
}

// What was put in place of the written file before it was held is not
// held: a different file, or the same one cut short or grown.
TEST(Win32FileOperations, HoldRefusesAFileThatIsNotWhatWasWritten) {
    ScratchFolder scratch;
    const std::string written = "pushd \"%~dp0\"\r\nrem the job's own";
    const struct {
        const char* found;
    } cases[] = {{"pushd \"%~dp0\"\r\nrem another's!"}, {"pushd \"%~dp0\""}, {"pushd \"%~dp0\"\r\nrem the job's own\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        Win32FileOperations fs;
        writeTextFile(scratch / "tar.bat", c.found);
        EXPECT_FALSE(fs.holdUnchanged(scratch / "tar.bat", written.data(), written.size()));
        // Nothing is left holding it.
        EXPECT_TRUE(DeleteFileA((scratch / "tar.bat").c_str()));
    }
    Win32FileOperations fs;
    writeTextFile(scratch / "tar.bat", written);
    EXPECT_TRUE(fs.holdUnchanged(scratch / "tar.bat", written.data(), written.size()));
    EXPECT_FALSE(DeleteFileA((scratch / "tar.bat").c_str()));
    fs.releaseHeldFiles();
}

// The user may have turned delayed expansion on for every cmd; the job's own
// switch has the last word. The same line with the switch turned round
// shows what it guards against.
TEST(Win32ProcessOperations, ScriptKeepsAnExclamationMarkWhateverTheDelayedExpansionDefault) {
    const std::string interpreter = commandInterpreterPath();
    ASSERT_FALSE(interpreter.empty());
    struct Row {
        const char* from;
        const char* to;
        bool nameKept;
    };
    const Row rows[] = {{"", "", true}, {"/v:off", "/v:on", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.to);
        ScratchFolder scratch;
        writeTextFile(scratch / "job.bat", "@echo made> \"a!b!.txt\"\r\n");
        std::string line = batchCommandLine(interpreter, scratch / "job.bat");
        if (*row.from) {
            const std::size_t at = line.find(row.from);
            ASSERT_NE(at, std::string::npos) << line;
            line.replace(at, std::strlen(row.from), row.to);
        }
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        ASSERT_TRUE(CreateProcessA(interpreter.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                   scratch.path().c_str(), &startup, &started));
        CloseHandle(started.hThread);
        EXPECT_EQ(WaitForSingleObject(started.hProcess, 30000), WAIT_OBJECT_0);
        CloseHandle(started.hProcess);
        EXPECT_EQ(exists(scratch / "a!b!.txt"), row.nameKept) << listingOf(scratch.path()).size();
    }
}

TEST(Win32ProcessOperations, StartHiddenRunsABatchFileInTheFolderUntilItEnds) {
    // Spaces, an ampersand and parentheses would split an unquoted path.
    for (const std::string name : {"work", "a b & (c)"}) {
        SCOPED_TRACE(name);
        ScratchFolder scratch;
        const std::string folder = scratch / (name + "\\");
        makeFolder(folder);
        // The batch works on a relative name, so it only succeeds in `folder`;
        // the pause makes the wait observable.
        writeTextFile(folder + "job.bat",
                      "@echo off\r\nping -n 2 127.0.0.1 > nul\r\necho done> made.txt\r\n");
        Win32ProcessOperations processes;
        ProcessOperations::ProcessHandle process = processes.startHidden(folder + "job.bat", folder);
        ASSERT_NE(process, nullptr);

        bool ended = false;
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (!ended && GetTickCount64() < deadline) {
            ended = processes.waitForInputOrExit(process, 500);
            processes.processPendingEvents();
        }
        processes.closeProcess(process);
        EXPECT_TRUE(ended);
        // The handle is the interpreter's own: once it is signalled the batch
        // has done its last line.
        EXPECT_EQ(readTextFile(folder + "made.txt"), "done\r\n");
    }
}

TEST(Win32ProcessOperations, StartHiddenRunsTheInterpreterOfComSpecWithTheExactCommandLine) {
    ScratchFolder scratch;
    const std::string folder = scratch / "a b & (c)\\";
    makeFolder(folder);
    writeTextFile(folder + "tar.bat", "rem never run\r\n");
    const std::string interpreter = helperPath("plovex_start_recorder.exe");
    const std::string record = scratch / "record.txt";
    EnvironmentOverride comSpec("ComSpec", interpreter.c_str());
    EnvironmentOverride recordTo("PLOVEX_START_RECORD", record.c_str());

    Win32ProcessOperations processes;
    ProcessOperations::ProcessHandle process = processes.startHidden(folder + "tar.bat", folder);
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(endsWithin(process, 20000));
    processes.closeProcess(process);

    const std::string folderItself = folder.substr(0, folder.size() - 1);
    EXPECT_EQ(readTextFile(record), "line=\"" + interpreter + "\" /d /v:off /s /c \"\"" + folder + "tar.bat\"\"\n" +
                                        "show=0\n" + "cwd=" + folderItself + "\n" + "console shown=0");
}

TEST(Win32ProcessOperations, StartHiddenUsesCmdOfTheSystemFolderWithoutComSpec) {
    ScratchFolder scratch;
    writeTextFile(scratch / "wait.bat", "@ping -n 3 127.0.0.1 > nul\r\n");
    EnvironmentOverride comSpec("ComSpec", nullptr);
    Win32ProcessOperations processes;
    ProcessOperations::ProcessHandle process = processes.startHidden(scratch / "wait.bat", scratch.path());
    ASSERT_NE(process, nullptr);

    char image[MAX_PATH] = "";
    DWORD size = MAX_PATH;
    QueryFullProcessImageNameA(static_cast<HANDLE>(process), 0, image, &size);
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(lstrcmpiA(image, (std::string(system) + "\\cmd.exe").c_str()), 0) << image;
    EXPECT_TRUE(endsWithin(process, 20000));
    processes.closeProcess(process);
}

TEST(Win32ProcessOperations, StartHiddenGivesNullForAMissingFile) {
    ScratchFolder scratch;
    Win32ProcessOperations processes;
    EXPECT_EQ(processes.startHidden(scratch / "missing.bat", scratch.path()), nullptr);
}

TEST(Win32ProcessOperations, WaitReturnsForInputAlreadySeenButStillQueued) {
    Win32ProcessOperations processes;
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    MSG seen;
    ASSERT_TRUE(PeekMessageA(&seen, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(processes.waitForInputOrExit(nullptr, 10000));
    EXPECT_LT(GetTickCount64() - start, 5000u);
    PeekMessageA(&seen, nullptr, WM_APP, WM_APP, PM_REMOVE);
}

TEST(Win32ProcessOperations, WaitBlocksForTheTimeWhenNothingHappens) {
    Win32ProcessOperations processes;
    ChildProcess sleeper("\"" + helperPath("plovex_sleeper.exe") + "\"");
    ASSERT_TRUE(sleeper.started());
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(processes.waitForInputOrExit(sleeper.handle(), 400));
    EXPECT_GE(GetTickCount64() - start, 350u);
}

TEST(Win32ProcessOperations, WaitDoesNotSpinOnAQueuedQuit) {
    // processPendingEvents never takes a quit, so a wait that woke for it
    // would return at once, again and again.
    Win32ProcessOperations processes;
    PostQuitMessage(0);
    const double cpuBefore = threadCpuMilliseconds();
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(processes.waitForInputOrExit(nullptr, 400));
    EXPECT_GE(GetTickCount64() - start, 350u);
    EXPECT_LT(threadCpuMilliseconds() - cpuBefore, 200.0);
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
