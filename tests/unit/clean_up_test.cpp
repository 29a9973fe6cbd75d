#include <gtest/gtest.h>

#include "../../packing/clean_up.h"
#include "../../packing/work_folder.h"
#include "fake_platform.h"

namespace {

// A junction or symbolic link in the place of the work folder or its
// staging folder was made by something else: the clean-up removes the link
// and nothing of what it leads to.
TEST(CleanUp, RemovesALinkInTheWorkFoldersPlaceButNothingBehindIt) {
    struct Row {
        const char* link;
        const char* target;
    };
    const Row rows[] = {
        {"C:\\temp\\tar_tools", "D:\\theirs\\"},
        {"C:\\temp\\tar_tools\\files", "D:\\theirs\\files\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        FakePlatform sys;
        // Someone else's folders, laid out as staging lays out its own.
        sys.folders.insert({"D:\\theirs\\", "D:\\theirs\\files\\", "D:\\theirs\\files\\0\\"});
        sys.files["D:\\theirs\\files\\0\\keep.txt"] = {"theirs", false};
        sys.folders.insert("C:\\temp\\tar_tools\\");
        if (std::string(row.link) == "C:\\temp\\tar_tools") sys.folders.erase("C:\\temp\\tar_tools\\");
        sys.linkTargets[row.link] = row.target;

        cleanUpWorkFolder(sys, sys);

        EXPECT_EQ(sys.files["D:\\theirs\\files\\0\\keep.txt"].bytes, "theirs");
        EXPECT_TRUE(sys.exists("D:\\theirs\\files\\0\\"));
        EXPECT_FALSE(sys.taken(row.link));
        EXPECT_FALSE(sys.taken("C:\\temp\\tar_tools"));
    }
}

}  // namespace

namespace {

// A link at the work folder, or at the temporary folder itself, leads to
// someone else's folder: the bounds write nothing there (their probe
// included), before and after the link is gone, and delete nothing there.
TEST(WorkFolderBoundsNearALink, WriteNothingThroughIt) {
    struct Row {
        const char* what;
        const char* link;
        const char* target;
    };
    const Row rows[] = {
        {"the work folder", "C:\\temp\\tar_tools", "D:\\theirs\\"},
        {"the temporary folder", "C:\\temp", "D:\\theirs\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakePlatform sys;
        sys.folders.insert("D:\\theirs\\");
        sys.folders.insert("D:\\theirs\\tar_tools\\");
        sys.files["D:\\theirs\\bounds"] = {"theirs", false};
        sys.files["D:\\theirs\\tar_tools\\bounds"] = {"theirs too", false};
        if (std::string(row.link) == "C:\\temp") sys.folders.erase("C:\\temp\\");
        sys.linkTargets[row.link] = row.target;
        const auto before = sys.files;
        {
            WorkFolderBounds bounds(sys);
            bounds.holds("C:\\temp\\tar_tools\\x.tar");
            bounds.holds("D:\\out\\x.tar");
        }
        EXPECT_EQ(sys.files, before);
    }
}

}  // namespace
