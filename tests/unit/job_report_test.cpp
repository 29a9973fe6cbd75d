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
    std::function<void(FakePlatform&, FileList&)> arrange;
    JobReason job;
    Rows rows;
};

const std::string kA = "D:\\src\\a.txt";
const std::string kB = "D:\\src\\b.txt";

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
    // Windows drops the dot that ends the name and finds no such file.
    {"a name ending in a dot",
     [](FakePlatform& sys, FileList& files) {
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
         sys.folders.insert("D:\\other\\");
         sys.files["D:\\other\\a.txt"] = {"other", false};
         files.onFilesDropped("D:\\other\\a.txt");
     },
     JobReason::None, {{2, EntryReason::SameName}}},
    {"a folder packed in part",
     [](FakePlatform& sys, FileList& files) {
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
        sys.files[kA] = {"alpha", false};
        sys.files[kB] = {"bravo", false};
        files.onFilesDropped(kA + "\r\n" + kB);
        sys.answer = "D:\\out\\backup";
    }

    FakeListRows rows;
    FileList files{rows};
    FakePlatform sys;
    PackJob job{files, sys, sys, sys, sys, kPayload, sys.stop};
};

TEST_P(JobReasons, ComeFromWhatThePlatformAnswered) {
    GetParam().arrange(sys, files);
    job.run();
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
    files.onFilesDropped("D:\\other\\a.txt\r\nD:\\src\\tree");
    job.run();
    const JobReport& report = sys.reports.back();
    ASSERT_EQ(report.entries.size(), 2u);
    EXPECT_EQ(report.entries[0].keeper, 0);
    const EntryOutcome& tree = report.entries[1];
    EXPECT_EQ(tree.row, 3);
    ASSERT_EQ(tree.leftOut.size(), 2u);
    EXPECT_EQ(tree.leftOutCount, 2u);
    EXPECT_EQ(tree.leftOut[0].path, "tree\\held.txt");
    EXPECT_EQ(tree.leftOut[0].reason, EntryReason::Locked);
    EXPECT_EQ(tree.leftOut[1].path, "tree\\sub\\gone.txt");
    EXPECT_EQ(tree.leftOut[1].reason, EntryReason::HeldForWriting);
}

// The words: what each line says, and how many lines the bar takes.
std::string rowName(int row) { return "row" + std::to_string(row); }

TEST(ReportTexts, BarListsTheJobsReasonThenEachEntryAndSumsUpPastFifteenLines) {
    JobReport report;
    report.job = JobReason::DestinationReadOnly;
    EntryOutcome same;
    same.row = 2;
    same.reason = EntryReason::SameName;
    same.keeper = 0;
    report.entries.push_back(same);
    EXPECT_EQ(barTipText(report, rowName), "保存位置的文件是只读的\r\nrow2：与第 1 行“row0”同名");
    EXPECT_EQ(rowTipText(report, 2, rowName), "与第 1 行“row0”同名");
    EXPECT_EQ(rowTipText(report, 1, rowName), "");

    JobReport many;
    for (int row = 0; row < 40; ++row) {
        EntryOutcome gone;
        gone.row = row;
        gone.reason = EntryReason::NotFound;
        many.entries.push_back(gone);
    }
    const std::string text = barTipText(many, rowName);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, kBarTipLines + 1);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "还有 25 项未打包");
    EXPECT_EQ(text.substr(0, text.find('\r')), "row0：找不到");
}

TEST(ReportTexts, FolderPackedInPartShowsTheFirstPathsLeftOut) {
    JobReport report;
    EntryOutcome tree;
    tree.row = 0;
    tree.reason = EntryReason::PartLeftOut;
    tree.leftOut = {{"tree\\a.", EntryReason::NameEndsInDotOrSpace}, {"tree\\b", EntryReason::Locked}};
    tree.leftOutCount = 9;
    report.entries.push_back(tree);
    EXPECT_EQ(rowTipText(report, 0, rowName),
              "其中有些项未打包\r\n    tree\\a.：名字以点或空格结尾，Windows 程序打不开\r\n"
              "    tree\\b：被其他程序占用，无法读取\r\n    还有 7 项");
    EXPECT_EQ(barTipText(JobReport(), rowName), "");
    JobReport stopped;
    stopped.job = JobReason::Stopped;
    EXPECT_EQ(barTipText(stopped, rowName), "打包已停止");
}

}  // namespace
