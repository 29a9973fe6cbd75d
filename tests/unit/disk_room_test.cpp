#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../packing/disk_room.h"
#include "../../packing/pack_job.h"
#include "fake_list_rows.h"
#include "fake_platform.h"
#include "job_test_constants.h"

namespace {

using namespace job_test;

// A.txt lies on another volume than the work folder and is copied (3,000
// bytes); l.txt lies on the work folder's and is linked (5,000 bytes, no
// room taken). Their archive is one record: 1 + 6 + 1 + 10 + 2 blocks.
const unsigned long long kCopied = 3000;
const unsigned long long kArchive = 10240;
const unsigned long long kKept = kTemporaryVolumeKeptFree;
const std::string kAskWork = "free " + kWork;
const std::string kAskDestination = "free D:\\out\\";
const std::string kStart = "start " + kWork + "tar.bat";

// What the volumes say they have (a volume missing does not say), and what
// the job then does: its reason, whether it made the copy and started the
// tool, and which volumes it asked, in order.
struct RoomCase {
    const char* what;
    std::vector<std::pair<std::string, unsigned long long>> free;
    const char* destination;
    unsigned long long largest;  // the destination's file system's largest file, 0 for none
    JobReason reason;
    bool copied;
    bool toolStarted;
    std::vector<std::string> asked;
};

const RoomCase kRoomCases[] = {
    {"no volume says", {}, "D:\\out\\backup", 0, JobReason::None, true, true,
     {kAskWork, kAskWork, kAskDestination}},
    {"room for everything, the margin kept",
     {{"C:\\", kKept + kArchive}, {"D:\\", kArchive}}, "D:\\out\\backup", 0, JobReason::None, true, true,
     {kAskWork, kAskWork, kAskDestination}},
    {"the copies would eat into the margin", {{"C:\\", kKept + kCopied - 1}}, "D:\\out\\backup", 0,
     JobReason::WorkDiskTooSmall, false, false, {kAskWork}},
    {"a temporary volume already below the margin", {{"C:\\", kKept - 1}}, "D:\\out\\backup", 0,
     JobReason::WorkDiskTooSmall, false, false, {kAskWork}},
    {"room for the copies, not for the archive", {{"C:\\", kKept + kArchive - 1}}, "D:\\out\\backup", 0,
     JobReason::WorkDiskTooSmall, true, false, {kAskWork, kAskWork}},
    {"a destination's volume one byte short", {{"D:\\", kArchive - 1}}, "D:\\out\\backup", 0,
     JobReason::DestinationDiskTooSmall, true, false, {kAskWork, kAskWork, kAskDestination}},
    // The temporary volume is asked first: the tool writes there first.
    {"both volumes short", {{"C:\\", kKept + kCopied}, {"D:\\", 0}}, "D:\\out\\backup", 0,
     JobReason::WorkDiskTooSmall, true, false, {kAskWork, kAskWork}},
    // A file system that cannot hold the archive at all says more than a
    // volume too full for it now.
    {"a destination too small for a file so large and too full", {{"D:\\", 0}}, "D:\\out\\backup", kArchive - 1,
     JobReason::DestinationTooSmallForArchive, true, false, {kAskWork}},
    // Renamed there, never copied: the destination's folder is not asked.
    {"a destination on the temporary volume", {{"C:\\", kKept + kArchive}}, "C:\\out\\backup", 0,
     JobReason::None, true, true, {kAskWork, kAskWork}},
};

class JobRoom : public ::testing::TestWithParam<RoomCase> {
protected:
    JobRoom() {
        sys.folders.insert("D:\\src\\");
        sys.folders.insert("C:\\src\\");
        sys.folders.insert("C:\\out\\");
        sys.files["D:\\src\\a.txt"] = {std::string(kCopied, 'a'), false};
        sys.files["C:\\src\\l.txt"] = {std::string(5000, 'l'), false};
        files.onFilesDropped("D:\\src\\a.txt\r\nC:\\src\\l.txt");
    }

    FakeListRows rows;
    FileList files{rows};
    FakePlatform sys;
    PackJob job{files, sys, sys, sys, sys, kPayload, sys.stop};
};

TEST_P(JobRoom, IsAskedOfEachVolumeBeforeWhatWouldFillIt) {
    const RoomCase& c = GetParam();
    for (const auto& volume : c.free) sys.freeBytes[volume.first] = volume.second;
    if (c.largest) sys.largestFiles["D:\\"] = c.largest;
    const std::string destination = std::string(c.destination) + ".tar";
    sys.files[destination] = {"old", false};
    sys.answer = c.destination;
    job.run();

    EXPECT_EQ(sys.reports.back().job, c.reason);
    EXPECT_TRUE(sys.reports.back().entries.empty());
    EXPECT_EQ(sys.indexOf("copy D:\\src\\a.txt > " + kStaged + "a.txt") >= 0, c.copied);
    EXPECT_EQ(sys.indexOf(kStart) >= 0, c.toolStarted);
    std::vector<std::string> asked;
    for (const std::string& line : sys.log)
        if (line.compare(0, 5, "free ") == 0) asked.push_back(line);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(sys.log.back(), "buttons on");
    EXPECT_FALSE(sys.exists(kWork));
    if (c.reason == JobReason::None) {
        EXPECT_EQ(sys.files[destination].bytes, "tar of 2");
        EXPECT_EQ(sys.progress.back(), 100);
    } else {
        EXPECT_EQ(sys.files[destination].bytes, "old");
        EXPECT_EQ(sys.countOf("failed"), 1u);
        EXPECT_NE(sys.progress.back(), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, JobRoom, ::testing::ValuesIn(kRoomCases),
                         [](const ::testing::TestParamInfo<RoomCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// Drops `paths` on a fresh list and packs them onto D:\out\backup.tar.
void packDropped(FakePlatform& sys, const std::string& paths) {
    FakeListRows rows;
    FileList files{rows};
    files.onFilesDropped(paths);
    sys.answer = "D:\\out\\backup";
    PackJob job{files, sys, sys, sys, sys, kPayload, sys.stop};
    job.run();
}

// The copies are asked for before the first of them is made, and they are
// all the job asks for: a file staged as a link takes no room, a read-only
// one on the work folder's volume is copied.
TEST(JobRoomForCopies, CountsEveryCopyAndNoLink) {
    FakePlatform sys;
    sys.folders.insert("C:\\src\\");
    sys.folders.insert("D:\\src\\");
    sys.folders.insert("D:\\src\\tree\\");
    sys.files["C:\\src\\linked.txt"] = {std::string(70000, 'l'), false};
    sys.files["C:\\src\\fixed.txt"] = {std::string(1000, 'f'), true};
    sys.files["D:\\src\\tree\\one.txt"] = {std::string(200, 'o'), false};
    sys.files["D:\\src\\tree\\two.txt"] = {std::string(30, 't'), false};
    const unsigned long long copies = 1000 + 200 + 30;
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "just room" : "a byte short");
        sys.log.clear();
        sys.reports.clear();
        sys.freeBytes["C:\\"] = kKept + copies - (room ? 0 : 1);
        packDropped(sys, "C:\\src\\linked.txt\r\nC:\\src\\fixed.txt\r\nD:\\src\\tree");
        const std::ptrdiff_t asked = sys.indexOf(kAskWork);
        ASSERT_GE(asked, 0);
        for (std::size_t i = 0; i < sys.log.size(); ++i)
            if (sys.log[i].compare(0, 5, "copy ") == 0 || sys.log[i].compare(0, 5, "link ") == 0) {
                EXPECT_TRUE(room) << sys.log[i];
                EXPECT_GT(static_cast<std::ptrdiff_t>(i), asked) << sys.log[i];
            }
        // With just room for the copies there is none for the archive.
        EXPECT_EQ(sys.reports.back().job, JobReason::WorkDiskTooSmall);
        EXPECT_EQ(sys.indexOf(kStart), -1);
    }
}

// On a file system without links every file is copied, which nobody knew
// before the first link was refused: the copies are let through while the
// room lasts, and the job is refused before the first that would not fit.
TEST(JobRoomForCopies, CopiesWhereLinksAreRefusedAreMadeOnlyWhileTheRoomLasts) {
    struct Row {
        const char* what;
        unsigned long long free;
        std::vector<std::string> copied;
        JobReason reason;
    };
    const std::string first = "copy C:\\src\\first.txt > " + kStaged + "first.txt";
    const std::string second = "copy C:\\src\\second.txt > " + kStaged + "second.txt";
    const Row rows[] = {
        {"room for both and the archive", kKept + kArchive, {first, second}, JobReason::None},
        {"room for the first only", kKept + 3000 + 4999, {first}, JobReason::WorkDiskTooSmall},
        {"room for neither", kKept + 2999, {}, JobReason::WorkDiskTooSmall},
        {"a volume that does not say", 0, {first, second}, JobReason::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakePlatform sys;
        sys.linksRefused = true;
        if (row.free) sys.freeBytes["C:\\"] = row.free;
        sys.folders.insert("C:\\src\\");
        sys.files["C:\\src\\first.txt"] = {std::string(3000, 'f'), false};
        sys.files["C:\\src\\second.txt"] = {std::string(5000, 's'), false};
        sys.files[kDestination] = {"old", false};
        packDropped(sys, "C:\\src\\first.txt\r\nC:\\src\\second.txt");
        std::vector<std::string> copied;
        for (const std::string& line : sys.log)
            if (line.compare(0, 5, "copy ") == 0 && line.find(kStaged) != std::string::npos) copied.push_back(line);
        EXPECT_EQ(copied, row.copied);
        EXPECT_EQ(sys.reports.back().job, row.reason);
        EXPECT_TRUE(sys.reports.back().entries.empty());
        EXPECT_EQ(sys.files[kDestination].bytes, row.reason == JobReason::None ? "tar of 2" : "old");
        EXPECT_FALSE(sys.exists(kWork));
    }
}

}  // namespace
