/*
 * Runs a PackJob against a fake platform, one arranged situation at a time, and compares the
 * reasons in the last report with a table. The rest works on JobReport values built by hand:
 * barTipText and rowTipText turn them into the Chinese tooltip texts, within limits of width,
 * lines and UTF-16 units, and forgetRow and forgetRows keep them matched to the list as rows are
 * deleted. In the job tests arranging has to come before the run, since the fake answers from the
 * state it then holds.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../app/report_texts.h"
#include "../../packing/disk_room.h"
#include "../../packing/pack_job.h"
#include "fake_list_rows.h"
#include "fake_platform.h"
#include "job_test_constants.h"

namespace {

using namespace job_test;

using Rows = std::vector<std::pair<int, EntryReason>>;

// What the platform answers, and the reasons the job then gives: for the
// job, and for each row not packed, in list order. Rows 0 and 1 are
// "D:\src\a.txt" and "D:\src\b.txt"; a case may drop more.
struct ReasonCase {
    const char* name;
    // Runs after the fixture has dropped rows 0 and 1 and before the job starts, so a path dropped
    // here becomes row 2.
    std::function<void(FakePlatform&, FileList&)> arrange;
    JobReason job;
    // In this table a case expects either a reason for the job or reasons for rows, not both; a
    // row that cannot be packed leaves the job's own reason at None.
    Rows rows;
};

const std::string kA = "D:\\src\\a.txt";
const std::string kB = "D:\\src\\b.txt";

// Each name also becomes a test name with everything but letters and digits taken out, so two
// names have to differ in more than spaces and punctuation.
const ReasonCase kReasonCases[] = {
    {"everything packed", [](FakePlatform&, FileList&) {}, JobReason::None, {}},
    {"gone", [](FakePlatform& sys, FileList&) { sys.files.erase(kB); }, JobReason::None,
     {{1, EntryReason::NotFound}}},
    {"locked", [](FakePlatform& sys, FileList&) { sys.locked.insert(kB); }, JobReason::None,
     {{1, EntryReason::Locked}}},
    {"held for writing", [](FakePlatform& sys, FileList&) { sys.written.insert(kA); }, JobReason::None,
     {{0, EntryReason::HeldForWriting}}},
    {"changed as it was read", [](FakePlatform& sys, FileList&) { sys.changesWhenRead.insert(kB); },
     JobReason::None, {{1, EntryReason::Changed}}},
    {"no rights", [](FakePlatform& sys, FileList&) { sys.failing[kB] = FileFailure::AccessDenied; },
     JobReason::None, {{1, EntryReason::NoRights}}},
    // A NAS asleep, a VPN down: the file need not be gone.
    {"a share that does not answer",
     [](FakePlatform& sys, FileList&) { sys.failing[kB] = FileFailure::NetworkUnreachable; }, JobReason::None,
     {{1, EntryReason::NetworkUnreachable}}},
    // Windows drops the dot that ends the name and finds no such file.
    {"a name ending in a dot",
     [](FakePlatform& sys, FileList& files) {
         // The file is in the fake and yet its path is set to fail with NotFound; the expected
         // reason blames the name instead of reporting a missing file.
         sys.files["D:\\src\\dot."] = {"d", false};
         sys.failing["D:\\src\\dot."] = FileFailure::NotFound;
         files.onFilesDropped("D:\\src\\dot.");
     },
     JobReason::None, {{2, EntryReason::NameEndsInDotOrSpace}}},
    {"a name no UTF-8 spells",
     [](FakePlatform& sys, FileList& files) {
         const std::string lone = "D:\\src\\x\xED\xA0\x80";
         sys.files[lone] = {"x", false};
         files.onFilesDropped(lone);
     },
     JobReason::None, {{2, EntryReason::NoUtf8Spelling}}},
    {"the work folder's disk full",
     [](FakePlatform& sys, FileList&) { sys.failing[kWork + "files\\0\\b.txt"] = FileFailure::DiskFull; },
     JobReason::None, {{1, EntryReason::DiskFull}}},
    // The file was read; the copy's own name was taken in the work folder.
    {"a staging copy whose name is taken",
     [](FakePlatform& sys, FileList&) { sys.failing[kWork + "files\\0\\b.txt"] = FileFailure::Exists; },
     JobReason::None, {{1, EntryReason::WorkFolderUnwritable}}},
    {"a temporary folder's disk too small for the copies",
     [](FakePlatform& sys, FileList&) { sys.freeBytes["C:\\"] = kTemporaryVolumeKeptFree + 9; },
     JobReason::WorkDiskTooSmall, {}},
    {"a destination's disk too small for the archive",
     [](FakePlatform& sys, FileList&) { sys.freeBytes["D:\\"] = 10239; }, JobReason::DestinationDiskTooSmall, {}},
    {"a second entry of the same name",
     [](FakePlatform& sys, FileList& files) {
         // Both files would be a.txt in the archive. The earlier row keeps the name, so row 2 is
         // the one reported, not row 0.
         sys.folders.insert("D:\\other\\");
         sys.files["D:\\other\\a.txt"] = {"other", false};
         files.onFilesDropped("D:\\other\\a.txt");
     },
     JobReason::None, {{2, EntryReason::SameName}}},
    {"a folder packed in part",
     [](FakePlatform& sys, FileList& files) {
         // The fake spells a folder with a closing backslash, while the drop below leaves it off.
         // Two files lie under the folder but the report has one entry, for the folder's row.
         sys.folders.insert("D:\\src\\tree\\");
         sys.files["D:\\src\\tree\\kept.txt"] = {"k", false};
         sys.files["D:\\src\\tree\\held.txt"] = {"h", false};
         sys.locked.insert("D:\\src\\tree\\held.txt");
         files.onFilesDropped("D:\\src\\tree");
     },
     JobReason::None, {{2, EntryReason::PartLeftOut}}},
    {"an entry inside the work folder",
     [](FakePlatform& sys, FileList& files) {
         sys.folders.insert(kWork);
         sys.files[kWork + "x.txt"] = {"x", false};
         files.onFilesDropped(kWork + "x.txt");
     },
     JobReason::None, {{2, EntryReason::InWorkFolder}}},
    {"a read-only destination", [](FakePlatform& sys, FileList&) { sys.files[kDestination] = {"old", true}; },
     JobReason::DestinationReadOnly, {}},
    {"a folder at the destination", [](FakePlatform& sys, FileList&) { sys.folders.insert(kDestination + "\\"); },
     JobReason::DestinationIsFolder, {}},
    {"no rights at the destination",
     [](FakePlatform& sys, FileList&) { sys.failing[kDestination] = FileFailure::AccessDenied; },
     JobReason::DestinationNoRights, {}},
    {"an archive larger than the destination's file system holds",
     [](FakePlatform& sys, FileList&) { sys.largestFiles["D:\\"] = 1024; }, JobReason::DestinationTooSmallForArchive,
     {}},
    {"the destination's disk full",
     [](FakePlatform& sys, FileList&) { sys.failing["D:\\out\\~1"] = FileFailure::DiskFull; },
     JobReason::DestinationDiskFull, {}},
    {"a flush that fails",
     [](FakePlatform& sys, FileList&) {
         sys.files[kDestination] = {"old", false};
         sys.flushRefused = true;
     },
     JobReason::DestinationUnwritable, {}},
    {"the destination in the work folder",
     [](FakePlatform& sys, FileList&) { sys.answer = kWork + "inside"; }, JobReason::DestinationInWorkFolder, {}},
    {"a tool that cannot start", [](FakePlatform& sys, FileList&) { sys.tool = FakePlatform::Tool::NeverStarts; },
     JobReason::ToolNotStarted, {}},
    {"a tool that fails", [](FakePlatform& sys, FileList&) { sys.toolStatus = 1; }, JobReason::ToolFailed, {}},
    {"a tool that ends without its marker",
     [](FakePlatform& sys, FileList&) { sys.tool = FakePlatform::Tool::EndsWithoutMarker; }, JobReason::ToolFailed,
     {}},
    {"no temporary folder", [](FakePlatform& sys, FileList&) { sys.temp = ""; }, JobReason::NoWorkFolder, {}},
    {"another instance not waited for", [](FakePlatform& sys, FileList&) { sys.lockRefused = true; },
     JobReason::LockNotHad, {}},
    {"the tool not written for a full disk",
     [](FakePlatform& sys, FileList&) { sys.failing[kWork + "quib_tar.exe"] = FileFailure::DiskFull; },
     JobReason::WorkDiskFull, {}},
    {"the script changed before it is held",
     [](FakePlatform& sys, FileList&) { sys.swappedBeforeHold.insert("tar.bat"); }, JobReason::WorkFileChanged, {}},
};

class JobReasons : public ::testing::TestWithParam<ReasonCase> {
protected:
    JobReasons() {
        // Five bytes each, ten for both. The case that leaves nine bytes beyond
        // kTemporaryVolumeKeptFree is therefore one byte short of room for the copies.
        sys.files[kA] = {"alpha", false};
        sys.files[kB] = {"bravo", false};
        files.onFilesDropped(kA + "\r\n" + kB);
        sys.answer = "D:\\out\\backup";
    }

    FakeListRows rows;
    FileList files{rows};
    FakePlatform sys;
    // One fake answers for all four platform parameters, so a case changes one object whatever the
    // job asks. The job stands last because it is built from the members above it.
    PackJob job{files, sys, sys, sys, sys, kPayload, sys.stop};
};

TEST_P(JobReasons, ComeFromWhatThePlatformAnswered) {
    GetParam().arrange(sys, files);
    job.run();
    // At least the cleared report and the final one; with fewer, front and back below could be
    // reading an empty vector.
    ASSERT_GE(sys.reports.size(), 2u);
    // Cleared as the job starts.
    EXPECT_TRUE(sys.reports.front().empty());
    const JobReport& report = sys.reports.back();
    EXPECT_EQ(report.job, GetParam().job);
    Rows shown;
    for (const EntryOutcome& entry : report.entries) shown.emplace_back(entry.row, entry.reason);
    EXPECT_EQ(shown, GetParam().rows);
    // The first row not packed is still the selected one.
    if (!shown.empty()) {
        EXPECT_EQ(sys.shownRows.back(), shown.front().first);
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, JobReasons, ::testing::ValuesIn(kReasonCases),
                         [](const ::testing::TestParamInfo<ReasonCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// Takes over the fixture's files and job for plain TEST_F tests. These have no parameter, so
// GetParam must not be called in them.
class ReasonDetails : public JobReasons {};

TEST_F(ReasonDetails, SameNameNamesTheRowThatKeepsItAndAPartFolderWhatWasLeftOut) {
    sys.folders.insert("D:\\other\\");
    sys.files["D:\\other\\a.txt"] = {"other", false};
    sys.folders.insert("D:\\src\\tree\\");
    sys.folders.insert("D:\\src\\tree\\sub\\");
    sys.files["D:\\src\\tree\\kept.txt"] = {"k", false};
    sys.files["D:\\src\\tree\\held.txt"] = {"h", false};
    sys.files["D:\\src\\tree\\sub\\gone.txt"] = {"g", false};
    sys.locked.insert("D:\\src\\tree\\held.txt");
    sys.written.insert("D:\\src\\tree\\sub\\gone.txt");
    // These become rows 2 and 3, after the two rows of the fixture.
    files.onFilesDropped("D:\\other\\a.txt\r\nD:\\src\\tree");
    job.run();
    const JobReport& report = sys.reports.back();
    ASSERT_EQ(report.entries.size(), 2u);
    EXPECT_EQ(report.entries[0].keeper, 0);
    EXPECT_EQ(report.entries[0].keeperPath, kA);
    const EntryOutcome& tree = report.entries[1];
    EXPECT_EQ(tree.row, 3);
    ASSERT_EQ(tree.leftOut.size(), 2u);
    EXPECT_EQ(tree.leftOutCount, 2u);
    // Paths left out start at the dropped folder's own name, not at the drive.
    EXPECT_EQ(tree.leftOut[0].path, "tree\\held.txt");
    EXPECT_EQ(tree.leftOut[0].reason, EntryReason::Locked);
    EXPECT_EQ(tree.leftOut[1].path, "tree\\sub\\gone.txt");
    EXPECT_EQ(tree.leftOut[1].reason, EntryReason::HeldForWriting);
}

// The words: what each line says, and how many lines the bar takes.
std::string rowName(int row) { return "row" + std::to_string(row); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text after the last break is a line too: two lines joined by one break give two items, and
    // an empty text gives one empty line.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// What a tooltip control counts: UTF-16 units.
std::size_t utf16Units(const std::string& text) {
    std::size_t units = 0;
    // Expects well-formed UTF-8. Continuation bytes add nothing; a lead byte adds one, or two from
    // 0xF0 up, where UTF-16 needs a surrogate pair. So "文" with its three bytes counts 1 and a
    // four-byte emoji counts 2.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) units += static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1;
    return units;
}

EntryOutcome outcome(int row, EntryReason reason) {
    EntryOutcome entry;
    entry.row = row;
    entry.reason = reason;
    return entry;
}

TEST(ReportTexts, BarListsTheJobsReasonThenEachEntryAndSumsUpTheRestInFifteenLines) {
    JobReport report;
    report.job = JobReason::DestinationReadOnly;
    EntryOutcome same = outcome(2, EntryReason::SameName);
    same.keeper = 0;
    same.keeperPath = "D:\\src\\row0";
    report.entries.push_back(same);
    // In the bar's text an entry's line starts with the row's name, asked from the callback; the
    // row's own tip leaves the name out. The keeper is shown from keeperPath without its drive.
    EXPECT_EQ(barTipText(report, rowName), "保存位置的文件是只读的\r\nrow2：与“src\\row0”同名，已打包那一个");
    EXPECT_EQ(rowTipText(report, 2, rowName), "与“src\\row0”同名，已打包那一个");
    EXPECT_EQ(rowTipText(report, 1, rowName), "");

    JobReport many;
    // Forty entries for fifteen lines: fourteen are listed, the last line is the count, and 40 -
    // 14 leaves 26.
    for (int row = 0; row < 40; ++row) many.entries.push_back(outcome(row, EntryReason::NotFound));
    const std::vector<std::string> lines = linesOf(barTipText(many, rowName));
    EXPECT_EQ(lines.size(), kBarTipLines);
    EXPECT_EQ(lines.back(), "还有 26 项未打包");
    EXPECT_EQ(lines.front(), "row0：找不到该文件");
}

// The same-name reason names the file packed in its place by its folder
// and its name, wherever it was dropped from.
TEST(ReportTexts, SameNameNamesTheKeeperByItsFolder) {
    // The expected text keeps the last two parts of the path. A file in the drive's root has no
    // folder, so the root stays; a share name serves as folder; a closing backslash is passed
    // over. With no path known, the wording falls back to an unnamed other entry.
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\src\\other\\keep.txt", "与“other\\keep.txt”同名，已打包那一个"},
        {"D:\\keep.txt", "与“D:\\keep.txt”同名，已打包那一个"},
        {"\\\\server\\share\\keep.txt", "与“share\\keep.txt”同名，已打包那一个"},
        {"D:\\src\\tree\\", "与“src\\tree”同名，已打包那一个"},
        {"", "与另一项同名"},
    };
    for (const auto& [path, expected] : cases) {
        JobReport report;
        EntryOutcome same = outcome(1, EntryReason::SameName);
        same.keeper = 0;
        same.keeperPath = path;
        report.entries.push_back(same);
        EXPECT_EQ(rowTipText(report, 1, rowName), expected) << path;
    }
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Widths in ASCII letters; a Chinese character, and "…", takes two.
TEST(ReportTexts, LongNamesAreShortenedInTheMiddleKeepingTheirStartAndExtension) {
    // The width limit works out at 32: thirty-two letters stay whole, thirty-three become 20 + 2 +
    // 10. With the extension kept, 13 characters of two, the two of "…" and the four of .txt again
    // make 32. Where the next wide character would not fit, one is left over, as in the tree\sub
    // case: 9 + 16 + 2 + 4 = 31.
    const std::string han = "文";
    const struct {
        std::string name;
        std::string shortened;
    } cases[] = {
        {"short.txt", "short.txt"},
        {repeated("a", 32), repeated("a", 32)},
        {repeated(han, 16), repeated(han, 16)},
        {repeated(han, 70) + ".txt", repeated(han, 13) + "…" + ".txt"},
        {repeated("a", 33), repeated("a", 20) + "…" + repeated("a", 10)},
        // An extension longer than a third of the width is no extension.
        {"report" + repeated("x", 30) + ".averyverylongext", "report" + repeated("x", 14) + "…" + "erylongext"},
        // A dot in a folder's name is no extension of the path.
        {"tree.d\\" + repeated(han, 30), "tree.d\\" + repeated(han, 6) + "…" + repeated(han, 5)},
        {"tree\\sub\\" + repeated(han, 30) + ".log", "tree\\sub\\" + repeated(han, 8) + "…" + ".log"},
        // An emoji is one character of four bytes: never cut in two.
        {repeated("\xF0\x9F\x93\x81", 20) + ".txt", repeated("\xF0\x9F\x93\x81", 13) + "…" + ".txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortenedName(c.name, kNameWidth), c.shortened) << c.name;
}

// Twenty listed files gone, each name of about seventy Chinese characters:
// the whole report fits the tooltip's text, one line an entry, and always
// ends with how many it does not list, however few lines the screen allows.
TEST(ReportTexts, ReportOfLongNamesFitsAndEndsWithTheCount) {
    const std::string han = "很长的文件名";
    // Sixty-six characters, the row number, then .txt. The number falls into the middle that is
    // cut away, so all the rows shorten to the same kLine: 13 characters, the ellipsis and the
    // extension.
    auto longName = [&](int row) { return repeated(han, 11) + std::to_string(row) + ".txt"; };
    const std::string kLine = "很长的文件名很长的文件名很….txt：找不到该文件";
    JobReport report;
    for (int row = 0; row < 20; ++row) report.entries.push_back(outcome(row, EntryReason::NotFound));
    JobReport withReason = report;
    withReason.job = JobReason::ToolFailed;
    EntryOutcome tree = outcome(20, EntryReason::PartLeftOut);
    tree.leftOut = {{repeated(han, 12) + "\\a.txt", EntryReason::Locked}, {"b", EntryReason::Locked}};
    tree.leftOutCount = 2;
    // With two lines allowed, the folder gets its own line but none of its left-out paths, and the
    // count speaks of the two entries after it, not of those paths.
    JobReport folderFirst;
    folderFirst.entries.push_back(tree);
    folderFirst.entries.push_back(outcome(21, EntryReason::NotFound));
    folderFirst.entries.push_back(outcome(22, EntryReason::NotFound));
    const struct {
        const char* what;
        const JobReport& report;
        // Lines allowed in all, count included: 4 lines list 3 of 20 entries and leave 17. The
        // job's reason uses up a line but is no entry, so 3 lines then list one entry and leave
        // 19.
        std::size_t lines;
        std::vector<std::string> listed;  // the lines before the count
        std::string count;
    } cases[] = {
        {"fifteen lines", report, kBarTipLines, std::vector<std::string>(14, kLine), "还有 6 项未打包"},
        {"a low screen", report, 4, std::vector<std::string>(3, kLine), "还有 17 项未打包"},
        {"the job's reason first", withReason, 3, {"打包工具出错退出", kLine}, "还有 19 项未打包"},
        {"the least lines", report, 2, {kLine}, "还有 19 项未打包"},
        {"a folder's own line where no more fits", folderFirst, 2, {"很长的文件名很长的文件名很….txt：其中有些项未打包"}, "还有 2 项未打包"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = barTipText(c.report, [&](int row) { return longName(row); }, c.lines);
        EXPECT_LE(utf16Units(text), kTipTextLimit);
        std::vector<std::string> expected = c.listed;
        expected.push_back(c.count);
        EXPECT_EQ(linesOf(text), expected);
    }
    // However many fit on the screen, the text stays under the limit.
    JobReport wide;
    // A hundred lines are allowed for sixty entries, so the line limit leaves nothing out; a count
    // at the end can only come from the limit on the text's length.
    for (int row = 0; row < 60; ++row) {
        EntryOutcome same = outcome(row, EntryReason::SameName);
        same.keeperPath = "D:\\" + repeated("x", 200) + "\\" + repeated("y", 200);
        wide.entries.push_back(same);
    }
    const std::string text = barTipText(wide, [&](int) { return repeated("y", 200); }, 100);
    EXPECT_LE(utf16Units(text), kTipTextLimit);
    // Searching backwards from position 0 tests for a prefix; how many entries fitted is left
    // open.
    EXPECT_EQ(linesOf(text).back().rfind("还有 ", 0), 0u);
}

// How many lines fit: a tip shows below the pointer or above it, so in
// half the work area, less the pointer's and the tip's own margins.
TEST(ReportTexts, LinesAreBoundedByTheWorkArea) {
    const struct {
        // Half the area less reserved, divided by the line height and rounded down, then held
        // between 2 and 15. For 400, 20, 66: 200 - 66 = 134, which holds 6 lines. For 100, 13, 44
        // only 6 pixels are left, so the minimum of 2 applies. A height of 0 must not be divided
        // by and gives the full 15.
        int area, lineHeight, reserved;
        std::size_t lines;
    } cases[] = {
        {728, 13, 44, 15},   // 1366x768 at 96 DPI, taskbar of 40
        {1400, 20, 66, 15},  // 144 DPI
        {400, 20, 66, 6},
        {300, 13, 44, 8},
        {100, 13, 44, 2},    // never less than a line and the count
        {728, 0, 44, 15},    // no font measured
    };
    for (const auto& c : cases)
        EXPECT_EQ(tipLinesFor(c.area, c.lineHeight, c.reserved), c.lines) << c.area << " " << c.lineHeight;
}

// Rows deleted after a red job: each reason follows its entry, and one
// whose row was deleted leaves the report.
TEST(ReportFollowsTheRows, DeletionBeforeAtAndAfterAFailedRow) {
    // Rows 1, 3 and 4 failed; rows 0 and 2 were packed, and row 0 keeps the name that row 3
    // wanted.
    JobReport report;
    report.entries.push_back(outcome(1, EntryReason::NotFound));
    EntryOutcome same = outcome(3, EntryReason::SameName);
    same.keeper = 0;
    same.keeperPath = "D:\\a\\readme.txt";
    report.entries.push_back(same);
    report.entries.push_back(outcome(4, EntryReason::Locked));
    const struct {
        const char* what;
        // Entries below the deleted row move up by one: deleting row 0 turns 1, 3, 4 into 0, 2, 3.
        // An entry at the deleted row goes, and entries before it in the list stay as they are.
        int deleted;
        Rows rows;
        // The row of the kept file after the deletion: -1 once that row itself is deleted, else
        // still 0, since nothing stands before it.
        int keeper;
    } cases[] = {
        {"before, the keeper", 0, {{0, EntryReason::NotFound}, {2, EntryReason::SameName}, {3, EntryReason::Locked}}, -1},
        {"at a failed row", 1, {{2, EntryReason::SameName}, {3, EntryReason::Locked}}, 0},
        {"between, a packed row", 2, {{1, EntryReason::NotFound}, {2, EntryReason::SameName}, {3, EntryReason::Locked}}, 0},
        {"at the last failed row", 4, {{1, EntryReason::NotFound}, {3, EntryReason::SameName}}, 0},
        {"after", 5, {{1, EntryReason::NotFound}, {3, EntryReason::SameName}, {4, EntryReason::Locked}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobReport edited = report;
        EXPECT_FALSE(edited.forgetRow(c.deleted));
        Rows rows;
        for (const EntryOutcome& entry : edited.entries) rows.emplace_back(entry.row, entry.reason);
        EXPECT_EQ(rows, c.rows);
        // The same-name reason still names the file kept, whether or not
        // its row is left; a row shows a reason exactly while it has one.
        for (const EntryOutcome& entry : edited.entries) {
            if (entry.reason != EntryReason::SameName) continue;
            EXPECT_EQ(entry.keeper, c.keeper);
            // The text is made from keeperPath, so it stays the same when keeper has become -1.
            EXPECT_EQ(rowTipText(edited, entry.row, rowName), "与“a\\readme.txt”同名，已打包那一个");
        }
        // Also asks about rows with no entry, so a reason left behind at an old row number would
        // show.
        for (int row = 0; row < 5; ++row) {
            bool failed = false;
            for (const auto& shown : c.rows) failed = failed || shown.first == row;
            EXPECT_EQ(rowTipText(edited, row, rowName).empty(), !failed) << row;
        }
    }
}

// Once no row of the report is left, nothing is left to show red for;
// the job's own reason stays until the next job.
TEST(ReportFollowsTheRows, LastRowGoneLeavesNothingButTheJobsReason) {
    JobReport report;
    report.entries.push_back(outcome(0, EntryReason::NotFound));
    report.entries.push_back(outcome(2, EntryReason::Locked));
    JobReport oneByOne = report;
    EXPECT_FALSE(oneByOne.forgetRow(0));
    // The second entry was row 2 and moved to 1 with the first deletion. True tells the caller
    // that this deletion emptied the report.
    EXPECT_TRUE(oneByOne.forgetRow(1));
    EXPECT_TRUE(oneByOne.empty());
    EXPECT_EQ(barTipText(oneByOne, rowName), "");
    EXPECT_FALSE(oneByOne.forgetRow(0));

    JobReport all = report;
    EXPECT_TRUE(all.forgetRows());
    EXPECT_EQ(barTipText(all, rowName), "");
    EXPECT_FALSE(all.forgetRows());

    // Each report is a copy, once with entries and once without. The job's reason outlasts the
    // rows, so the report does not become empty and forgetRows answers false.
    for (JobReport withReason : {report, JobReport()}) {
        withReason.job = JobReason::ToolFailed;
        EXPECT_FALSE(withReason.forgetRows());
        EXPECT_EQ(barTipText(withReason, rowName), "打包工具出错退出");
    }
}

// A reason whose words could be read as another cause: each names its own.
TEST(ReportTexts, EachEntryReasonNamesItsOwnCause) {
    const struct {
        EntryReason reason;
        const char* text;
    } cases[] = {
        // A file deleted while another program holds it answers as one not
        // to be read: both are said.
        {EntryReason::NoRights, "没有读取权限，或文件正在被删除"},
        {EntryReason::NetworkUnreachable, "无法连接文件所在的网络位置"},
        {EntryReason::NotFound, "找不到该文件"},
        {EntryReason::Unreadable, "无法读取"},
    };
    for (const auto& c : cases) {
        JobReport report;
        EntryOutcome entry;
        entry.row = 0;
        entry.reason = c.reason;
        report.entries.push_back(entry);
        EXPECT_EQ(rowTipText(report, 0, rowName), c.text);
    }
}

TEST(ReportTexts, FolderPackedInPartShowsTheFirstPathsLeftOut) {
    JobReport report;
    EntryOutcome tree;
    tree.row = 0;
    tree.reason = EntryReason::PartLeftOut;
    tree.leftOut = {{"tree\\a.", EntryReason::NameEndsInDotOrSpace}, {"tree\\b", EntryReason::Locked}};
    // The total left out, of which leftOut lists the first: 9 less the 2 shown gives the 7 of the
    // last line.
    tree.leftOutCount = 9;
    report.entries.push_back(tree);
    EXPECT_EQ(rowTipText(report, 0, rowName),
              "其中有些项未打包\r\n    tree\\a.：名字以点或空格结尾，Windows 程序打不开\r\n"
              "    tree\\b：被其他程序占用，无法读取\r\n    还有 7 项");
    EXPECT_EQ(barTipText(JobReport(), rowName), "");
    JobReport stopped;
    // A job reason with no entries gives its one line, with no count after it.
    stopped.job = JobReason::Stopped;
    EXPECT_EQ(barTipText(stopped, rowName), "打包已停止");
}

}  // namespace
