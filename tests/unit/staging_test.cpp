// How a job stages its entries: a link or a copy for each file, the
// numbered staging folders, the names the tool is given and the bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../packing/pack_job.h"
#include "../../packing/system_folder.h"
#include "fake_list_rows.h"
#include "fake_platform.h"
#include "job_test_constants.h"

namespace {

using namespace job_test;

// A job over files on C: (the temporary folder's volume) and D:, and what
// the tool was given.
struct StagedJob {
    StagedJob() {
        // C: holds the temporary folder; D: is another volume.
        sys.folders.insert({"C:\\in\\", "C:\\other\\", "D:\\src\\"});
        sys.answer = "D:\\out\\backup.tar";
    }
    void add(const std::string& path, const std::string& bytes, bool readOnly = false) {
        sys.files[path] = {bytes, readOnly};
        files.addFile(path);
    }
    void run() {
        sys.onEvents = [&] {
            if (sys.files.count(kWork + "names")) names = sys.files[kWork + "names"].bytes;
            if (sys.files.count(kWork + "tar.bat")) script = sys.files[kWork + "tar.bat"].bytes;
            // Until the script has ended: the checks after it delete the links.
            if (sys.files.count(kWork + "tar.bat") && !sys.scriptEnded) staged = stagedIn("");
        };
        job.run();
    }
    // The files staged below `folder` of the staging folder, by path there.
    std::vector<std::string> stagedIn(const std::string& folder) const {
        std::vector<std::string> found;
        for (const auto& file : sys.files)
            if (FakePlatform::startsWith(file.first, kStaging + folder)) found.push_back(file.first.substr(kStaging.size()));
        return found;
    }
    bool packedWhole() const { return sys.progress.back() == 100 && sys.shownRows.empty(); }
    std::size_t filesStored() const {
        std::size_t stored = 0;
        for (const std::string& member : sys.toolStored) stored += member.back() != '\\';
        return stored;
    }

    FakeListRows rows;
    FileList files{rows};
    FakePlatform sys;
    PackJob job{files, sys, sys, sys, sys, kPayload, sys.stop};
    std::string names, script;
    std::vector<std::string> staged;  // as the tool finds it
};

class Staging : public ::testing::Test, protected StagedJob {};

// ---- a link or a copy, file by file ------------------------------------------

struct LinkCase {
    const char* what;
    const char* source;
    bool readOnly;
    std::function<void(FakePlatform&)> arrange;
    bool linkTried;
    bool linked;
    bool copyTried;
    bool packed;
};

const LinkCase kLinkCases[] = {
    {"writable file on the work folder's volume", "C:\\in\\a.txt", false, [](FakePlatform&) {}, true, true, false,
     true},
    {"read-only file", "C:\\in\\a.txt", true, [](FakePlatform&) {}, false, false, true, true},
    {"file on another volume", "D:\\src\\a.txt", false, [](FakePlatform&) {}, false, false, true, true},
    {"file system that refuses links", "C:\\in\\a.txt", false, [](FakePlatform& s) { s.linksRefused = true; }, true,
     false, true, true},
    // Neither is staged: the tool could not read the one, and the other's
    // bytes may be changing as they are read.
    {"file another program holds open", "C:\\in\\a.txt", false,
     [](FakePlatform& s) { s.locked.insert("C:\\in\\a.txt"); }, true, false, false, false},
    {"file another program writes", "C:\\in\\a.txt", false,
     [](FakePlatform& s) { s.written.insert("C:\\in\\a.txt"); }, true, false, false, false},
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.what; }

class LinkOrCopy : public Staging, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkOrCopy, StagesEachFileAsALinkOnlyWhereThatLeavesTheUsersFileAlone) {
    const LinkCase& c = GetParam();
    add(c.source, "alpha", c.readOnly);
    c.arrange(sys);
    run();
    const std::string target = kStaging + "0\\a.txt";
    EXPECT_EQ(sys.countOf(std::string("link ") + c.source + " > " + target), c.linkTried ? 1u : 0u);
    EXPECT_EQ(sys.linkedTo.count(target), c.linked ? 1u : 0u);
    EXPECT_EQ(sys.countOf(std::string("copy ") + c.source + " > " + target), c.copyTried ? 1u : 0u);
    EXPECT_EQ(packedWhole(), c.packed);
    EXPECT_EQ(sys.files.count("D:\\out\\backup.tar"), c.packed ? 1u : 0u);
    // The user's file is as it was, its attribute included; the clean-up
    // took the staged name away.
    EXPECT_EQ(sys.files[c.source].bytes, "alpha");
    EXPECT_EQ(sys.files[c.source].readOnly, c.readOnly);
    EXPECT_FALSE(sys.exists(kWork));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkOrCopy, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(Staging, FileAnotherProgramWritesIsLeftOutTheRestOfItsFolderStillLinked) {
    sys.folders.insert("C:\\in\\tree\\");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        sys.files[std::string("C:\\in\\tree\\") + name] = {name, false};
    sys.written.insert("C:\\in\\tree\\a.txt");
    files.addFile("C:\\in\\tree");
    run();
    EXPECT_EQ(sys.indexOf("copy C:\\in\\tree\\a.txt > " + kStaging + "0\\tree\\a.txt"), -1);
    EXPECT_EQ(sys.countOf("link C:\\in\\tree\\b.txt > " + kStaging + "0\\tree\\b.txt"), 1u);
    EXPECT_EQ(sys.countOf("link C:\\in\\tree\\c.txt > " + kStaging + "0\\tree\\c.txt"), 1u);
    EXPECT_EQ(sys.linkedTo.size(), 2u);
    // The folder is packed in part, and shown.
    EXPECT_EQ(sys.shownRows, std::vector<int>{0});
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 2");
}

// A reader that does not share deletion (as fopen opens a file) opens a
// linked file while the tool runs: the file is packed and the job green,
// its staged name left, since it cannot go. The next job, the reader still
// there, works around it and is complete; the one after the reader let go
// removes it.
TEST_F(Staging, ReaderKeepingAStagedNameIsNoWriterAndTheNextJobsWorkAroundIt) {
    sys.folders.insert("C:\\in\\tree\\");
    std::vector<std::string> expected = {"c.txt"};
    for (int i = 0; i < 200; ++i) {
        const std::string name = "f" + std::to_string(1000 + i) + ".txt";
        sys.files["C:\\in\\tree\\" + name] = {name, false};
        expected.push_back("tree\\" + name);
    }
    files.addFile("C:\\in\\tree");
    add("C:\\in\\c.txt", "c");
    const std::string read = "C:\\in\\tree\\f1100.txt";
    const std::string left = kStaging + "1\\tree\\f1100.txt";
    sys.openedToReadWhenRead.insert(read);
    const auto packedComplete = [&] {
        sys.files.erase("D:\\out\\backup.tar");
        run();
        std::vector<std::string> stored;
        for (const std::string& member : sys.toolStored)
            if (member.back() != '\\') stored.push_back(member);
        std::sort(stored.begin(), stored.end());
        EXPECT_TRUE(packedWhole());
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 201");
        EXPECT_EQ(sys.files[read].bytes, "f1100.txt");
    };
    {
        SCOPED_TRACE("the reader joining");
        packedComplete();
        EXPECT_TRUE(sys.files.count(left));
        EXPECT_EQ(sys.readers, std::set<std::string>{read});
    }
    sys.openedToReadWhenRead.clear();
    {
        SCOPED_TRACE("the reader still there");
        packedComplete();
        EXPECT_TRUE(sys.files.count(left));
    }
    sys.readers.clear();
    {
        SCOPED_TRACE("the reader gone");
        packedComplete();
        EXPECT_FALSE(sys.exists(kWork));
    }
}

TEST_F(Staging, ReadOnlyCopyIsNeverReadOnlyItself) {
    add("C:\\in\\ro.txt", "protected", true);
    sys.onEvents = [&] {
        auto staged = sys.files.find(kStaging + "0\\ro.txt");
        if (staged != sys.files.end()) {
            EXPECT_FALSE(staged->second.readOnly);
        }
    };
    job.run();
    EXPECT_EQ(sys.countOf("copy C:\\in\\ro.txt > " + kStaging + "0\\ro.txt"), 1u);
    EXPECT_TRUE(packedWhole());
}

TEST_F(Staging, FolderIsLinkedFileByFileItsReadOnlyFilesCopied) {
    sys.folders.insert("C:\\in\\tree\\");
    sys.files["C:\\in\\tree\\a.txt"] = {"a", false};
    sys.files["C:\\in\\tree\\b.txt"] = {"b", true};
    sys.files["C:\\in\\tree\\c.txt"] = {"c", false};
    files.addFile("C:\\in\\tree");
    run();
    EXPECT_EQ(sys.countOf("link C:\\in\\tree\\a.txt > " + kStaging + "0\\tree\\a.txt"), 1u);
    EXPECT_EQ(sys.countOf("copy C:\\in\\tree\\b.txt > " + kStaging + "0\\tree\\b.txt"), 1u);
    EXPECT_EQ(sys.countOf("link C:\\in\\tree\\c.txt > " + kStaging + "0\\tree\\c.txt"), 1u);
    EXPECT_TRUE(sys.files["C:\\in\\tree\\b.txt"].readOnly);
    EXPECT_TRUE(packedWhole());
}

TEST_F(Staging, RefusedLinkIsNotAskedForAgainWithinTheEntry) {
    // More files than the links asked for at once: the first refusal is
    // known before the rest of the folder is staged.
    const std::size_t count = 1500;
    sys.folders.insert("C:\\in\\tree\\");
    for (std::size_t i = 0; i < count; ++i) sys.files["C:\\in\\tree\\" + std::to_string(1000 + i)] = {"f", false};
    files.addFile("C:\\in\\tree");
    sys.linksRefused = true;
    run();
    std::size_t links = 0, copies = 0, linksAfterACopy = 0;
    for (const std::string& line : sys.log) {
        const bool link = line.compare(0, 5, "link ") == 0;
        links += link;
        linksAfterACopy += link && copies > 0;
        copies += line.compare(0, 5, "copy ") == 0 && line.find(" > " + kStaging) != std::string::npos;
    }
    EXPECT_LT(links, count);
    EXPECT_EQ(linksAfterACopy, 0u);
    EXPECT_EQ(copies, count);
    EXPECT_TRUE(packedWhole());
}

// ---- numbered staging folders ------------------------------------------------------

TEST_F(Staging, EntriesAndALargeFolderAreSpreadOverFoldersOfSixtyFour) {
    for (int i = 0; i < 63; ++i) add("C:\\in\\f" + std::to_string(100 + i), "f");
    sys.folders.insert({"C:\\in\\tree\\", "C:\\in\\tree\\sub\\"});
    for (int i = 0; i < 100; ++i) sys.files["C:\\in\\tree\\g" + std::to_string(100 + i)] = {"g", false};
    sys.files["C:\\in\\tree\\sub\\deep"] = {"d", false};
    files.addFile("C:\\in\\tree");
    add("C:\\in\\last", "l");
    run();
    ASSERT_TRUE(packedWhole());
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 165");

    // Folder 0: 63 files and "tree" at the top, 64 entries of "tree". The
    // rest of "tree" goes on in folder 1, where "last" follows; the tool is
    // given "tree" in each, to walk.
    std::string expected = "-C\nfiles/0\n";
    for (int i = 0; i < 63; ++i) expected += "f" + std::to_string(100 + i) + "\n";
    expected += "tree\n-C\n../1\ntree\nlast\n";
    EXPECT_EQ(names, expected);
    EXPECT_NE(std::find(sys.log.begin(), sys.log.end(), "mkdir " + kStaging + "1\\tree"), sys.log.end());
    // What the walks store: every file once, "tree" and "tree\sub" once.
    const std::vector<std::string>& stored = sys.toolStored;
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "tree\\"), 1);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "tree\\sub\\"), 1);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "tree\\sub\\deep"), 1);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "tree\\g199"), 1);
    EXPECT_EQ(stored.size(), 167u);
}

TEST_F(Staging, NamesApartOnlyInLetterCaseGoInSeparateFoldersAndBothArePacked) {
    add("C:\\in\\Same.txt", "first");
    add("C:\\other\\same.txt", "second");
    run();
    EXPECT_TRUE(packedWhole());
    EXPECT_EQ(staged, (std::vector<std::string>{"0\\Same.txt", "1\\same.txt"}));
    EXPECT_EQ(names, "-C\nfiles/0\nSame.txt\n-C\n../1\nsame.txt\n");
    // The taken name did not pass for a file system without links.
    EXPECT_EQ(sys.linkedTo.size(), 2u);
}

TEST_F(Staging, NamesApartOnlyInLetterCaseAreBothPackedWhicheverIsLinkedFirst) {
    add("C:\\in\\Same.txt", "first");
    add("C:\\in\\between.txt", "b");
    add("C:\\other\\same.txt", "second");
    sys.stepsBackwards = true;
    run();
    EXPECT_TRUE(packedWhole());
    EXPECT_EQ(staged, (std::vector<std::string>{"0\\between.txt", "0\\same.txt", "1\\Same.txt"}));
    EXPECT_EQ(names, "-C\nfiles/1\nSame.txt\n-C\n../0\nbetween.txt\nsame.txt\n");
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 3");
}

// ---- a batch of links settled in the middle of an entry ------------------------

// Links are made a batch at a time; one refused there because its name is
// taken sends its file on to the next numbered folder, whatever entry is
// being staged when the batch settles. The entry being staged must still be
// named in the folder each of its files went into.
struct SettledMidEntryJob : StagedJob {
    // `ahead` top-level files, the first two apart only in letter case, then
    // a folder of `inFolder` files (or, not `asFolder`, that many more
    // top-level files).
    void arrange(std::size_t ahead, std::size_t inFolder, bool asFolder) {
        addOnItsOwn("C:\\in\\", "Readme.txt");
        addOnItsOwn("C:\\other\\", "README.txt");
        for (std::size_t i = 2; i < ahead; ++i) addOnItsOwn("C:\\in\\", "a" + std::to_string(1000 + i) + ".txt");
        if (asFolder) sys.folders.insert("C:\\in\\tree\\");
        for (std::size_t i = 0; i < inFolder; ++i) {
            const std::string name = "f" + std::to_string(10000 + i).substr(1) + ".txt";
            if (!asFolder) {
                addOnItsOwn("C:\\in\\", name);
                continue;
            }
            sys.files["C:\\in\\tree\\" + name] = {"f", false};
            expected.push_back("tree\\" + name);
        }
        if (asFolder) files.addFile("C:\\in\\tree");
    }
    void addOnItsOwn(const std::string& folder, const std::string& name) {
        add(folder + name, "f");
        expected.push_back(name);
    }
    // Every file dropped is stored, once, nothing else is, and the job says so.
    void expectEveryFileStored() {
        std::vector<std::string> stored;
        for (const std::string& member : sys.toolStored)
            if (member.back() != '\\') stored.push_back(member);
        std::sort(stored.begin(), stored.end());
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> lost, extra;
        std::set_difference(expected.begin(), expected.end(), stored.begin(), stored.end(), std::back_inserter(lost));
        std::set_difference(stored.begin(), stored.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        EXPECT_EQ(stored, expected) << "not stored: " << joined(lost) << "; stored besides: " << joined(extra)
                                    << "\nnames:\n" << names;
        EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of " + std::to_string(expected.size()));
        EXPECT_TRUE(packedWhole()) << (sys.shownRows.empty() ? std::string("no row shown")
                                                             : "row " + std::to_string(sys.shownRows[0]) + " shown");
    }
    static std::string joined(const std::vector<std::string>& parts) {
        std::string text;
        for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
        return text.empty() ? "none" : text;
    }
    std::vector<std::string> expected;
};

class SettledMidEntry : public ::testing::Test, protected SettledMidEntryJob {};

TEST_F(SettledMidEntry, FolderStagedAcrossTheBatchIsNamedInEveryFolderItWentInto) {
    arrange(64, 600, true);
    run();
    expectEveryFileStored();
    // "tree\f0448.txt" is the file whose link filled the batch.
    EXPECT_NE(std::find(staged.begin(), staged.end(), "8\\tree\\f0448.txt"), staged.end());
    EXPECT_NE(names.find("-C\n../8\ntree\n"), std::string::npos) << names;
}

// Cut across where it is a file on its own: a wrong folder would send the
// tool after a name that is not there.
TEST_F(SettledMidEntry, FileOnItsOwnStagedAcrossTheBatchIsNamedInItsFolder) {
    arrange(2, 600, false);
    run();
    expectEveryFileStored();
}

// The batch ends wherever the files ahead of the folder put it: around both
// places where it meets a numbered folder's first file, and between.
TEST(SettledMidEntrySweep, EveryFileIsStoredWhereverTheBatchEndsInTheFolder) {
    std::vector<std::size_t> aheads = {2, 30, 100};
    for (std::size_t ahead = 56; ahead <= 72; ++ahead) aheads.push_back(ahead);
    for (std::size_t ahead = 120; ahead <= 136; ++ahead) aheads.push_back(ahead);
    for (const std::size_t ahead : aheads) {
        SCOPED_TRACE("files ahead of the folder: " + std::to_string(ahead));
        SettledMidEntryJob job;
        job.arrange(ahead, 530 - ahead, true);
        job.run();
        job.expectEveryFileStored();
    }
}

// A file system without links refuses the whole first batch; it settles
// while the folder's file past it is placed. Each copy that then fails
// gives its reason to its own entry and path: the file on its own ahead of
// the folder, a file in the batch and the file being placed all differ.
TEST_F(Staging, CopiesAfterARefusedBatchKeepEachTheirOwnReason) {
    sys.linksRefused = true;
    add("C:\\in\\a.txt", "a");
    sys.written.insert("C:\\in\\a.txt");
    sys.folders.insert("C:\\in\\tree\\");
    for (int i = 0; i < 600; ++i)
        sys.files["C:\\in\\tree\\f" + std::to_string(10000 + i).substr(1) + ".txt"] = {"f", false};
    files.addFile("C:\\in\\tree");
    // The batch's 512 links: a.txt's and the folder's first 511 files'.
    const std::string inBatch = "C:\\in\\tree\\f0005.txt";
    const std::string placedAfter = "C:\\in\\tree\\f0511.txt";
    sys.locked.insert(inBatch);
    sys.failing[placedAfter] = FileFailure::AccessDenied;
    run();
    // The batch settled as it was placed: its entry knew links are refused.
    const auto linksAskedFor = [this](const std::string& source) {
        return std::count_if(sys.log.begin(), sys.log.end(), [&source](const std::string& line) {
            return FakePlatform::startsWith(line, "link " + source + " > ");
        });
    };
    EXPECT_EQ(linksAskedFor("C:\\in\\tree\\f0510.txt"), 1);
    EXPECT_EQ(linksAskedFor(placedAfter), 0);
    const JobReport& report = sys.reports.back();
    ASSERT_EQ(report.entries.size(), 2u);
    EXPECT_EQ(report.entries[0].row, 0);
    EXPECT_EQ(report.entries[0].reason, EntryReason::HeldForWriting);
    const EntryOutcome& tree = report.entries[1];
    EXPECT_EQ(tree.row, 1);
    EXPECT_EQ(tree.reason, EntryReason::PartLeftOut);
    using Parts = std::vector<std::pair<std::string, EntryReason>>;
    Parts leftOut;
    for (const LeftOut& part : tree.leftOut) leftOut.emplace_back(part.path, part.reason);
    EXPECT_EQ(leftOut, (Parts{{"tree\\f0005.txt", EntryReason::Locked}, {"tree\\f0511.txt", EntryReason::NoRights}}));
    EXPECT_EQ(tree.leftOutCount, 2u);
}

// Names the previous job's clean-up could not delete (a reader held them):
// at the top of a numbered folder, and inside a dropped folder's. They are
// neither in the way of this job nor in its archive, and stay for a later
// clean-up.
TEST_F(SettledMidEntry, LeftoversThePreviousCleanUpCouldNotDeleteAreWorkedAround) {
    const std::vector<std::string> leftovers = {kStaging + "0\\a1010.txt", kStaging + "1\\tree\\f0003.txt",
                                                kStaging + "7\\tree\\f0400.txt"};
    sys.folders.insert({kWork, kStaging, kStaging + "0\\", kStaging + "1\\", kStaging + "1\\tree\\",
                        kStaging + "7\\", kStaging + "7\\tree\\"});
    for (const std::string& path : leftovers) {
        sys.files[path] = {"old", false};
        sys.undeletable.insert(path);
    }
    arrange(64, 600, true);
    run();
    expectEveryFileStored();
    for (const std::string& path : leftovers) EXPECT_EQ(sys.files[path].bytes, "old");
    EXPECT_EQ(sys.linkedTo.size(), 664u);
    for (const auto& link : sys.linkedTo) EXPECT_FALSE(sys.files.count(link.first)) << link.first;
}

TEST_F(Staging, TopLevelFolderWordMakesEveryNameLiteralInOneFolder) {
    add("C:\\in\\-C", "c");
    for (int i = 0; i < 70; ++i) add("C:\\in\\n" + std::to_string(100 + i), "n");
    add("C:\\other\\-c", "lower case");
    run();
    EXPECT_NE(script.find("\r\n.\\quib_tar -cf \"archive.tar\" -C files/0 --null -T names 2>nul\r\n"), std::string::npos)
        << script;
    std::string expected = std::string("-C") + '\0';
    for (int i = 0; i < 70; ++i) expected += "n" + std::to_string(100 + i) + '\0';
    EXPECT_EQ(names, expected);
    // With one folder there is no second place for a name apart only in case.
    EXPECT_EQ(sys.shownRows, std::vector<int>{71});
    for (const std::string& path : staged) EXPECT_EQ(path.compare(0, 2, "0\\"), 0) << path;
    EXPECT_EQ(staged.size(), 71u);
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 71");
}

// Read literally, all names lie in one folder: it too is one no leftover is in.
TEST_F(Staging, LiteralNamesGoPastAFolderTheCleanUpHadToLeave) {
    sys.folders.insert({kWork, kStaging, kStaging + "0\\"});
    sys.files[kStaging + "0\\-C"] = {"old", false};
    sys.undeletable.insert(kStaging + "0\\-C");
    add("C:\\in\\-C", "c");
    add("C:\\in\\n", "n");
    run();
    EXPECT_TRUE(packedWhole());
    const std::size_t toolLine = script.find(".\\quib_tar");
    ASSERT_NE(toolLine, std::string::npos);
    EXPECT_EQ(script.substr(toolLine, script.find("\r\n", toolLine) - toolLine),
              ".\\quib_tar -cf \"archive.tar\" -C files/1 --null -T names 2>nul");
    EXPECT_EQ(staged, (std::vector<std::string>{"0\\-C", "1\\-C", "1\\n"}));
    EXPECT_EQ(sys.toolStored, (std::vector<std::string>{"-C", "n"}));
    EXPECT_EQ(sys.files[kStaging + "0\\-C"].bytes, "old");
}

// Handed to the concurrent steps, which may take them last first; the
// whole deletion comes once all are done.
TEST_F(Staging, CleanUpDeletesTheStagingFoldersSeveralAtOnceDispatchingMeanwhile) {
    for (int i = 0; i < 200; ++i) add("C:\\in\\f" + std::to_string(100 + i), "f");
    sys.msPerTreeDeletion = 60;
    sys.stepsBackwards = true;
    job.run();
    ASSERT_TRUE(packedWhole());
    const std::ptrdiff_t moved = sys.indexOf("progress 95");
    std::vector<std::string> after;
    for (std::size_t i = static_cast<std::size_t>(moved); i < sys.log.size(); ++i)
        if (sys.log[i].compare(0, 6, "deltre") == 0 || sys.log[i] == "events") after.push_back(sys.log[i]);
    EXPECT_EQ(after, (std::vector<std::string>{"deltree " + kStaging + "3", "events", "deltree " + kStaging + "2",
                                               "events", "deltree " + kStaging + "1", "events",
                                               "deltree " + kStaging + "0", "events", "deltree " + kWork}));
    EXPECT_FALSE(sys.exists(kWork));
}

// A dropped folder of many thousand files: the window answers while it is
// listed, however long one listing takes.
TEST_F(Staging, SurveyOfALargeFolderDispatchesEventsAsItLists) {
    sys.folders.insert("C:\\in\\many\\");
    for (int i = 0; i < 1000; ++i) sys.files["C:\\in\\many\\f" + std::to_string(10000 + i)] = {"x", false};
    files.addFile("C:\\in\\many");
    sys.msPerListedEntry = 2;
    run();
    ASSERT_TRUE(packedWhole());
    const std::ptrdiff_t listed = sys.indexOf("progress 50");
    std::vector<unsigned long long> during;
    for (std::size_t i = 0; i < sys.eventTimes.size(); ++i)
        if (sys.eventLogIndex[i] < listed) during.push_back(sys.eventTimes[i]);
    ASSERT_GE(during.size(), 2u);
    EXPECT_GE(during.back(), 2000u);
    for (std::size_t i = 1; i < during.size(); ++i) EXPECT_LE(during[i] - during[i - 1], 60u) << i;
}

// ---- the bar ----------------------------------------------------------------------------

TEST_F(Staging, BarFollowsTheBytesStagedThenTheArchiveAndOnlyRises) {
    add("D:\\src\\big.bin", std::string(1000, 'b'));
    add("C:\\in\\small.bin", std::string(1000, 's'));
    sys.pieceBytes = 250;
    // 2,000 bytes in two files: five blocks of data, two headers, two end
    // blocks: one record of 10,240 bytes expected.
    sys.archiveGrowth = {2048, 1024, 6144, 9000};
    sys.toolRunsAtWait = 6;
    run();
    EXPECT_EQ(sys.progress, (std::vector<int>{20,
                                              // the copy, piece by piece, then the link at once
                                              23, 27, 31, 35, 49,
                                              50,
                                              // 2,048 then 6,144 and 9,000 of 10,240; 1,024 is no step back
                                              54, 62, 67,
                                              // the archive copied onto D: in one piece
                                              70, 74, 75, 95, 100}));
}

TEST_F(Staging, FailedJobKeepsItsBarWhereItStopped) {
    add("D:\\src\\big.bin", std::string(1000, 'b'));
    sys.pieceBytes = 500;
    sys.tool = FakePlatform::Tool::EndsWithoutMarker;
    run();
    EXPECT_EQ(sys.progress, (std::vector<int>{20, 35, 49, 50}));
    EXPECT_EQ(sys.log[sys.log.size() - 2], "failed");
}

}  // namespace

namespace {

TEST(SystemFolder, PathsInARedirectedSystemFolderGoThroughTheSysnativeAlias) {
    struct Row {
        const char* path;
        const char* redirected;
        const char* reached;
    };
    const Row rows[] = {
        {"C:\\Windows\\System32\\drivers", "C:\\Windows\\system32", "C:\\Windows\\Sysnative\\drivers"},
        {"c:\\windows\\SYSTEM32", "C:\\Windows\\system32", "C:\\Windows\\Sysnative"},
        // Left unredirected by Windows, and the same folder through the alias.
        {"C:\\Windows\\System32\\drivers\\etc\\hosts", "C:\\Windows\\system32",
         "C:\\Windows\\Sysnative\\drivers\\etc\\hosts"},
        {"C:\\Windows\\System32x\\a", "C:\\Windows\\system32", "C:\\Windows\\System32x\\a"},
        {"C:\\Windows\\SysWOW64\\a.dll", "C:\\Windows\\system32", "C:\\Windows\\SysWOW64\\a.dll"},
        {"D:\\Windows\\System32\\a", "C:\\Windows\\system32", "D:\\Windows\\System32\\a"},
        // A 64-bit program, or 32-bit Windows: nothing is redirected.
        {"C:\\Windows\\System32\\drivers", "", "C:\\Windows\\System32\\drivers"},
        // Windows installed in a folder named in Hangul ("윈도우").
        {"C:\\\xEC\x9C\x88\xEB\x8F\x84\xEC\x9A\xB0\\System32\\a", "C:\\\xEC\x9C\x88\xEB\x8F\x84\xEC\x9A\xB0\\System32",
         "C:\\\xEC\x9C\x88\xEB\x8F\x84\xEC\x9A\xB0\\Sysnative\\a"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(pathPastRedirection(row.path, row.redirected), row.reached) << row.path;
}

TEST_F(Staging, DroppedSystemFolderOfA32BitProgramIsReadWhereTheUserSawIt) {
    sys.redirected = "C:\\Windows\\system32";
    // What the user sees; a 32-bit program asking for System32 is shown
    // SysWOW64's nearly empty twin, as the fake's own System32 stands for.
    sys.folders.insert({"C:\\Windows\\", "C:\\Windows\\Sysnative\\", "C:\\Windows\\Sysnative\\drivers\\",
                        "C:\\Windows\\System32\\", "C:\\Windows\\System32\\drivers\\"});
    sys.files["C:\\Windows\\Sysnative\\drivers\\disk.sys"] = {"64-bit driver", false};
    files.addFile("C:\\Windows\\System32\\drivers");
    run();
    EXPECT_TRUE(packedWhole());
    EXPECT_EQ(staged, (std::vector<std::string>{"0\\drivers\\disk.sys"}));
    EXPECT_EQ(sys.files["D:\\out\\backup.tar"].bytes, "tar of 1");
    EXPECT_EQ(files.entry(0).memberName, "drivers");
}

}  // namespace

namespace {

// The tool reads its names in UTF-8 on every Windows: the names file is the
// names' own UTF-8 text, whatever their script. A name the system gave with
// an unpaired UTF-16 surrogate (its unit kept as three bytes of its own) has
// no UTF-8 spelling: it counts as not packed, on its own or in a folder,
// though the file is there, and the rest is packed.
TEST(ToolNames, AreTheUtf8TextOfTheStagedNamesAndALoneSurrogateIsNotPacked) {
    const std::string zhong = "\xE4\xB8\xAD", bo = "\xEB\xB3\xB4", smile = "\xF0\x9F\x98\x80";
    const std::string nandu = "\xC3\x91" "and\xC3\xBA.txt";
    const std::string lone = "\xED\xA0\x80";  // U+D800 alone
    struct Row {
        const char* what;
        std::vector<std::string> dropped;  // below D:\src\ ("tree" is the folder)
        std::vector<int> shownRows;
        const char* archive;
        std::string names;
    };
    const Row rows[] = {
        {"Chinese, Hangul, emoji and Latin names, and a folder of them",
         {zhong + ".txt", bo + smile + ".txt", nandu, "tree"}, {}, "tar of 4",
         "-C\nfiles/0\n" + zhong + ".txt\n" + bo + smile + ".txt\n" + nandu + "\ntree\n"},
        {"a dropped name with a lone surrogate", {"a" + lone + ".txt", zhong + ".txt"}, {0}, "tar of 1",
         "-C\nfiles/0\n" + zhong + ".txt\n"},
        {"a lone surrogate inside a dropped folder", {"odd", zhong + ".txt"}, {0}, "tar of 2",
         "-C\nfiles/0\nodd\n" + zhong + ".txt\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakePlatform sys;
        sys.folders.insert({"D:\\src\\", "D:\\src\\tree\\", "D:\\src\\odd\\"});
        for (const std::string& name : {zhong + ".txt", bo + smile + ".txt", nandu,
                                        "tree\\" + zhong + ".txt", "a" + lone + ".txt", "odd\\" + lone + ".txt",
                                        std::string("odd\\b.txt")})
            sys.files["D:\\src\\" + name] = {"bytes", false};
        sys.answer = "D:\\out\\" + bo + ".tar";
        std::string names;
        sys.onEvents = [&] {
            if (sys.files.count(kWork + "names")) names = sys.files[kWork + "names"].bytes;
        };
        FakeListRows listRows;
        FileList list{listRows};
        for (const std::string& name : row.dropped) list.addFile("D:\\src\\" + name);
        PackJob job{list, sys, sys, sys, sys, kPayload, sys.stop};
        job.run();
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(sys.shownRows, row.shownRows);
        EXPECT_EQ(sys.countOf("failed"), row.shownRows.empty() ? 0u : 1u);
        // The destination's name may hold any character: the move gives it.
        EXPECT_EQ(sys.files["D:\\out\\" + bo + ".tar"].bytes, row.archive);
    }
}

}  // namespace
