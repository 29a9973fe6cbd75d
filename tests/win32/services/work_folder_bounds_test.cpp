#include <gtest/gtest.h>

#include <vector>

#include "../../../packing/work_folder.h"
#include "test_support.h"
#include "win32/file_identity.h"
#include "win32/wide_path.h"
#include "win32/win32_file_operations.h"

namespace {

Win32FileOperations fs;

const std::string kIvan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";       // "Иван"
const std::string kIvanLower = "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD";  // "иван"

// Folders of any name (the scratch folder's own clean-up reads names in the
// ANSI code page), removed, deepest first, when the test ends.
class WideFolders {
public:
    ~WideFolders() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryW(wideOf(*it).c_str());
    }
    void make(const std::string& path) {
        if (CreateDirectoryW(wideOf(path).c_str(), nullptr)) made_.push_back(path);
    }

private:
    std::vector<std::string> made_;
};

// TMP and TEMP, which GetTempPath reads, set for the life of the object.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::string& folder) {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t previous[32768];
            const DWORD length = GetEnvironmentVariableW(name, previous, 32768);
            saved_.push_back({name, length > 0 && length < 32768, std::wstring(previous, length < 32768 ? length : 0)});
            SetEnvironmentVariableW(name, wideOf(folder).c_str());
        }
    }
    ~TemporaryFolderOverride() {
        for (const Saved& saved : saved_)
            SetEnvironmentVariableW(saved.name, saved.present ? saved.value.c_str() : nullptr);
    }

private:
    struct Saved {
        const wchar_t* name;
        bool present;
        std::wstring value;
    };
    std::vector<Saved> saved_;
};

TEST(identityOf, IsOneForEverySpellingOfAFolderAndAnotherForAnotherFolder) {
    ScratchFolder scratch;
    WideFolders folders;
    const std::string folder = scratch / "Long Folder Name";
    folders.make(folder);
    folders.make(scratch / "other");
    folders.make(scratch / kIvan);
    char shortPath[MAX_PATH] = "";
    ASSERT_GT(GetShortPathNameA(folder.c_str(), shortPath, MAX_PATH), 0u);

    const std::string id = fs.identityOf(folder);
    ASSERT_FALSE(id.empty());
    struct Row {
        std::string path, sameAs;
        bool same;
    };
    const Row rows[] = {
        {folder + "\\", folder, true},
        {scratch / "LONG FOLDER NAME", folder, true},
        {shortPath, folder, true},
        {scratch / "other\\..\\Long Folder Name", folder, true},
        {scratch / kIvanLower, scratch / kIvan, true},
        {scratch / "other", folder, false},
        {scratch.path(), folder, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const std::string identity = fs.identityOf(row.path);
        EXPECT_FALSE(identity.empty());
        EXPECT_EQ(identity == fs.identityOf(row.sameAs), row.same);
    }
    EXPECT_EQ(fs.identityOf(scratch / "missing"), "");
}

// Answers as a volume gives them: `high` and `low` the 128-bit id's halves.
FileIdAnswers wideAnswers(unsigned long long serial, unsigned long long high, unsigned long long low) {
    FileIdAnswers answers;
    answers.wideAnswered = true;
    answers.wideSerial = serial;
    for (int i = 0; i < 8; ++i) {
        answers.wideId[i] = static_cast<unsigned char>(low >> (8 * i));
        answers.wideId[8 + i] = static_cast<unsigned char>(high >> (8 * i));
    }
    return answers;
}

FileIdAnswers indexAnswers(unsigned long serial, unsigned long long index) {
    FileIdAnswers answers;
    answers.serial = serial;
    answers.index = index;
    return answers;
}

// ReFS gives 128-bit ids whose 64-bit index "is not guaranteed to be
// unique"; Windows 7 knows no FileIdInfo, and NTFS answers both ways. (Wine
// 8 answers FileIdInfo for every file, its id the 64-bit index widened: the
// other volumes' answers are stood in.)
TEST(identityOf, PrefersThe128BitIdAndFallsBackToThe64BitIndex) {
    const unsigned long long serial = 0x1122334455667788ull;
    struct Row {
        const char* what;
        FileIdAnswers a, b;
        bool same;
    };
    const Row rows[] = {
        {"ReFS: 128-bit ids apart, their low halves alike", wideAnswers(serial, 1, 5), wideAnswers(serial, 2, 5),
         false},
        {"ReFS: one 128-bit id", wideAnswers(serial, 1, 5), wideAnswers(serial, 1, 5), true},
        {"the same 128-bit id on another volume", wideAnswers(serial, 1, 5), wideAnswers(serial + 1, 1, 5), false},
        {"Windows 7: one index", indexAnswers(0x55667788, 5), indexAnswers(0x55667788, 5), true},
        {"Windows 7: indexes apart", indexAnswers(0x55667788, 5), indexAnswers(0x55667788, 6), false},
        {"NTFS, asked each way", wideAnswers(serial, 0, 5), indexAnswers(0x55667788, 5), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(identityFromAnswers(row.a) == identityFromAnswers(row.b), row.same) << row.what;
}

TEST(sameName, FoldsLetterCaseInEveryAlphabetAndNothingElse) {
    struct Row {
        std::string a, b;
        bool same;
    };
    const Row rows[] = {
        {"tar_tools", "TAR_TOOLS", true},
        {kIvan, kIvanLower, true},
        {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", true},  // Σοφία, σοφία
        {kIvan, kIvan + "a", false},
        {"tar_tools", "tar_tools.", false},
        {"stra\xC3\x9F" "e", "STRASSE", false},  // straße: no linguistic equivalence
        {"", "", true},
    };
    for (const Row& row : rows) EXPECT_EQ(fs.sameName(row.a, row.b), row.same) << row.a << " | " << row.b;
}

// The user's temporary folder under a Cyrillic name, typed in another case:
// before the work folder exists (its state between jobs) and once it does.
// (A drive letter mapped onto it is shown through the fake platform: Wine 8
// gives a volume serial number that follows whichever drive letter first
// reached the Unix device, so one folder's serial changes between calls.)
TEST(WorkFolderBounds, HoldsTheWorkFolderTypedInAnotherCaseAndBeforeItExists) {
    ScratchFolder scratch;
    WideFolders folders;
    const std::string temp = scratch / kIvan + "\\Temp\\";
    folders.make(scratch / kIvan);
    folders.make(temp);
    TemporaryFolderOverride variables(temp);
    const std::string typed = scratch / kIvanLower + "\\TEMP\\";
    struct Row {
        std::string path;
        bool held;
    };
    const Row rows[] = {
        {typed + "tar_tools\\x.tar", true},
        {typed + "TAR_TOOLS", true},
        {typed + "tar_tools\\files\\deeper\\x.tar", true},
        {typed + "tar_tools2\\x.tar", false},
        {typed + "x.tar", false},
    };
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "work folder made" : "work folder not yet made");
        if (made) folders.make(temp + "tar_tools");
        WorkFolderBounds bounds(fs);
        for (const Row& row : rows) EXPECT_EQ(bounds.holds(row.path), row.held) << row.path;
    }
}

}  // namespace

namespace {

// A path on C: as Wine's Z: drive (the Unix root) reaches it, through the
// prefix's drive_c; "" outside Wine or off C:.
std::string throughTheUnixRoot(const std::string& path) {
    char prefix[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || path.compare(0, 3, "C:\\") != 0) return std::string();
    std::string z = std::string("Z:") + prefix + "\\drive_c\\" + path.substr(3);
    for (char& c : z)
        if (c == '/') c = '\\';
    return z;
}

// Typed through Wine's Z: drive, the temporary folder cannot be spelled out
// (Wine lists no folder into its own prefix there) and may even have another
// volume serial: the name the bounds make in the work folder still shows
// through that path, whether the work folder was there before or not.
TEST(WorkFolderBounds, HoldsTheWorkFolderThroughAnotherDriveLetter) {
    ScratchFolder scratch;
    WideFolders folders;
    const std::string temp = scratch / "Temp\\";
    folders.make(temp);
    TemporaryFolderOverride variables(temp);
    const std::string typed = throughTheUnixRoot(temp);
    if (typed.empty()) GTEST_SKIP() << "not under Wine";
    struct Row {
        std::string path;
        bool held;
    };
    const Row rows[] = {
        {typed + "tar_tools\\x.tar", true},
        {typed + "TAR_TOOLS\\files\\deeper\\x.tar", true},
        {typed + "tar_tools", true},
        {typed + "tar_tools2\\x.tar", false},
        {typed + "x.tar", false},
    };
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "work folder there before" : "no work folder before");
        if (made) folders.make(temp + "tar_tools");
        {
            WorkFolderBounds bounds(fs);
            for (const Row& row : rows) EXPECT_EQ(bounds.holds(row.path), row.held) << row.path;
        }
        // What the bounds made is gone with them.
        EXPECT_EQ(exists(temp + "tar_tools"), made);
        if (made) {
            EXPECT_EQ(listingOf(temp + "tar_tools"), std::vector<std::string>{});
        }
    }
}

}  // namespace

namespace {

// A symbolic link at the work folder, planted from outside
// (through_a_link.sh; Wine cannot make one), to a folder that holds a file
// named as the bounds' probe: the bounds write nothing through it and
// delete nothing there. (Wine does not tell the link as one: its find data
// carry no link's tag, so the probe made new is what keeps the file.)
TEST(WorkFolderBounds, WriteNothingThroughALinkAtTheWorkFolder) {
    char temp[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("PLOVEX_LINKED_TEMP", temp, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) GTEST_SKIP() << "run by through_a_link.sh";
    TemporaryFolderOverride variables(temp);
    const std::string work = std::string(temp) + "tar_tools\\";
    {
        WorkFolderBounds bounds(fs);
        EXPECT_TRUE(bounds.holds(work + "x.tar"));
        EXPECT_FALSE(bounds.holds(std::string(temp) + "x.tar"));
    }
    std::string bytes;
    ASSERT_TRUE(fs.readFileBytes(work + "bounds", 100, bytes));
    EXPECT_EQ(bytes, "theirs");
}

}  // namespace
