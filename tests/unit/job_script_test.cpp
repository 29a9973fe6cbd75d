#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "../../packing/job_script.h"
#include "job_test_constants.h"

namespace {

using namespace job_test;

TEST(JobScript, ToolReadsTheNamesFileChangingToEachStagingFolderInTurn) {
    const std::vector<ToolName> names = {
        {0, "a.txt"}, {0, "b c.txt"}, {1, "tree"}, {2, "tree"}, {0, "a.txt"}};
    JobScript script = makeJobScript(names, false);
    EXPECT_EQ(script.text, wholeScript(".\\quib_tar -cf \"archive.tar\" -T names 2>nul"));
    // Each "-C" is taken from the folder the one before changed to.
    EXPECT_EQ(script.namesFile,
              "-C\nfiles/0\na.txt\nb c.txt\n"
              "-C\n../1\ntree\n"
              "-C\n../2\ntree\n"
              "-C\n../0\na.txt\n");
}

TEST(JobScript, NamesThatLookLikeTheToolsOptionsAreLinesAsTheyStand) {
    const std::vector<ToolName> names = {{0, "-x"}, {0, "@archive.tar"}, {0, "-Cdir"}, {0, "--files-from=x"},
                                         {0, "tree/-C"}, {0, "-c"}};
    JobScript script = makeJobScript(names, false);
    EXPECT_EQ(script.namesFile, "-C\nfiles/0\n-x\n@archive.tar\n-Cdir\n--files-from=x\ntree/-C\n-c\n");
}

TEST(JobScript, OnlyATopLevelNameOfExactlyTheFolderWordNeedsLiteralNames) {
    struct Row {
        const char* name;
        bool literal;
    };
    const Row rows[] = {{"-C", true}, {"-c", false}, {"-Cx", false}, {"-C ", false}, {"-x", false},
                        {"@y", false}, {"C", false}, {"", false}};
    for (const Row& row : rows) EXPECT_EQ(needsLiteralNames(row.name), row.literal) << row.name;
}

TEST(JobScript, LiteralNamesAreSeparatedByZeroBytesFromTheOneStagingFolder) {
    const std::vector<ToolName> names = {{0, "-C"}, {0, "tree"}, {0, "tree/-C"}, {0, "@y"}};
    JobScript script = makeJobScript(names, true);
    EXPECT_EQ(script.text, wholeScript(".\\quib_tar -cf \"archive.tar\" -C files/0 --null -T names 2>nul"));
    EXPECT_EQ(script.namesFile, std::string("-C") + '\0' + "tree" + '\0' + "tree/-C" + '\0' + "@y" + '\0');
    // Past a folder an earlier job left behind.
    EXPECT_EQ(makeJobScript({{3, "-C"}, {3, "x"}}, true).text,
              wholeScript(".\\quib_tar -cf \"archive.tar\" -C files/3 --null -T names 2>nul"));
}

struct ArgumentCase {
    const char* name;
    const char* argument;
};

// Inside double quotes only % is still expanded by cmd.
const ArgumentCase kArguments[] = {
    {"plain.txt", "\"plain.txt\""},
    {"with space.txt", "\"with space.txt\""},
    {"100%.txt", "\"100%%.txt\""},
    {"%PATH%", "\"%%PATH%%\""},
    {"a&b (1)^!;,.txt", "\"a&b (1)^!;,.txt\""},
    {"\xCE\xC4\xBC\xFE.txt", "\"\xCE\xC4\xBC\xFE.txt\""},
    {"", "\"\""},
};

class ScriptArgument : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ScriptArgument, QuotesAndEscapesForTheCommandInterpreter) {
    EXPECT_EQ(scriptArgument(GetParam().name), GetParam().argument);
}

INSTANTIATE_TEST_SUITE_P(Names, ScriptArgument, ::testing::ValuesIn(kArguments));

// The console's code page never has to spell a name the user chose: the
// line is ASCII, and the names are in the names file as they are (UTF-8).
TEST(JobScript, LineIsAsciiWhateverTheNames) {
    const std::string hangul = "\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C";  // "보고서"
    const std::string emoji = "\xF0\x9F\x98\x80";
    JobScript script = makeJobScript({{0, hangul + " 100%!.txt"}, {0, emoji + "/a"}}, false);
    EXPECT_EQ(script.text, wholeScript(".\\quib_tar -cf \"archive.tar\" -T names 2>nul"));
    EXPECT_EQ(script.namesFile, "-C\nfiles/0\n" + hangul + " 100%!.txt\n" + emoji + "/a\n");
}

// The marker as cmd writes it: the status, the space before ">", CR LF.
TEST(JobScript, MarkerTellsTheToolsStatusOnlyOnceItsLineIsComplete) {
    struct Row {
        const char* marker;
        bool complete;
        bool succeeded;
    };
    const Row rows[] = {
        {"0 \r\n", true, true},     {"1 \r\n", true, false},  {"2 \r\n", true, false},
        {"-1073741819 \r\n", true, false},  // the tool crashed
        {"10 \r\n", true, false},   {"", false, false},        {"0 ", false, true},
        {"ECHO is on.\r\n", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.marker);
        EXPECT_EQ(markerComplete(row.marker), row.complete);
        EXPECT_EQ(toolSucceeded(row.marker), row.succeeded);
    }
}

}  // namespace
