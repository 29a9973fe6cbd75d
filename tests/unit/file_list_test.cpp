#include <gtest/gtest.h>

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
