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
    // UTF-8: Hangul "보고서" in a Chinese "文件" folder.
    {"C:\\\xE6\x96\x87\xE4\xBB\xB6\\\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C.txt", "\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C.txt"},
    // An emoji outside the Basic Multilingual Plane (a surrogate pair in
    // UTF-16), as a folder with its trailing backslash.
    {"D:\\\xF0\x9F\x98\x80\\", "\xF0\x9F\x98\x80"},
    // "Ñandú" with combining marks: N + U+0303, u + U+0301, kept as they are.
    {"C:\\x\\N\xCC\x83" "andu\xCC\x81", "N\xCC\x83" "andu\xCC\x81"},
    // Arabic and Thai.
    {"C:\\\xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1\\\xE0\xB8\xA3\xE0\xB8\xB2\xE0\xB8\x87.doc",
     "\xE0\xB8\xA3\xE0\xB8\xB2\xE0\xB8\x87.doc"},
    // GBK "嘰" is 0x87 0x5C; its UTF-8 form "\xE5\x98\xB0" holds no 0x5C.
    {"C:\\a\xE5\x98\xB0" "b\\c.txt", "c.txt"},
};

class MemberNameOf : public ::testing::TestWithParam<Case> {};

TEST_P(MemberNameOf, GivesTheLastBackslashSeparatedPart) {
    const Case& c = GetParam();
    EXPECT_EQ(memberNameOf(c.path), c.memberName) << "path: " << c.path;
}

INSTANTIATE_TEST_SUITE_P(Paths, MemberNameOf, ::testing::ValuesIn(kCases));

}  // namespace
