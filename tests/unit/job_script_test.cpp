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

const char kMarkerLine[] = "\r\nif errorlevel 1 (echo 1 > quib) else echo 0 > quib";

TEST(JobScript, ThreeNamesOnOneLineThenTheMarkerCommand) {
    JobScript script = makeJobScript("backup.tar", {"a.txt", "b c.txt", "d"}, sameBytes);
    EXPECT_FALSE(script.usesNamesFile);
    EXPECT_EQ(script.text, std::string("quib_tar -cvf \"backup.tar\" -C files \"a.txt\" \"b c.txt\" \"d\" 2>nul") +
                               kMarkerLine);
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

TEST(JobScript, EmptyMemberNameAddsOnlyItsSpace) {
    JobScript script = makeJobScript("x.tar", {"a", "", "b"}, sameBytes);
    EXPECT_EQ(script.text, std::string("quib_tar -cvf \"x.tar\" -C files \"a\"  \"b\" 2>nul") + kMarkerLine);
}

TEST(JobScript, NamesTheToolReadsAsOptionsGoThroughTheNamesFile) {
    for (const char* hostile : {"-x", "@archive.tar", "-Cdir", "--files-from=x"}) {
        JobScript script = makeJobScript("x.tar", {"a", hostile}, sameBytes);
        EXPECT_TRUE(script.usesNamesFile) << hostile;
        EXPECT_EQ(script.text, std::string("quib_tar -cvf \"x.tar\" -C files --null -T names 2>nul") + kMarkerLine);
        EXPECT_EQ(script.namesFile, std::string("a") + '\0' + hostile + '\0');
    }
}

TEST(JobScript, LineOverTheInterpreterLimitUsesTheNamesFile) {
    std::vector<std::string> names(1500, std::string(20, 'n'));
    JobScript script = makeJobScript("x.tar", names, sameBytes);
    ASSERT_TRUE(script.usesNamesFile);
    EXPECT_EQ(script.namesFile.size(), 1500u * 21u);

    // Just under the limit the names stay on the line.
    std::string prefix = "quib_tar -cvf \"x.tar\" -C files ";
    std::string name(kMaxBatchLine - prefix.size() - 2 - std::string(" 2>nul").size(), 'n');
    JobScript fits = makeJobScript("x.tar", {name}, sameBytes);
    EXPECT_FALSE(fits.usesNamesFile);
    EXPECT_EQ(fits.text.size() - (sizeof kMarkerLine - 1), kMaxBatchLine);
    JobScript over = makeJobScript("x.tar", {name + "n"}, sameBytes);
    EXPECT_TRUE(over.usesNamesFile);
}

TEST(JobScript, LineIsWrittenInTheInterpreterEncoding) {
    auto upper = [](const std::string& text, std::string& batch) {
        batch = text;
        for (char& c : batch) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return true;
    };
    JobScript script = makeJobScript("x.tar", {"a"}, upper);
    EXPECT_EQ(script.text, std::string("QUIB_TAR -CVF \"X.TAR\" -C FILES \"A\" 2>NUL") + kMarkerLine);
}

TEST(JobScript, NameWithoutEquivalentInTheInterpreterEncodingGoesThroughTheNamesFile) {
    auto refuseHighBytes = [](const std::string& text, std::string& batch) {
        batch = text;
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        return true;
    };
    JobScript script = makeJobScript("x.tar", {"a", "\x80\x41"}, refuseHighBytes);
    EXPECT_TRUE(script.usesNamesFile);
    EXPECT_EQ(script.namesFile, std::string("a") + '\0' + "\x80\x41" + '\0');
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
