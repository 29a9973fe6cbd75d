#include <gtest/gtest.h>

#include "../../filelist/member_name.h"
#include "../../packing/destination_path.h"
#include "../../packing/save_dialog_filter.h"
#include "fake_platform.h"

namespace {

struct ExtensionCase {
    const char* chosen;
    const char* destination;
};

const ExtensionCase kExtensions[] = {
    {"C:\\d\\backup", "C:\\d\\backup.tar"},
    {"C:\\d\\backup.tar", "C:\\d\\backup.tar"},
    {"C:\\d\\BACKUP.TAR", "C:\\d\\BACKUP.TAR.tar"},
    {"C:\\d\\x.tar.gz", "C:\\d\\x.tar.gz.tar"},
    {"tar", "tar.tar"},
    {".tar", ".tar"},
    {"x", "x.tar"},
};

class WithTarExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(WithTarExtension, AppendsUnlessTheLastFourBytesAreDotTar) {
    EXPECT_EQ(withTarExtension(GetParam().chosen), GetParam().destination);
}

INSTANTIATE_TEST_SUITE_P(Paths, WithTarExtension, ::testing::ValuesIn(kExtensions));

TEST(SaveDialogFilter, SplitsAtBarsAndEndsWithAnEmptyPair) {
    const std::string filter = "\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE(*.tar)|*.tar";
    ASSERT_EQ(filter.size(), 21u);
    std::string form = saveDialogFilter(filter);
    EXPECT_EQ(form, std::string("\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE(*.tar)") + '\0' + "*.tar" + '\0' + '\0');
    EXPECT_EQ(form.size(), 23u);
}

struct WaitingNameCase {
    const char* destination;
    std::vector<std::string> taken;  // names already in the destination's folder
    const char* waiting;             // "" when no name is free
};

const WaitingNameCase kWaitingNames[] = {
    {"D:\\out\\backup.tar", {}, "D:\\out\\~1"},
    {"D:\\out\\backup.tar", {"~1", "~2"}, "D:\\out\\~3"},
    // A folder of that name is taken too.
    {"D:\\out\\.tar", {"~1\\"}, "D:\\out\\~2"},
    // A name in UTF-8: "보고서.tar".
    {"D:\\out\\\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C.tar", {}, "D:\\out\\~1"},
    // Never longer than the destination's own name.
    {"D:\\out\\ab", {"~1", "~2", "~3", "~4", "~5", "~6", "~7", "~8", "~9"}, ""},
    {"D:\\out\\a", {}, ""},
};

class FreeNameBeside : public ::testing::TestWithParam<WaitingNameCase> {};

TEST_P(FreeNameBeside, IsAShortUnusedNameInTheSameFolder) {
    FakePlatform fs;
    const std::string destination = GetParam().destination;
    const std::string folder = destination.substr(0, destination.size() - memberNameOf(destination).size());
    fs.folders.insert(folder);
    for (const std::string& name : GetParam().taken) {
        if (name.back() == '\\')
            fs.folders.insert(folder + name);
        else
            fs.files[folder + name] = {"taken", false};
    }
    const std::string waiting = freeNameBeside(fs, destination);
    EXPECT_EQ(waiting, GetParam().waiting);
    EXPECT_LE(waiting.size(), destination.size());
}

INSTANTIATE_TEST_SUITE_P(Destinations, FreeNameBeside, ::testing::ValuesIn(kWaitingNames));

}  // namespace
