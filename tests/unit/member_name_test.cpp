#include <gtest/gtest.h>

#include "../../filelist/member_name.h"

namespace {

struct Case {
    const char* path;
    const char* memberName;
};

const Case kCases[] = {
    {"C:\\docs\\report.txt", "report.txt"},
    {"C:\\docs\\photos", "photos"},
    {"C:\\docs\\photos\\", "photos"},
    {"C:\\docs\\photos\\\\", "photos"},
    {"C:\\docs\\photos\\\\\\", ""},
    {"C:\\", ""},
    {"C:", ""},
    {"report.txt", ""},
    {"", ""},
    {"\\", ""},
    {"\\report.txt", "report.txt"},
    {"\\\\server\\share\\report.txt", "report.txt"},
    {"\\\\server\\share", "share"},
    {"C:/docs/report.txt", ""},
    {"C:\\docs/report.txt", "docs/report.txt"},
    {"C:\\docs\\\\report.txt", "report.txt"},
    // GBK "嘰" is 0x87 0x5C: its trail byte is no separator.
    {"C:\\a\x87\x5C" "b\\c.txt", "c.txt"},
    {"C:\\docs\\a\x87\x5C" "b", "a\x87\x5C" "b"},
    {"C:\\docs\\\x87\x5C", "\x87\x5C"},
    {"C:\\docs\\\xCE\xC4\xBC\xFE.txt", "\xCE\xC4\xBC\xFE.txt"},
    // A lead byte at the very end takes nothing with it.
    {"C:\\docs\\x\x87", "x\x87"},
};

class MemberNameOf : public ::testing::TestWithParam<Case> {};

TEST_P(MemberNameOf, GivesTheLastBackslashSeparatedPart) {
    const Case& c = GetParam();
    EXPECT_EQ(memberNameOf(c.path), c.memberName) << "path: " << c.path;
}

INSTANTIATE_TEST_SUITE_P(Paths, MemberNameOf, ::testing::ValuesIn(kCases));

}  // namespace
