#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One entry of a folder listing.
struct FolderItem {
    std::string name;
    bool isFolder;
    // A junction or symbolic link: where it leads is no part of the folder.
    // A file or folder that is only kept elsewhere (a cloud placeholder) or
    // stored otherwise (deduplicated, compressed) is no link.
    bool isLink;
    bool readOnly;
    unsigned long long size;
};

// What the file system tells of one file or folder.
struct FileFacts {
    bool isFolder = false;
    bool readOnly = false;
    unsigned long long size = 0;
    // In the file system's own units; compared, never shown.
    unsigned long long lastWrite = 0;
    // Another program has the file open for writing (or lets nobody read
    // it): its bytes may change at any moment, whatever its size and time
    // say. Only fileFactsForReading tells; the other facts are then unknown.
    bool heldForWriting = false;
    // Held so that nobody may read it at all (told with heldForWriting).
    bool readRefused = false;
};

// Told the bytes copied so far after each piece of a copy; false stops it.
using CopyProgress = std::function<bool(unsigned long long copied)>;

// Called every few entries of a listing; false stops it.
using ListingProgress = std::function<bool()>;

// What becomes of a copy: read once and deleted (the system may then keep
// it in memory only), kept where it is, or kept and on its disk before the
// copy returns (it is to replace a file that would otherwise be lost).
enum class CopyLifetime { Temporary, Lasting, Flushed };

// How an attempt at a second name for a file ended.
enum class LinkResult {
    Made,
    // Not for this file, now: another program holds it so that the second
    // name could not be read or deleted, or it cannot be opened at all.
    Unavailable,
    // The file system refuses (one without links, say), or the name is taken.
    Refused,
};

// What the system answered when a file operation failed.
enum class FileFailure {
    None,
    NotFound,
    // Another program holds it open, sharing it with no such use.
    InUse,
    AccessDenied,
    ReadOnly,  // the file, or the medium
    IsFolder,
    DiskFull,
    Exists,
    // A share or a host that does not answer (asleep, or the link to it
    // down): the file may well be there.
    NetworkUnreachable,
    Other,
};

// The file operations the packing job needs. Paths and names are UTF-8;
// every operation reports failure through its result, and lastFailure then
// tells which.
class FileOperations {
public:
    virtual ~FileOperations() = default;
    // The user's temporary folder, ending in one backslash, or "".
    virtual std::string tempFolderPath() = 0;
    virtual bool createDirectory(const std::string& path) = 0;
    virtual bool writeFileBytes(const std::string& path, const void* bytes, std::size_t size) = 0;
    // A new, empty file; fails where anything is at the path already (a
    // link included), so that nothing there is written to.
    virtual bool createNewFile(const std::string& path) = 0;
    // Renames; fails when something exists at the target or the target lies
    // on another volume (where a move would be a copy, made in one call).
    virtual bool moveFile(const std::string& source, const std::string& target) = 0;
    // Puts source, which lies beside target, in target's place in one step;
    // target may exist and is only replaced when the whole call succeeds.
    // The file keeps the permissions of the one it replaces, or where none
    // stood takes those its folder gives new files.
    virtual bool replaceFile(const std::string& source, const std::string& target) = 0;
    virtual bool deleteFile(const std::string& path) = 0;
    // Has everything written to the file put on its disk before it returns:
    // a rename is recorded at once, the bytes it names only later. A large
    // file on a slow disk takes seconds: `meanwhile` is called every few
    // milliseconds until it is done.
    virtual bool flushFile(const std::string& path, const std::function<void()>& meanwhile) = 0;
    virtual bool fileExists(const std::string& path) = 0;
    virtual bool deleteDirectoryTree(const std::string& path) = 0;
    // False when nothing is at the path.
    virtual bool fileFacts(const std::string& path, FileFacts& facts) = 0;
    // The facts of a file about to be read, or just read, asked as a reader
    // that lets no writer in, so that they also tell whether a writer holds
    // it. False when it is not there or cannot be opened.
    virtual bool fileFactsForReading(const std::string& path, FileFacts& facts) = 0;
    // The same, asked through one name of a file with several, and that
    // name deleted as the file is let go (where the file lets it be: not
    // while it is read-only, nor while a reader that does not share
    // deletion holds it). The file stays under its other names.
    virtual bool fileFactsForReadingThenDelete(const std::string& path, FileFacts& facts) = 0;
    // The root of the volume the path lies on, as in "C:\" or
    // "\\server\share\"; "" when it cannot be told.
    virtual std::string volumeOf(const std::string& path) = 0;
    // The largest file, in bytes, that the file system of the volume `path`
    // lies on can hold (a FAT volume's, 4 GiB less one byte); 0 where it
    // sets no limit a file could meet, or cannot be told.
    virtual unsigned long long largestFileOn(const std::string& path) = 0;
    // The bytes this user may still write on the volume the folder `path`
    // lies on (less than the volume's free bytes where quotas hold); false
    // where the volume does not say (a share may not).
    virtual bool freeBytesOn(const std::string& path, unsigned long long& bytes) = 0;
    // Gives the file at `source` the second name `target`: one file, its
    // bytes and attributes shared. `facts` are the file's as it was linked.
    // Unavailable while another program has it open for writing.
    virtual LinkResult createHardLink(const std::string& source, const std::string& target, FileFacts& facts) = 0;
    // A new file at `target` with the source's bytes and last-write time,
    // copied piece by piece, `progress` told on the caller's thread 0 once
    // the target exists and before anything is written to it, the count
    // copied every few milliseconds as the copy goes (the same count again
    // while a piece takes long), and at its end. The copy is never
    // read-only. Fails when something
    // is at the target already or `progress` says stop; a failed copy leaves
    // nothing at the target.
    virtual bool copyInPieces(const std::string& source, const std::string& target, CopyLifetime lifetime,
                              const CopyProgress& progress) = 0;
    // Called from inside a copy's progress: that copy is ended now, both
    // files let go and the new one deleted before it returns; the copy then
    // fails as one told to stop. Nothing where no copy is under way.
    virtual void abandonCopy() = 0;
    // The folder's entries but "." and ".."; false when it cannot be read.
    // A folder may hold a hundred thousand: `meanwhile` is called every few
    // entries, and false from it stops the listing, which then fails too.
    virtual bool listFolder(const std::string& path, std::vector<FolderItem>& items,
                            const ListingProgress& meanwhile) = 0;
    // The file's bytes, at most `limit` of them; false when it cannot be read.
    virtual bool readFileBytes(const std::string& path, std::size_t limit, std::string& bytes) = 0;
    // The system folder ("C:\Windows\System32") where this process's access
    // to it is sent to another folder instead (a 32-bit program on 64-bit
    // Windows is given SysWOW64); "" where it reaches the folder itself.
    virtual std::string redirectedSystemFolder() = 0;
    // The full path of what exists at `path`, each part spelled as the file
    // system has it (no short 8.3 names, "." and ".." resolved); "" when
    // nothing is there.
    virtual std::string longPathOf(const std::string& path) = 0;
    // What names the file or folder at `path` itself, whatever the spelling
    // (another drive letter, a share, a junction on the way): two paths give
    // the same text only where they reach the same one. "" when nothing can
    // be opened there.
    virtual std::string identityOf(const std::string& path) = 0;
    // Whether the file system takes two names for one: letter case folded
    // in every alphabet, character by character, nothing else made equal.
    virtual bool sameName(const std::string& a, const std::string& b) = 0;
    // Whether `path` itself is a junction or a symbolic link (not followed).
    virtual bool isLinkAt(const std::string& path) = 0;
    // Keeps the file at `path` open until releaseHeldFiles: others may read
    // it and run it, but not write, replace, rename or delete it. True only
    // when what is held is exactly `bytes`: it was written a moment before,
    // and another program could have put its own file there in between.
    virtual bool holdUnchanged(const std::string& path, const void* bytes, std::size_t size) = 0;
    virtual void releaseHeldFiles() = 0;
    // What the last operation of this thread that failed met; asked right
    // after it, before any other call.
    virtual FileFailure lastFailure() = 0;
};
