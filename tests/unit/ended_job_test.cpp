// A job ended from outside (killed, a crash, a power cut) while its archive
// waits beside the destination: the disk as that moment left it, then the
// next job on it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "../../packing/pack_job.h"
#include "fake_list_rows.h"
#include "fake_platform.h"

namespace {

const unsigned char kToolBytes[] = {'M', 'Z'};
const PayloadFile kFiles[] = {{"quib_tar.exe", kToolBytes, sizeof kToolBytes}};
const ToolPayload kPayload{kFiles, 1};

struct EndedCase {
    const char* what;
    std::string destination;
    // An older archive stands there (its flush is a moment to end at).
    bool older;
    // Once the job has ended, the user puts a file of their own at its name.
    bool usersFileThere;
};

class EndedJob : public ::testing::TestWithParam<EndedCase> {
protected:
    EndedJob() {
        sys.files["D:\\src\\a.txt"] = {"alpha", false};
        files.onFilesDropped("D:\\src\\a.txt");
        sys.folders.insert("C:\\out\\");
        // Long enough for the window's events to be dispatched meanwhile.
        sys.msPerPiece = 200;
        sys.msPerFlush = 400;
    }

    FakeListRows rows;
    FileList files{rows};
    FakePlatform sys;
    PackJob job{files, sys, sys, sys, sys, kPayload, sys.stop};
};

TEST_P(EndedJob, NextJobRemovesOnlyWhatItLeftBesideTheDestination) {
    const EndedCase& c = GetParam();
    const std::string folder = c.destination.substr(0, c.destination.rfind('\\') + 1);
    const std::string waiting = folder + "~1";
    sys.answer = c.destination;
    if (c.older) sys.files[c.destination] = {"older", false};

    // The disk as it stands the first time the waiting file is there while
    // the window's events are dispatched.
    std::map<std::string, FakePlatform::File> filesThen;
    std::set<std::string> foldersThen;
    bool ended = false;
    sys.onEvents = [&] {
        if (ended || !sys.files.count(waiting)) return;
        ended = true;
        filesThen = sys.files;
        foldersThen = sys.folders;
    };
    job.run();
    sys.onEvents = nullptr;
    ASSERT_TRUE(ended);

    sys.files = filesThen;
    sys.folders = foldersThen;
    if (c.older) sys.files[c.destination] = {"older", false};
    if (c.usersFileThere) {
        sys.files[waiting] = {"the user's own", false};
        sys.identities[waiting] = "another file";
    }
    sys.log.clear();
    job.run();
    ASSERT_FALSE(sys.reports.empty());
    EXPECT_TRUE(sys.reports.back().empty());
    ASSERT_TRUE(sys.files.count(c.destination));
    EXPECT_NE(sys.files[c.destination].bytes, "older");
    if (c.usersFileThere) {
        ASSERT_TRUE(sys.files.count(waiting));
        EXPECT_EQ(sys.files[waiting].bytes, "the user's own");
    } else {
        EXPECT_FALSE(sys.files.count(waiting));
    }
    // Nothing else beside it either.
    for (const auto& file : sys.files)
        if (file.first.rfind(folder, 0) == 0 && file.first != c.destination && file.first != waiting)
            ADD_FAILURE() << file.first;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, EndedJob,
    ::testing::Values(EndedCase{"copyOntoAnotherVolume", "D:\\out\\backup.tar", false, false},
                      EndedCase{"copyOntoAnotherVolumeUsersFileSince", "D:\\out\\backup.tar", false, true},
                      EndedCase{"flushBeforeTheReplace", "C:\\out\\backup.tar", true, false},
                      EndedCase{"flushBeforeTheReplaceUsersFileSince", "C:\\out\\backup.tar", true, true}),
    [](const ::testing::TestParamInfo<EndedCase>& info) { return std::string(info.param.what); });

}  // namespace
