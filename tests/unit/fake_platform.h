#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../packing/job_view.h"
#include "../../packing/save_dialog.h"
#include "../../packing/stop_request.h"
#include "../../services/file_operations.h"
#include "../../services/process_operations.h"

// An in-memory file system, a scripted tool run, the job's view and the save
// dialog, all writing to one log so tests can check the order of steps.
class FakePlatform : public FileOperations, public ProcessOperations, public JobView, public SaveDialog {
public:
    struct File {
        std::string bytes;
        bool readOnly = false;
        bool temporary = false;  // made as a copy to be read once and deleted
        unsigned long long lastWrite = 0;
        bool operator==(const File& other) const {
            return bytes == other.bytes && readOnly == other.readOnly && lastWrite == other.lastWrite;
        }
    };
    enum class Tool { Packs, EndsWithoutMarker, WritesMarkerOnly, NeverStarts };

    static constexpr const char* kTemp = "C:\\temp\\";

    FakePlatform() { folders = {"C:\\", "C:\\temp\\", "D:\\", "D:\\out\\"}; }

    // FileOperations
    std::string tempFolderPath() override { return temp; }
    bool createDirectory(const std::string& path) override {
        log.push_back("mkdir " + path);
        if (failsWith(path)) return false;
        if (taken(path) || !folders.count(parentOf(path))) return fail(FileFailure::Exists);
        folders.insert(withSlash(path));
        return true;
    }
    // Through a link on the way, into what it leads to.
    bool writeFileBytes(const std::string& path, const void* bytes, std::size_t size) override {
        log.push_back("write " + path);
        if (failsWith(path)) return false;
        const std::string at = behind(path);
        if (!folders.count(parentOf(at)) || folders.count(withSlash(at))) return fail(FileFailure::Other);
        // A running tool holds its own program file.
        if (leftoverTools > 0 && memberOf(at) == "quib_tar.exe") return false;
        files[at] = File{std::string(static_cast<const char*>(bytes), size), false};
        return true;
    }
    bool createNewFile(const std::string& path) override {
        log.push_back("new " + path);
        if (failsWith(path)) return false;
        const std::string at = behind(path);
        if (taken(at)) return fail(FileFailure::Exists);
        if (!folders.count(parentOf(at))) return fail(FileFailure::Other);
        files[at] = File{"", false};
        return true;
    }
    // Renames within one drive only.
    bool moveFile(const std::string& source, const std::string& target) override {
        log.push_back("move " + source + " > " + target);
        if (!files.count(source) || taken(target) || !folders.count(parentOf(target)) ||
            source.compare(0, 3, target, 0, 3) != 0)
            return fail(FileFailure::Other);
        // A rename keeps the file's identity.
        const std::string identity = identityOf(source);
        files[target] = files[source];
        files.erase(source);
        identities[identityKey(target)] = identity;
        return true;
    }
    bool replaceFile(const std::string& source, const std::string& target) override {
        log.push_back("replace " + source + " > " + target);
        replaceTimes.push_back(clock);
        if (failsWith(target)) return false;
        if (lockedUntil.count(target) && clock < lockedUntil[target]) return fail(FileFailure::InUse);
        if (!files.count(source)) return fail(FileFailure::NotFound);
        if (folders.count(withSlash(target))) return fail(FileFailure::IsFolder);
        if (files.count(target) && files[target].readOnly) return fail(FileFailure::ReadOnly);
        files[target] = files[source];
        files.erase(source);
        return true;
    }
    bool deleteFile(const std::string& path) override {
        auto found = files.find(path);
        if (found == files.end() || found->second.readOnly || deletionRefused(path)) return false;
        log.push_back("delete " + path);
        files.erase(found);
        return true;
    }
    bool fileExists(const std::string& path) override {
        log.push_back("exists " + path);
        clock += msPerLookUp;
        return taken(path);
    }
    // As on Windows, names that differ only in letter case are one name.
    bool taken(const std::string& path) const {
        const std::string wanted = upper(withSlash(replacedPrefix(normal(path), otherPaths)));
        for (const auto& file : files)
            if (sameFolded(file.first, wanted)) return true;
        for (const std::string& folder : folders)
            if (sameFolded(folder, wanted)) return true;
        for (const auto& link : linkTargets)
            if (sameFolded(link.first, wanted)) return true;
        return false;
    }
    // `wanted` is folded and ends in a backslash. Most paths differ from it
    // in length or in their last character: told apart before the whole of
    // each is folded, which jobs of a thousand files would wait on.
    static bool sameFolded(const std::string& stored, const std::string& wanted) {
        const bool slashed = !stored.empty() && stored.back() == '\\';
        if (stored.size() + (slashed ? 0 : 1) != wanted.size()) return false;
        if (wanted.size() >= 2) {
            // Only a-z fold among single bytes.
            const unsigned char last = static_cast<unsigned char>(stored[wanted.size() - 2]);
            const unsigned char other = static_cast<unsigned char>(wanted[wanted.size() - 2]);
            if (last < 0x80 && other < 0x80 && (last >= 'a' && last <= 'z' ? last - 'a' + 'A' : last) != other)
                return false;
        }
        return upper(withSlash(stored)) == wanted;
    }
    // A link given is removed itself; one in the tree is not followed.
    bool deleteDirectoryTree(const std::string& path) override {
        log.push_back("deltree " + path);
        clock += msPerTreeDeletion;
        if (linkTargets.erase(withoutSlash(path))) return true;
        std::string folder = withSlash(behind(path));
        if (!folders.count(folder)) return false;
        for (auto it = linkTargets.lower_bound(folder); it != linkTargets.end() && startsWith(it->first, folder);)
            it = linkTargets.erase(it);
        for (auto it = files.lower_bound(folder); it != files.end() && startsWith(it->first, folder);) {
            if (it->second.readOnly || deletionRefused(it->first)) return false;
            it = files.erase(it);
        }
        for (auto it = folders.lower_bound(folder); it != folders.end() && startsWith(*it, folder);)
            it = folders.erase(it);
        return true;
    }
    bool fileFacts(const std::string& path, FileFacts& facts) override {
        facts = FileFacts();
        const std::string at = normal(path);
        if (failsWith(at)) return false;
        if (folders.count(withSlash(at))) {
            facts.isFolder = true;
            return true;
        }
        auto found = files.find(at);
        if (found == files.end()) return fail(FileFailure::NotFound);
        facts.readOnly = found->second.readOnly;
        facts.size = found->second.bytes.size();
        facts.lastWrite = found->second.lastWrite;
        return true;
    }
    // As a reader that lets no writer in: a file open for writing, or one
    // that lets nobody read it, answers held.
    bool fileFactsForReading(const std::string& path, FileFacts& facts) override {
        const std::string at = normal(path);
        if (written.count(at) || locked.count(at)) {
            facts = FileFacts();
            facts.heldForWriting = true;
            facts.readRefused = locked.count(at) > 0;
            return files.count(at) > 0;
        }
        return fileFacts(path, facts) && !facts.isFolder;
    }
    // A staged link is one file with the user's: held while the user's name
    // is, its facts the user's file's while that is still the one linked.
    bool fileFactsForReadingThenDelete(const std::string& path, FileFacts& facts) override {
        log.push_back("look and delete " + path);
        const auto link = linkedTo.find(path);
        const bool same = link != linkedTo.end() && files.count(link->second);
        const bool known = fileFactsForReading(same ? link->second : path, facts);
        const auto staged = files.find(path);
        if (known && !facts.heldForWriting && staged != files.end() && !staged->second.readOnly &&
            !deletionRefused(path))
            files.erase(staged);
        return known;
    }
    // Sharing belongs to the file: a staged name of one a reader holds
    // without sharing deletion cannot go.
    bool deletionRefused(const std::string& path) const {
        const auto link = linkedTo.find(path);
        return undeletable.count(path) || held.count(path) || (link != linkedTo.end() && readers.count(link->second));
    }
    // Takes `msPerFlush`, telling every 20 ms; kept out while another
    // program holds the file (`lockedUntil`).
    bool flushFile(const std::string& path, const std::function<void()>& meanwhile) override {
        log.push_back("flush " + path);
        if (lockedUntil.count(path) && clock < lockedUntil[path]) return fail(FileFailure::InUse);
        for (unsigned spent = 0; spent < msPerFlush; spent += 20) {
            clock += 20;
            meanwhile();
        }
        if (flushRefused) return fail(FileFailure::Other);
        return files.count(path) || fail(FileFailure::NotFound);
    }
    // The drive letter's root; links only within one drive.
    std::string volumeOf(const std::string& path) override {
        log.push_back("volume " + path);
        return path.size() >= 3 && path[1] == ':' ? path.substr(0, 3) : std::string();
    }
    // As `largestFiles` says for the drive.
    unsigned long long largestFileOn(const std::string& path) override {
        const auto limit = largestFiles.find(path.substr(0, 3));
        return limit == largestFiles.end() ? 0 : limit->second;
    }
    // As `freeBytes` says for the drive; a drive it names not does not say.
    bool freeBytesOn(const std::string& path, unsigned long long& bytes) override {
        log.push_back("free " + path);
        const auto room = freeBytes.find(path.substr(0, 3));
        if (room == freeBytes.end()) return fail(FileFailure::Other);
        bytes = room->second;
        return true;
    }
    LinkResult createHardLink(const std::string& source, const std::string& target, FileFacts& facts) override {
        log.push_back("link " + source + " > " + target);
        facts = FileFacts();
        const std::string from = normal(source);
        if (linksRefused || from.compare(0, 3, target, 0, 3) != 0) return LinkResult::Refused;
        auto found = files.find(from);
        // The link is made holding the file for reading and deletion.
        if (found == files.end() || locked.count(from) || written.count(from) || readers.count(from))
            return LinkResult::Unavailable;
        if (taken(target) || !folders.count(parentOf(target))) return LinkResult::Refused;
        files[target] = found->second;
        linkedTo[target] = from;
        fileFacts(from, facts);
        return LinkResult::Made;
    }
    // Copies in pieces of `pieceBytes`; each piece takes `msPerPiece`, and
    // a longer piece is told every 20 ms meanwhile. A flushed copy is then
    // flushed as flushFile flushes, through its own handle, which nobody
    // else holds.
    void abandonCopy() override { log.push_back("abandon copy"); }
    bool copyInPieces(const std::string& source, const std::string& target, CopyLifetime lifetime,
                      const CopyProgress& progress) override {
        log.push_back("copy " + source + " > " + target);
        const std::string from = normal(source);
        auto found = files.find(from);
        if (failsWith(from) || failsWith(target)) return false;
        if (locked.count(from)) return fail(FileFailure::InUse);
        if (found == files.end()) return fail(FileFailure::NotFound);
        if (taken(target) || !folders.count(parentOf(target))) return fail(FileFailure::Exists);
        const std::string bytes = found->second.bytes;
        // The target exists, empty, from the start, as a file made new does.
        files[target] = File{"", false, lifetime == CopyLifetime::Temporary};
        auto failed = [&](FileFailure met) {
            files.erase(target);
            return fail(met);
        };
        if (!progress(0)) return failed(FileFailure::Other);
        for (std::size_t done = 0; done < bytes.size();) {
            unsigned left = msPerPiece;
            for (; left > 20; left -= 20) {
                clock += 20;
                if (!progress(done)) return failed(FileFailure::Other);
            }
            clock += left;
            done = bytes.size() - done > pieceBytes ? done + pieceBytes : bytes.size();
            if (!progress(done)) return failed(FileFailure::Other);
        }
        if (lifetime == CopyLifetime::Flushed) {
            // The flush cannot be cut short: a stop is taken once it is done.
            log.push_back("flush as copied " + target);
            bool stopped = false;
            for (unsigned spent = 0; spent < msPerFlush; spent += 20) {
                clock += 20;
                stopped = !progress(bytes.size()) || stopped;
            }
            if (flushRefused || stopped) return failed(FileFailure::Other);
        }
        files[target] = File{bytes, false, lifetime == CopyLifetime::Temporary};
        readByTheJob(from);
        return true;
    }
    // Each entry listed takes `msPerListedEntry`, and `meanwhile` is called
    // after each; false from it ends the listing there.
    bool listFolder(const std::string& path, std::vector<FolderItem>& items,
                    const ListingProgress& meanwhile) override {
        items.clear();
        std::string folder = withSlash(behind(normal(path)));
        if (failsWith(normal(path))) return false;
        if (!folders.count(folder)) return fail(FileFailure::NotFound);
        if (locked.count(normal(path))) return fail(FileFailure::AccessDenied);
        for (const auto& file : files)
            if (isChild(file.first, folder)) {
                items.push_back(FolderItem{file.first.substr(folder.size()), false, false, file.second.readOnly,
                                           file.second.bytes.size()});
                clock += msPerListedEntry;
                if (!meanwhile()) return fail(FileFailure::Other);
            }
        for (const std::string& sub : folders) {
            std::string name = sub.substr(0, sub.size() - 1);
            if (isChild(name, folder)) items.push_back(FolderItem{name.substr(folder.size()), true, false, false, 0});
        }
        for (const std::string& link : links)
            if (isChild(link, folder)) items.push_back(FolderItem{link.substr(folder.size()), true, true, false, 0});
        for (const auto& link : linkTargets)
            if (isChild(link.first, folder))
                items.push_back(FolderItem{link.first.substr(folder.size()), true, true, false, 0});
        return true;
    }
    bool readFileBytes(const std::string& path, std::size_t limit, std::string& bytes) override {
        ++readsOf[path];
        auto found = files.find(path);
        if (found == files.end()) return false;
        bytes = found->second.bytes.substr(0, limit);
        return true;
    }

    // What is there, a short name's part replaced by its long one. As on
    // Windows, every other part keeps the letter case it was given in.
    std::string longPathOf(const std::string& path) override {
        log.push_back("long " + path);
        clock += msPerLookUp;
        const std::string at = replacedPrefix(normal(path), shortNames);
        return taken(at) ? at : std::string();
    }

    std::string redirectedSystemFolder() override { return redirected; }
    // The stored spelling, short names and other paths to a folder replaced.
    std::string identityKey(const std::string& path) const {
        return replacedPrefix(replacedPrefix(normal(path), shortNames), otherPaths);
    }
    std::string identityOf(const std::string& path) override {
        clock += msPerLookUp;
        const std::string at = identityKey(path);
        if (!taken(at)) return std::string();
        const auto given = identities.find(at);
        if (given != identities.end()) return given->second;
        return (identitiesByDrive ? upper(path.substr(0, 2)) : std::string()) + upper(withSlash(at));
    }
    bool sameName(const std::string& a, const std::string& b) override { return upper(a) == upper(b); }
    bool isLinkAt(const std::string& path) override {
        const std::string at = withoutSlash(normal(path));
        return links.count(at) || linkTargets.count(at);
    }
    FileFailure lastFailure() override { return failure; }
    // Records what a failed operation met; false, for its result.
    bool fail(FileFailure met) {
        failure = met;
        return false;
    }
    // A failure injected for `path`, as Windows answers it.
    bool failsWith(const std::string& path) {
        const auto injected = failing.find(path);
        return injected != failing.end() && !fail(injected->second);
    }

    bool holdUnchanged(const std::string& path, const void* bytes, std::size_t size) override {
        log.push_back("hold " + path);
        if (swappedBeforeHold.count(memberOf(path))) files[path].bytes = "another program's";
        const auto found = files.find(path);
        if (found == files.end() || found->second.bytes != std::string(static_cast<const char*>(bytes), size))
            return false;
        held.insert(path);
        return true;
    }
    void releaseHeldFiles() override {
        log.push_back("release held");
        held.clear();
    }

    // ProcessOperations
    ProcessHandle startHidden(const std::string& script, const std::string& folder) override {
        log.push_back("start " + script);
        startFolder = folder;
        if (tool == Tool::NeverStarts) return nullptr;
        started = true;
        scriptEnded = false;
        waits = 0;
        scriptEndsAt = kNever;
        if (runsAtStart) runTool();
        return &started;
    }
    // Time passes only here: a wait lasts its full time, or until the next
    // input when input arrives every `inputEvery` milliseconds.
    bool waitForInputOrExit(ProcessHandle process, unsigned milliseconds) override {
        const unsigned waited = inputEvery && inputEvery < milliseconds ? inputEvery : milliseconds;
        if (process == nullptr) {
            clock += waited;
            return false;
        }
        ++waits;
        // The archive as the tool writes it, bit by bit.
        if (waits < toolRunsAtWait && static_cast<std::size_t>(waits) <= archiveGrowth.size())
            files[std::string(kTemp) + "tar_tools\\" + archiveName] =
                File{std::string(archiveGrowth[static_cast<std::size_t>(waits) - 1], 't'), false};
        if (waits == toolRunsAtWait) runTool();
        if (!scriptEnded && scriptEndsAt != kNever && clock + waited >= scriptEndsAt) {
            clock = scriptEndsAt > clock ? scriptEndsAt : clock;
            endScript();
        }
        if (!scriptEnded) clock += waited;
        return scriptEnded;
    }
    unsigned long long clockMilliseconds() override { return clock; }
    void closeProcess(ProcessHandle process) override {
        if (process == &started) log.push_back("close");
    }
    void processPendingEvents() override {
        eventTimes.push_back(clock);
        eventLogIndex.push_back(static_cast<std::ptrdiff_t>(log.size()));
        log.push_back("events");
        if (onEvents) onEvents();
        if (stopAtEvent && eventTimes.size() == stopAtEvent) stop.request();
    }
    // One step after another, as one thread takes them; last first when
    // `stepsBackwards`, as other threads may.
    void runConcurrently(std::size_t count, const std::function<void(std::size_t)>& step,
                         const std::function<void()>& meanwhile) override {
        for (std::size_t i = 0; i < count; ++i) {
            step(stepsBackwards ? count - 1 - i : i);
            meanwhile();
        }
    }
    // Only a tool started from the work folder is this job's to end.
    bool endToolProcess(const std::string& toolPath) override {
        log.push_back("kill " + toolPath);
        killTimes.push_back(clock);
        // This job's tool, still running: its interpreter writes the
        // failure in the marker and ends.
        if (started && !scriptEnded && waits < toolRunsAtWait && toolPath == std::string(kTemp) + "tar_tools\\quib_tar.exe") {
            files[std::string(kTemp) + "tar_tools\\quib"] = File{"1 \r\n", false};
            endScript();
            return true;
        }
        if (leftoverTools == 0 || toolPath != std::string(kTemp) + "tar_tools\\quib_tar.exe") return false;
        --leftoverTools;
        return true;
    }
    bool acquireJobLock() override {
        log.push_back("lock");
        if (onLock) onLock();
        return !lockRefused;
    }
    void releaseJobLock() override { log.push_back("unlock"); }

    // JobView
    void setButtonsEnabled(bool enabled) override { log.push_back(enabled ? "buttons on" : "buttons off"); }
    void setProgress(int position) override {
        log.push_back("progress " + std::to_string(position));
        progress.push_back(position);
    }
    void setProgressFailed(bool failed) override { log.push_back(failed ? "failed" : "not failed"); }
    void showReport(const JobReport& shown) override { reports.push_back(shown); }
    void showMissingEntry(int row) override {
        log.push_back("show row " + std::to_string(row));
        shownRows.push_back(row);
    }
    void showStopped() override { log.push_back("stopped"); }

    // SaveDialog
    std::string askTarDestination() override {
        log.push_back("dialog");
        if (onDialog) onDialog();
        return answer;
    }

    // The tool: packs the staged files named by the script into the archive.
    // The script's process ends with it, or `scriptLingers` milliseconds
    // later (never when negative); without a marker it ends at once.
    void runTool() {
        log.push_back("tool ran");
        if (scriptLingers == 0 || tool == Tool::EndsWithoutMarker)
            endScript();
        else if (scriptLingers > 0)
            scriptEndsAt = clock + static_cast<unsigned long long>(scriptLingers);
        if (tool == Tool::EndsWithoutMarker) return;
        std::string work = std::string(kTemp) + "tar_tools\\";
        for (const auto& link : linkedTo)
            if (files.count(link.first)) readByTheJob(link.second);
        if (tool == Tool::Packs) {
            toolStored = storedMembers();
            std::size_t stored = 0;
            for (const std::string& member : toolStored) stored += member.back() != '\\';
            files[work + archiveName] = File{"tar of " + std::to_string(stored), false};
        }
        // What the marker line writes.
        files[work + "quib"] = File{std::string(toolStatus ? "1" : "0") + " \r\n", false};
    }
    // What other programs do to a file while the job reads it.
    void readByTheJob(const std::string& path) {
        if (changesWhenRead.count(path)) cutShort(path);
        if (heldWhenRead.count(path) || rewrittenWhenRead.count(path)) written.insert(path);
        if (openedToReadWhenRead.count(path)) readers.insert(path);
        // In place: Windows may leave its size and time as they were while
        // the writer still holds it.
        if (rewrittenWhenRead.count(path)) {
            std::string& bytes = files[path].bytes;
            std::reverse(bytes.begin(), bytes.end());
        }
        // Saved anew under its name: a new file, its links left to the old one.
        if (replacedWhenRead.count(path)) {
            files[path] = File{"saved anew", false, false, files[path].lastWrite + 1};
            for (auto link = linkedTo.begin(); link != linkedTo.end();)
                link = link->second == path ? linkedTo.erase(link) : std::next(link);
        }
        if (deletedWhenRead.count(path)) files.erase(path);
    }
    // Another program cuts the file short, as a log is rotated.
    void cutShort(const std::string& path) {
        File& file = files[path];
        file.bytes.resize(file.bytes.size() / 2);
        ++file.lastWrite;
    }
    void endScript() {
        scriptEnded = true;
        log.push_back("script ended");
    }
    // What the tool stores, as it reads the script's names: each name walked
    // in its staging folder, a folder once however often it is met (ending
    // in '\\'), a file each time it is reached.
    std::vector<std::string> storedMembers() const {
        const std::string work = std::string(kTemp) + "tar_tools\\";
        const auto names = files.find(work + "names");
        const auto script = files.find(work + "tar.bat");
        std::vector<std::string> stored;
        if (names == files.end() || script == files.end()) return stored;
        const std::string& text = script->second.bytes;
        const bool literal = text.find("--null") != std::string::npos;
        std::set<std::string> foldersStored;
        // Read literally, the names lie in the one folder the script names.
        const std::size_t from = text.find("-C files/");
        std::string in = work + "files\\" +
                         (literal ? text.substr(from + 9, text.find(' ', from + 9) - from - 9) : std::string("0")) + "\\";
        bool folderNext = false;
        std::string line;
        for (char c : names->second.bytes) {
            if (c != (literal ? '\0' : '\n')) {
                line += c == '/' ? '\\' : c;
                continue;
            }
            if (folderNext)
                in = work + "files\\" + line.substr(line.rfind('\\') + 1) + "\\";
            else if (literal || line != "-C")
                walk(in, line, stored, foldersStored);
            folderNext = !literal && !folderNext && line == "-C";
            line.clear();
        }
        return stored;
    }
    void walk(const std::string& base, const std::string& member, std::vector<std::string>& stored,
              std::set<std::string>& foldersStored) const {
        const std::string path = base + member;
        if (files.count(path)) stored.push_back(member);
        if (!folders.count(path + "\\")) return;
        if (foldersStored.insert(member).second) stored.push_back(member + "\\");
        for (const auto& file : files)
            if (isChild(file.first, path + "\\")) walk(base, member + "\\" + memberOf(file.first), stored, foldersStored);
        for (const std::string& folder : folders)
            if (isChild(withoutSlash(folder), path + "\\"))
                walk(base, member + "\\" + memberOf(withoutSlash(folder)), stored, foldersStored);
    }

    // Windows reads a doubled backslash inside a path as one.
    static std::string normal(const std::string& path) {
        std::string out;
        for (char c : path)
            if (!(c == '\\' && !out.empty() && out.back() == '\\')) out += c;
        return out;
    }
    static bool isChild(const std::string& path, const std::string& folder) {
        return path.size() > folder.size() && startsWith(path, folder) &&
               path.find('\\', folder.size()) == std::string::npos;
    }
    bool exists(const std::string& path) const { return files.count(path) || folders.count(withSlash(path)); }
    static bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
    // Letter case folded as Windows folds it, in ASCII and in Cyrillic (in
    // UTF-8, U+0430 to U+044F onto U+0410 to U+042F).
    static std::string upper(std::string text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            char& c = text[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (i + 1 >= text.size()) continue;
            const unsigned char lead = static_cast<unsigned char>(c);
            const unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (lead == 0xD0 && next >= 0xB0 && next <= 0xBF) {
                text[i + 1] = static_cast<char>(next - 0x20);
            } else if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) {
                c = static_cast<char>(0xD0);
                text[i + 1] = static_cast<char>(next + 0x20);
            }
        }
        return text;
    }
    // `path` with the first of `prefixes` it starts with (in any case)
    // replaced by what that prefix stands for.
    static std::string replacedPrefix(const std::string& path, const std::map<std::string, std::string>& prefixes) {
        for (const auto& prefix : prefixes)
            if (upper(path).compare(0, prefix.first.size(), upper(prefix.first)) == 0)
                return prefix.second + path.substr(prefix.first.size());
        return path;
    }
    // What lies behind a link on the way.
    std::string behind(const std::string& path) const {
        for (const auto& link : linkTargets)
            if (startsWith(upper(withSlash(path)), upper(link.first + "\\")))
                return link.second + withSlash(path).substr(link.first.size() + 1);
        return path;
    }
    static std::string withoutSlash(const std::string& p) { return !p.empty() && p.back() == '\\' ? p.substr(0, p.size() - 1) : p; }
    static std::string withSlash(const std::string& p) { return !p.empty() && p.back() == '\\' ? p : p + "\\"; }
    static std::string memberOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }
    static std::string parentOf(const std::string& path) {
        std::string p = path;
        if (!p.empty() && p.back() == '\\') p.pop_back();
        return p.substr(0, p.rfind('\\') + 1);
    }
    std::size_t countOf(const std::string& entry) const {
        std::size_t n = 0;
        for (const auto& line : log) n += line == entry;
        return n;
    }
    // The first log line equal to `entry` at or after `from`, or -1.
    std::ptrdiff_t indexOf(const std::string& entry, std::size_t from = 0) const {
        for (std::size_t i = from; i < log.size(); ++i)
            if (log[i] == entry) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }

    std::map<std::string, File> files;
    // The identity of the file at a path, where it is not the path's own
    // (another file put in the place of one).
    std::map<std::string, std::string> identities;
    std::set<std::string> folders;
    std::set<std::string> undeletable;
    std::set<std::string> locked;  // cannot be read: a file open without sharing
    std::set<std::string> written;  // open for writing: can be read, not deleted
    // Open to read, sharing reading and writing but not deletion (as fopen
    // opens a file): can be read, not linked, no name of it deleted.
    std::set<std::string> readers;
    std::set<std::string> changesWhenRead;    // cut short by another program as it is read
    std::set<std::string> heldWhenRead;       // opened for writing as the job reads it, held on
    std::set<std::string> openedToReadWhenRead;  // opened by a reader as the job reads it, held on
    std::set<std::string> rewrittenWhenRead;  // the same, and rewritten in place
    std::set<std::string> replacedWhenRead;   // a new file saved under its name as the job reads it
    std::set<std::string> deletedWhenRead;    // its name deleted as the job reads it
    // Held open by the job: nobody may write or delete them, the job included.
    std::set<std::string> held;
    // Work files (by name) that another program puts its own file in place
    // of between the job's writing and its holding.
    std::set<std::string> swappedBeforeHold;
    bool flushRefused = false;
    unsigned msPerFlush = 0;
    std::map<std::string, std::string> shortNames;  // a folder's short path and its long one
    bool identitiesByDrive = false;
    std::map<std::string, unsigned long long> freeBytes;  // by drive root, what this user may still write
    std::map<std::string, unsigned long long> largestFiles;  // by drive root, as a FAT volume limits a file  // one folder another identity through another drive letter, as under Wine
    std::string redirected;  // the system folder, where a 32-bit program is shown another
    std::set<std::string> links;   // junctions and symbolic links, listed in their folder
    // Links whose paths the fake follows to their targets (ending in a backslash).
    std::map<std::string, std::string> linkTargets;
    // Another path to a folder and the folder's own (a drive letter mapped
    // to it, a share, a junction), both ending in a backslash.
    std::map<std::string, std::string> otherPaths;
    std::map<std::string, std::string> linkedTo;  // staged hard links and their sources
    bool linksRefused = false;     // a file system without hard links
    std::size_t pieceBytes = ~std::size_t(0);
    unsigned msPerPiece = 0;
    unsigned msPerTreeDeletion = 0;
    unsigned msPerListedEntry = 0;
    unsigned msPerLookUp = 0;  // each question about a path: exists, long path, identity
    std::vector<std::size_t> archiveGrowth;  // the archive's size at each wait before the tool ends
    std::map<std::string, int> readsOf;      // readFileBytes calls, by path
    std::vector<int> shownRows;
    std::vector<std::string> toolStored;  // the members of the last archive the tool wrote
    std::function<void()> onLock;
    int toolStatus = 0;
    std::vector<std::string> log;
    std::vector<int> progress;
    std::vector<unsigned long long> replaceTimes;
    std::vector<unsigned long long> killTimes;
    std::map<std::string, unsigned long long> lockedUntil;  // replacing fails before then
    std::function<void()> onEvents;
    std::vector<unsigned long long> eventTimes;   // clock at each dispatch
    std::vector<std::ptrdiff_t> eventLogIndex;    // its line in the log
    std::function<void()> onDialog;
    std::string answer;
    // The work folder's archive, whatever the destination.
    std::string archiveName = "archive.tar";
    std::string temp = kTemp;
    std::string startFolder;  // the script's current folder
    Tool tool = Tool::Packs;
    int waits = 0;
    int toolRunsAtWait = 3;
    int scriptLingers = 0;
    static constexpr unsigned long long kNever = ~0ull;
    unsigned long long scriptEndsAt = kNever;
    int leftoverTools = 0;  // running tool processes, each ended by one kill
    unsigned inputEvery = 0;
    unsigned long long clock = 0;
    bool started = false;
    bool runsAtStart = false;
    bool stepsBackwards = false;
    bool scriptEnded = false;
    bool lockRefused = false;
    std::map<std::string, FileFailure> failing;  // what an operation on the path meets
    FileFailure failure = FileFailure::None;
    StopRequest stop;
    std::size_t stopAtEvent = 0;  // the dispatch, counted from 1, that asks for a stop
    std::vector<JobReport> reports;  // as shown, one as the job starts
};
