#include <gtest/gtest.h>

#include "../../filelist/member_name.h"
#include "fake_code_page.h"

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
    EXPECT_EQ(memberNameOf(c.path, Gbk936()), c.memberName) << "path: " << c.path;
}

INSTANTIATE_TEST_SUITE_P(Paths, MemberNameOf, ::testing::ValuesIn(kCases));

// Which bytes begin a two-byte character is the code page's answer: the
// same bytes are two characters on 936 and one each on 1252.
struct CodePageCase {
    const char* path;
    const char* on936;
    const char* on1252;
};

const CodePageCase kCodePageCases[] = {
    // "café" on 1252: E9 5C is one GBK character, so 936 sees no separator.
    {"C:\\caf\xE9\\x.txt", "caf\xE9\\x.txt", "x.txt"},
    {"C:\\docs\\caf\xE9\\", "caf\xE9\\", "caf\xE9"},
    // ASCII, and a GBK name without a 0x5C trail byte, agree on both.
    {"C:\\docs\\report.txt", "report.txt", "report.txt"},
    {"C:\\docs\\\xCE\xC4.txt", "\xCE\xC4.txt", "\xCE\xC4.txt"},
};

class MemberNameOnCodePages : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(MemberNameOnCodePages, SplitsWhereTheCodePageSaysACharacterEnds) {
    const CodePageCase& c = GetParam();
    EXPECT_EQ(memberNameOf(c.path, Gbk936()), c.on936) << "path: " << c.path;
    EXPECT_EQ(memberNameOf(c.path, Western1252()), c.on1252) << "path: " << c.path;
}

INSTANTIATE_TEST_SUITE_P(Paths, MemberNameOnCodePages, ::testing::ValuesIn(kCodePageCases));

}  // namespace
