#include <gtest/gtest.h>

#include <functional>

#include "../../filelist/file_list.h"
#include "fake_list_rows.h"

namespace {

class FileListTest : public ::testing::Test {
protected:
    // Row i shows the memberName of entry i, and there are as many rows as entries.
    void expectAligned() {
        ASSERT_EQ(rows.rowCount(), static_cast<int>(files.size()));
        for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(rows.rows[i], files.entry(i).memberName);
    }
    std::vector<std::string> sources() const {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < files.size(); ++i) paths.push_back(files.entry(i).sourcePath);
        return paths;
    }

    FakeListRows rows;
    FileList files{rows};
};

TEST_F(FileListTest, OneDropAddsEveryPathInDropOrder) {
    files.onFilesDropped("C:\\a\\one.txt\r\nD:\\b c\\two.bin\r\nC:\\a\\photos\\");
    EXPECT_EQ(sources(), (std::vector<std::string>{"C:\\a\\one.txt", "D:\\b c\\two.bin", "C:\\a\\photos\\"}));
    EXPECT_EQ(rows.rows, (std::vector<std::string>{"one.txt", "two.bin", "photos"}));
    expectAligned();
}

TEST_F(FileListTest, AcceptsDuplicatesDriveRootsAndAppendsAfterEarlierDrops) {
    files.onFilesDropped("C:\\a\\one.txt");
    files.onFilesDropped("C:\\a\\one.txt\r\nC:\\");
    EXPECT_EQ(rows.rows, (std::vector<std::string>{"one.txt", "one.txt", ""}));
    expectAligned();
}

TEST_F(FileListTest, AddFileReturnsTheRowIndex) {
    EXPECT_EQ(files.addFile("C:\\x\\a"), 0);
    EXPECT_EQ(files.addFile("C:\\x\\b"), 1);
}

TEST_F(FileListTest, DeleteSelectedRemovesThatEntryAndRowOnly) {
    files.onFilesDropped("C:\\x\\a\r\nC:\\x\\b\r\nC:\\x\\c");
    rows.selected = 1;
    files.deleteSelected();
    EXPECT_EQ(sources(), (std::vector<std::string>{"C:\\x\\a", "C:\\x\\c"}));
    expectAligned();

    // No selection is left, so a second click changes nothing.
    files.deleteSelected();
    EXPECT_EQ(files.size(), 2u);
    expectAligned();
}

TEST_F(FileListTest, DeleteSelectedWithNoSelectionChangesNothing) {
    files.onFilesDropped("C:\\x\\a\r\nC:\\x\\b");
    files.deleteSelected();
    EXPECT_EQ(files.size(), 2u);
    expectAligned();
}

TEST_F(FileListTest, DeleteAllEmptiesListAndRows) {
    files.deleteAll();
    expectAligned();
    files.onFilesDropped("C:\\x\\a\r\nC:\\x\\b");
    files.deleteAll();
    EXPECT_EQ(files.size(), 0u);
    expectAligned();
    files.onFilesDropped("C:\\x\\c");
    expectAligned();
}

}  // namespace

namespace {

std::vector<std::string> numberedPaths(const std::string& folder, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back(folder + "\\f" + std::to_string(i));
    return paths;
}

TEST_F(FileListTest, ALargeAdditionComesInSlicesWithThePauseBetweenThem) {
    const std::size_t slice = FileList::kSliceRows;
    const std::vector<std::string> paths = numberedPaths("D:\\p", static_cast<int>(3 * slice + slice / 2));
    std::vector<int> rowsAtPause;
    bool heldAtPause = false;
    files.setPause([&] {
        rowsAtPause.push_back(rows.rowCount());
        heldAtPause = heldAtPause || rows.drawingHeld;
    });
    files.addPaths(paths);

    EXPECT_EQ(sources(), paths);
    expectAligned();
    // After each full slice but the last: the window is drawn and answers
    // between slices, and the rows come at the list box's own pace.
    EXPECT_EQ(rowsAtPause, (std::vector<int>{static_cast<int>(slice), static_cast<int>(2 * slice),
                                             static_cast<int>(3 * slice)}));
    EXPECT_FALSE(heldAtPause);
    EXPECT_FALSE(rows.drawingHeld);
    EXPECT_FALSE(rows.unbalancedHolds);
    EXPECT_EQ(rows.drawings, 4);
    // Room for every row asked once, up front.
    std::size_t bytes = 0;
    for (const std::string& path : paths) bytes += path.size() + 1;
    EXPECT_EQ(rows.reservedRows, paths.size());
    EXPECT_EQ(rows.reservedBytes, bytes);
}

TEST_F(FileListTest, WhatIsDoneDuringAPauseKeepsTheListInStepAndInOrder) {
    const struct {
        const char* name;
        std::function<void(FileList&, FakeListRows&)> atFirstPause;
        std::vector<std::string> expected;
    } cases[] = {
        {"a drop comes after the rows still to come",
         [](FileList& list, FakeListRows&) { list.addPaths({"E:\\late", "E:\\later"}); },
         [] {
             auto all = numberedPaths("D:\\p", static_cast<int>(FileList::kSliceRows + 100));
             all.push_back("E:\\late");
             all.push_back("E:\\later");
             return all;
         }()},
        {"删除全部 drops the rows still to come", [](FileList& list, FakeListRows&) { list.deleteAll(); }, {}},
        {"删除选中 removes its row only",
         [](FileList& list, FakeListRows& listRows) {
             listRows.selected = 0;
             list.deleteSelected();
         },
         [] {
             auto all = numberedPaths("D:\\p", static_cast<int>(FileList::kSliceRows + 100));
             all.erase(all.begin());
             return all;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files.deleteAll();
        bool first = true;
        files.setPause([&] {
            if (!first) return;
            first = false;
            c.atFirstPause(files, rows);
        });
        files.addPaths(numberedPaths("D:\\p", static_cast<int>(FileList::kSliceRows + 100)));
        EXPECT_EQ(sources(), c.expected);
        expectAligned();
        EXPECT_FALSE(rows.drawingHeld);
        // A later addition starts afresh.
        files.setPause(nullptr);
        files.addPaths({"F:\\next"});
        EXPECT_EQ(files.entry(files.size() - 1).sourcePath, "F:\\next");
        expectAligned();
    }
}

}  // namespace
