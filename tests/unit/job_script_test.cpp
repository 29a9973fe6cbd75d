#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "../../packing/job_script.h"

namespace {

bool sameBytes(const std::string& text, std::string& batch) {
    batch = text;
    return true;
}

const char kMarkerLine[] =
    "\r\nif errorlevel 1 (echo 1 > quib) else if errorlevel 0 (echo 0 > quib) else echo 1 > quib";

TEST(JobScript, ToolReadsTheNamesFileChangingToEachStagingFolderInTurn) {
    const std::vector<ToolName> names = {
        {0, "a.txt"}, {0, "b c.txt"}, {1, "tree"}, {1, "tree/x.txt"}, {2, "tree/x2.txt"}, {0, "a.txt"}};
    JobScript script = makeJobScript("backup.tar", names, false, sameBytes);
    EXPECT_EQ(script.text, std::string(".\\quib_tar -cf \"backup.tar\" -n -T names 2>nul") + kMarkerLine);
    // Each "-C" is taken from the folder the one before changed to.
    EXPECT_EQ(script.namesFile,
              "-C\nfiles/0\na.txt\nb c.txt\n"
              "-C\n../1\ntree\ntree/x.txt\n"
              "-C\n../2\ntree/x2.txt\n"
              "-C\n../0\na.txt\n");
}

TEST(JobScript, NamesThatLookLikeTheToolsOptionsAreLinesAsTheyStand) {
    const std::vector<ToolName> names = {{0, "-x"}, {0, "@archive.tar"}, {0, "-Cdir"}, {0, "--files-from=x"},
                                         {0, "tree/-C"}, {0, "-c"}};
    JobScript script = makeJobScript("x.tar", names, false, sameBytes);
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
    JobScript script = makeJobScript("x.tar", names, true, sameBytes);
    EXPECT_EQ(script.text, std::string(".\\quib_tar -cf \"x.tar\" -n -C files/0 --null -T names 2>nul") + kMarkerLine);
    EXPECT_EQ(script.namesFile, std::string("-C") + '\0' + "tree" + '\0' + "tree/-C" + '\0' + "@y" + '\0');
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

TEST(JobScript, ArchiveNameIsQuotedAndEscapedOnTheLine) {
    JobScript script = makeJobScript("out (1) & 100%.tar", {{0, "a"}}, false, sameBytes);
    EXPECT_EQ(script.text, std::string(".\\quib_tar -cf \"out (1) & 100%%.tar\" -n -T names 2>nul") + kMarkerLine);
}

TEST(JobScript, LineIsWrittenInTheInterpreterEncodingAndTheNamesAsTheyAre) {
    auto upper = [](const std::string& text, std::string& batch) {
        batch = text;
        for (char& c : batch) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return true;
    };
    // A name the interpreter's encoding has no equivalent for never passes
    // through it: the tool reads the names file in the system code page.
    JobScript script = makeJobScript("x.tar", {{0, "a"}, {0, "\x80\x41"}}, false, upper);
    EXPECT_EQ(script.text, std::string(".\\QUIB_TAR -CF \"X.TAR\" -N -T NAMES 2>NUL") + kMarkerLine);
    EXPECT_EQ(script.namesFile, "-C\nfiles/0\na\n\x80\x41\n");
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
