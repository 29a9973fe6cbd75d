#include <gtest/gtest.h>

#include "../../packing/destination_path.h"
#include "../../packing/save_dialog_filter.h"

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

}  // namespace
