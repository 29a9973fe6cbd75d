/*
 * Checks pathsOfFileDropBlock, which turns the raw bytes of a dropped file list into paths. Blocks
 * come from the drop_blocks helpers, and a byte-to-character converter that counts its calls shows
 * whether a list was read as ANSI or as wide text. The remaining tests cover a very long list and
 * a null block.
 */
#include <gtest/gtest.h>

#include "../../filelist/file_drop_block.h"
#include "../../services/utf8_text.h"
#include "drop_blocks.h"

namespace {

// Each byte as the Latin-1 character of that value.
class Latin1Names : public AnsiNames {
public:
    std::string utf8Of(const char* bytes, std::size_t size) override {
        ++names;
        std::string text;
        for (std::size_t i = 0; i < size; ++i) appendUtf8(text, static_cast<unsigned char>(bytes[i]));
        return text;
    }
    int names = 0;
};

TEST(FileDropBlockTest, ReadsWhatLiesInsideTheBlockOnly) {
    for (const drop_blocks::Case& row : drop_blocks::table()) {
        SCOPED_TRACE(row.name);
        // Copied to memory of exactly its size: a read past it is the
        // address checker's to see.
        std::vector<char> block(row.block.begin(), row.block.end());
        Latin1Names ansi;
        EXPECT_EQ(pathsOfFileDropBlock(block.data(), block.size(), ansi), row.paths);
    }
}

TEST(FileDropBlockTest, AnAnsiListGoesThroughTheCodePageAndAWideOneDoesNot) {
    Latin1Names ansi;
    // The length is given because the list holds zeros; built from the literal alone, the string
    // would end after the first name.
    const std::string ansiBlock = drop_blocks::block(false, std::string("C:\\a\0C:\\b\0\0", 10));
    EXPECT_EQ(pathsOfFileDropBlock(ansiBlock.data(), ansiBlock.size(), ansi).size(), 2u);
    EXPECT_EQ(ansi.names, 2);
    const std::string wideBlock =
        drop_blocks::block(true, drop_blocks::wideName(u"C:\\a") + drop_blocks::kWideEnd);
    EXPECT_EQ(pathsOfFileDropBlock(wideBlock.data(), wideBlock.size(), ansi).size(), 1u);
    // Still the 2 of the ANSI block: the same converter was passed again, so a wide name sent
    // through it would make this 3.
    EXPECT_EQ(ansi.names, 2);
}

TEST(FileDropBlockTest, TwentyThousandNamesComeBackWholeAndInOrder) {
    std::string list;
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "D:\\photos\\IMG_" + std::to_string(100000 + i) + ".jpg";
        expected.push_back(name);
        list += drop_blocks::wideName(std::u16string(name.begin(), name.end()));
    }
    const std::string block = drop_blocks::block(true, list + drop_blocks::kWideEnd);
    Latin1Names ansi;
    EXPECT_EQ(pathsOfFileDropBlock(block.data(), block.size(), ansi), expected);
}

TEST(FileDropBlockTest, NoBlockGivesNothing) {
    Latin1Names ansi;
    // The size says 100 bytes although there are none, so the pointer has to be checked before the
    // size is believed.
    EXPECT_TRUE(pathsOfFileDropBlock(nullptr, 100, ansi).empty());
}

}  // namespace
