#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"
#include "wine_support.h"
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
