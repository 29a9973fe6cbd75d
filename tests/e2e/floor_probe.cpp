// Times, apart from any job, what every packing job does through the
// program's own Win32 layer besides the tool's work: the hidden start of the
// job's script over an empty names file (the interpreter, its console, the
// tool's start and the marker), and for each file of a folder the staging
// link and the after-tool check, made several at once as a job makes them.
// Between the two, the job's script over the staged names, started as a job
// starts it: a job without its window.
// The benchmark sets these beside the tool run directly, to tell how near a
// job comes to what it cannot do without.
//
//   floor_probe <work folder> <tool exe> <source folder> <starts>
//
// Prints one line of JSON: {"starts":[seconds...],"files":n,"links":seconds,
// "staged_run":seconds,"checks":seconds}; exits 1 with a message on anything
// a job would fail on.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../packing/job_script.h"
#include "../../packing/staging.h"
#include "../../packing/staging_folders.h"
#include "../../packing/work_folder.h"
#include "../../services/utf8_text.h"
#include "../../services/win32/batch_start.h"
#include "../../services/win32/concurrent_steps.h"
#include "../../services/win32/wide_path.h"
#include "../../services/win32/win32_file_operations.h"

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "floor_probe: %s\n", what.c_str());
    return 1;
}

double secondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER clockNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// One hidden start of the job's script, timed to the interpreter's end.
bool timeHiddenStart(Win32FileOperations& fs, const std::string& work, double& seconds) {
    const std::string marker = work + WorkFolder::kMarkerName;
    fs.deleteFile(marker);
    fs.deleteFile(work + WorkFolder::kArchiveName);
    const LARGE_INTEGER start = clockNow();
    HANDLE script = startBatchHidden(work + WorkFolder::kScriptName, work);
    if (!script) return false;
    WaitForSingleObject(script, INFINITE);
    seconds = secondsSince(start);
    CloseHandle(script);
    std::string status;
    return fs.readFileBytes(marker, 64, status) && toolSucceeded(status);
}

bool writeScript(Win32FileOperations& fs, const std::string& work, const std::vector<ToolName>& names) {
    const JobScript script = makeJobScript(names, false);
    return fs.writeFileBytes(work + WorkFolder::kNamesFileName, script.namesFile.data(), script.namesFile.size()) &&
           fs.writeFileBytes(work + WorkFolder::kScriptName, script.text.data(), script.text.size());
}

}  // namespace

int main() {
    int argc = 0;
    LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(utf8Of(wargv[i]));
    LocalFree(wargv);
    if (args.size() != 4) return fail("usage: floor_probe <work folder> <tool exe> <source folder> <starts>");
    const std::string work = withTrailingBackslash(args[0]);
    const std::string source = withTrailingBackslash(args[2]);
    const int starts = std::atoi(args[3].c_str());

    Win32FileOperations fs;
    if (!fs.createDirectory(work) ||
        !CopyFileW(wideOf(args[1]).c_str(), wideOf(work + WorkFolder::kToolProcessName).c_str(), TRUE))
        return fail("cannot set up the work folder");
    if (!writeScript(fs, work, {})) return fail("cannot write the script");

    std::string json = "{\"starts\":[";
    for (int i = 0; i < starts; ++i) {
        double seconds = 0;
        if (!timeHiddenStart(fs, work, seconds)) return fail("the script did not run the tool to success");
        char number[32];
        std::snprintf(number, sizeof number, "%s%.4f", i ? "," : "", seconds);
        json += number;
    }

    std::vector<FolderItem> listed;
    if (!fs.listFolder(args[2], listed, [] { return true; })) return fail("cannot list the source folder");
    struct Staged {
        std::string source, target;
    };
    std::vector<Staged> staged;
    std::vector<ToolName> names;
    const std::string staging = work + WorkFolder::kStagingFolderName + "\\";
    fs.createDirectory(staging);
    // Spread over the numbered folders as a job spreads its top-level files.
    StagingFolders folders(EntryStaging::kFolderLimit, 0);
    for (const FolderItem& item : listed) {
        if (item.isFolder) continue;
        for (const std::string& folder : folders.makeRoom("")) fs.createDirectory(staging + folder);
        staged.push_back(Staged{source + item.name, staging + std::to_string(folders.current()) + "\\" + item.name});
        names.push_back(ToolName{folders.current(), item.name});
    }

    // Made, and later checked, several at once, as a job makes them.
    std::vector<char> failed(staged.size(), 0);
    LARGE_INTEGER start = clockNow();
    runStepsConcurrently(
        staged.size(),
        [&](std::size_t i) {
            FileFacts facts;
            failed[i] = fs.createHardLink(staged[i].source, staged[i].target, facts) != LinkResult::Made;
        },
        [] {});
    const double links = secondsSince(start);
    for (std::size_t i = 0; i < staged.size(); ++i)
        if (failed[i]) return fail("cannot link " + staged[i].source);

    if (!writeScript(fs, work, names)) return fail("cannot write the script");
    double stagedRun = 0;
    if (!timeHiddenStart(fs, work, stagedRun) || !fs.fileExists(work + WorkFolder::kArchiveName))
        return fail("the script did not pack the staged names");

    start = clockNow();
    runStepsConcurrently(
        staged.size(),
        [&](std::size_t i) {
            FileFacts now, named;
            failed[i] = !fs.fileFactsForReadingThenDelete(staged[i].target, now) || now.heldForWriting ||
                        !fs.fileFacts(staged[i].source, named);
        },
        [] {});
    const double checks = secondsSince(start);
    for (std::size_t i = 0; i < staged.size(); ++i)
        if (failed[i]) return fail("cannot check " + staged[i].target);

    fs.deleteDirectoryTree(work);
    std::printf("%s],\"files\":%u,\"links\":%.4f,\"staged_run\":%.4f,\"checks\":%.4f}\n", json.c_str(),
                static_cast<unsigned>(staged.size()), links, stagedRun, checks);
    return 0;
}
