#include "win32_file_operations.h"

#include <windows.h>

#include <cwchar>

#include "../utf8_text.h"
#include "file_failure.h"
#include "file_identity.h"
#include "file_permissions.h"
#include "handle_link.h"
#include "held_file.h"
#include "reparse_link.h"
#include "wide_path.h"

namespace {

bool writeAll(HANDLE file, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    std::size_t left = size;
    while (left > 0) {
        // WriteFile takes a 32-bit count; on 64-bit a block may be larger.
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, next, chunk, &written, nullptr) || written == 0) return false;
        next += written;
        left -= written;
    }
    return true;
}

}  // namespace

Win32FileOperations::~Win32FileOperations() { releaseHeldFiles(); }

std::string Win32FileOperations::tempFolderPath() {
    // The longest result the call gives is MAX_PATH + 1 characters.
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    if (length == 0 || length >= MAX_PATH + 2) return std::string();
    return withTrailingBackslash(utf8Of(std::wstring(buffer, length)));
}

bool Win32FileOperations::createDirectory(const std::string& path) {
    return CreateDirectoryW(widePath(path).c_str(), nullptr) != 0;
}

bool Win32FileOperations::writeFileBytes(const std::string& path, const void* bytes, std::size_t size) {
    HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = writeAll(file, bytes, size);
    CloseHandle(file);
    return written;
}

bool Win32FileOperations::createNewFile(const std::string& path) {
    HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool Win32FileOperations::moveFile(const std::string& source, const std::string& target) {
    return MoveFileExW(widePath(source).c_str(), widePath(target).c_str(), 0) != 0;
}

bool Win32FileOperations::replaceFile(const std::string& source, const std::string& target) {
    // Windows refuses to replace a read-only file or a folder; Wine replaces
    // a read-only file all the same, so both are refused here first.
    const std::wstring targetPath = widePath(target);
    const DWORD targetAttributes = GetFileAttributesW(targetPath.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES &&
        (targetAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        // Windows' own errors for the two, which the caller reads.
        SetLastError((targetAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kErrorIsFolder : ERROR_FILE_READ_ONLY);
        return false;
    }
    const std::wstring sourcePath = widePath(source);
    if (targetAttributes == INVALID_FILE_ATTRIBUTES)
        takeFolderPermissions(sourcePath);
    else
        takePermissionsOf(sourcePath, targetPath);
    // One rename, so the target is never found missing in between. The
    // source lies beside the target: no copy is allowed, which would not be
    // one step.
    return MoveFileExW(sourcePath.c_str(), targetPath.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

namespace {

struct Flush {
    HANDLE file;
    bool flushed;
    DWORD error;  // the flushing thread's
};

DWORD WINAPI flushOnItsOwn(void* parameter) {
    Flush& flush = *static_cast<Flush*>(parameter);
    flush.flushed = FlushFileBuffers(flush.file) != 0;
    flush.error = flush.flushed ? ERROR_SUCCESS : GetLastError();
    return 0;
}

// How often the caller is told while the disk works.
const DWORD kFlushTellMilliseconds = 20;

}  // namespace

bool Win32FileOperations::flushFile(const std::string& path, const std::function<void()>& meanwhile) {
    // Shared with whatever else has the new file open (a scanner, a sync
    // client): only one that lets no writer in keeps the flush out.
    HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // On a thread of its own: the caller's window keeps answering while
    // the disk takes what may be seconds.
    Flush flush{file, false, ERROR_SUCCESS};
    HANDLE thread = CreateThread(nullptr, 0, flushOnItsOwn, &flush, 0, nullptr);
    if (thread) {
        while (WaitForSingleObject(thread, kFlushTellMilliseconds) == WAIT_TIMEOUT) meanwhile();
        CloseHandle(thread);
    } else {
        flushOnItsOwn(&flush);
    }
    CloseHandle(file);
    if (!flush.flushed) SetLastError(flush.error);
    return flush.flushed;
}

bool Win32FileOperations::deleteFile(const std::string& path) { return DeleteFileW(widePath(path).c_str()) != 0; }

// PathFileExists reaches no path longer than MAX_PATH.
bool Win32FileOperations::fileExists(const std::string& path) {
    return GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

unsigned long long fromHalves(DWORD high, DWORD low) {
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// A name's facts as the file itself tells them, not a folder listing's,
// which may be older: Windows opens the file to answer. Asked while the
// caller holds the file open, they are the held file's.
bool factsOfNamedFile(const std::wstring& path, FileFacts& facts) {
    facts = FileFacts();
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    facts.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    facts.size = fromHalves(data.nFileSizeHigh, data.nFileSizeLow);
    facts.lastWrite = fromHalves(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    return true;
}

}  // namespace

bool Win32FileOperations::fileFacts(const std::string& path, FileFacts& facts) {
    return factsOfNamedFile(widePath(path), facts);
}

namespace {

// Readers may share the file, writers may not: while another program has it
// open for writing (or lets nobody read it) the open fails with a sharing
// violation. Its time need not tell: Windows may move it only once the
// writer closes the file.
bool factsOpeningToRead(const std::wstring& path, DWORD access, DWORD flags, FileFacts& facts) {
    facts = FileFacts();
    HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        facts.heldForWriting = GetLastError() == ERROR_SHARING_VIOLATION;
        if (!facts.heldForWriting) return false;
        // A program that lets nobody read the file is told from a writer
        // that lets others read: opened again as a reader that lets writers
        // in, only the writer's file opens. Asked only on this failure.
        HANDLE shared = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        facts.readRefused = shared == INVALID_HANDLE_VALUE;
        if (shared != INVALID_HANDLE_VALUE) CloseHandle(shared);
        return true;
    }
    // Asked by name while held, not through the handle: under Wine a
    // handle's first question fetches its descriptor from the server
    // process, which costs several times the look by name.
    const bool known = factsOfNamedFile(path, facts);
    CloseHandle(file);
    return known;
}

}  // namespace

bool Win32FileOperations::fileFactsForReading(const std::string& path, FileFacts& facts) {
    return factsOpeningToRead(widePath(path), GENERIC_READ, FILE_ATTRIBUTE_NORMAL, facts);
}

bool Win32FileOperations::fileFactsForReadingThenDelete(const std::string& path, FileFacts& facts) {
    // One open for both: the look and the deletion each cost a call to
    // another process under Wine, many thousand times over.
    if (factsOpeningToRead(widePath(path), GENERIC_READ | DELETE, FILE_FLAG_DELETE_ON_CLOSE, facts) &&
        !facts.heldForWriting)
        return true;
    // A read-only file refuses deletion on close, and a reader that does not
    // share deletion (as fopen opens a file) refuses the DELETE asked beside
    // reading: asked as a reader only, which only a writer or a holder that
    // lets nobody read refuses, the name is left to the clean-up.
    const DWORD error = GetLastError();
    return (facts.heldForWriting || error == ERROR_ACCESS_DENIED) && fileFactsForReading(path, facts);
}

std::string Win32FileOperations::volumeOf(const std::string& path) {
    const std::wstring wide = widePath(path);
    // The root is never longer than the path it is the root of.
    std::wstring root(wide.size() + 2, L'\0');
    if (!GetVolumePathNameW(wide.c_str(), &root[0], static_cast<DWORD>(root.size()))) return std::string();
    root.resize(std::wcslen(root.c_str()));
    return plainPath(root);
}

unsigned long long Win32FileOperations::largestFileOn(const std::string& path) {
    const std::string root = volumeOf(path);
    if (root.empty()) return 0;
    wchar_t system[MAX_PATH + 1];
    if (!GetVolumeInformationW(widePath(root).c_str(), nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1))
        return 0;
    // FAT ("FAT" for FAT12 and FAT16) keeps a file's size in 32 bits
    // ("Supported File Systems"); the others hold more than any archive.
    if (std::wcscmp(system, L"FAT32") == 0 || std::wcscmp(system, L"FAT") == 0) return 0xFFFFFFFFull;
    return 0;
}

// Asked of the folder itself, not its drive's root: a volume may be
// mounted in a folder ("GetDiskFreeSpaceExW": any folder on the disk will
// do, a share's with its trailing backslash). The bytes are those this user
// may write, quotas counted.
bool Win32FileOperations::freeBytesOn(const std::string& path, unsigned long long& bytes) {
    std::wstring folder = widePath(path);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    ULARGE_INTEGER available, total;
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, &total, nullptr)) return false;
    // A volume that gives no size tells nothing of its room either.
    if (total.QuadPart == 0) return false;
    bytes = available.QuadPart;
    return true;
}

LinkResult Win32FileOperations::createHardLink(const std::string& source, const std::string& target,
                                               FileFacts& facts) {
    // Sharing belongs to the file, whichever name opens it. A program that
    // holds the file without letting others read it would keep the tool from
    // reading the link; one that does not let others delete it would keep
    // the clean-up from deleting the link; one that writes it leaves bytes
    // nobody can vouch for. So the file is opened first as the tool and the
    // clean-up open it, letting no writer in, and held meanwhile; where that
    // fails, the caller copies it instead or leaves it out. Its facts are
    // asked while it is held.
    facts = FileFacts();
    const std::wstring sourcePath = widePath(source);
    HANDLE opened = CreateFileW(sourcePath.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return LinkResult::Unavailable;
    if (!factsOfNamedFile(sourcePath, facts)) {
        CloseHandle(opened);
        return LinkResult::Unavailable;
    }
    const bool linked = linkOpenFile(opened, sourcePath, widePath(target));
    CloseHandle(opened);
    return linked ? LinkResult::Made : LinkResult::Refused;
}

namespace {

// Entries listed between calls of the caller's `meanwhile`: well under a
// millisecond's work under Wine.
const std::size_t kEntriesBetweenCalls = 64;

}  // namespace

bool Win32FileOperations::listFolder(const std::string& path, std::vector<FolderItem>& items,
                                     const ListingProgress& meanwhile) {
    items.clear();
    // The doubled backslash after a path that ends in one is read as one
    // (a long path is read before it is prefixed).
    const std::wstring pattern = widePath(path + "\\*");
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(pattern.c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return false;
    do {
        if (std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0) continue;
        const DWORD attributes = entry.dwFileAttributes;
        items.push_back(FolderItem{utf8Of(entry.cFileName), (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                   isLinkReparsePoint(attributes, entry.dwReserved0),
                                   (attributes & FILE_ATTRIBUTE_READONLY) != 0,
                                   fromHalves(entry.nFileSizeHigh, entry.nFileSizeLow)});
        if (items.size() % kEntriesBetweenCalls == 0 && !meanwhile()) {
            FindClose(listing);
            SetLastError(ERROR_CANCELLED);
            return false;
        }
    } while (FindNextFileW(listing, &entry));
    // A listing cut short by an error would pass for a complete one.
    const DWORD error = GetLastError();
    FindClose(listing);
    SetLastError(error);
    return error == ERROR_NO_MORE_FILES;
}

bool Win32FileOperations::readFileBytes(const std::string& path, std::size_t limit, std::string& bytes) {
    bytes.clear();
    // Shared with a writer that still has the file open.
    HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string buffer(limit, '\0');
    DWORD read = 0;
    const bool ok = ReadFile(file, &buffer[0], static_cast<DWORD>(limit), &read, nullptr) != 0;
    CloseHandle(file);
    if (!ok) return false;
    buffer.resize(read);
    bytes.swap(buffer);
    return true;
}

std::string Win32FileOperations::longPathOf(const std::string& path) {
    // A short path is made full first, without the prefix: Wine takes any
    // path that begins with two backslashes for a share's and spells out
    // none of its short names. A long one is full already.
    const std::wstring wide = widePath(path);
    const std::wstring full = wide.compare(0, 4, L"\\\\?\\") == 0 ? wide : fullPathOf(wide);
    if (full.empty()) return std::string();
    const DWORD size = GetLongPathNameW(full.c_str(), nullptr, 0);
    if (size == 0) return std::string();
    std::wstring longPath(size, L'\0');
    const DWORD length = GetLongPathNameW(full.c_str(), &longPath[0], size);
    if (length == 0 || length >= size) return std::string();
    longPath.resize(length);
    return plainPath(longPath);
}

std::string Win32FileOperations::redirectedSystemFolder() {
    BOOL underWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &underWow64) || !underWow64) return std::string();
    // A 32-bit process is told the 64-bit system folder's name, the one that
    // is redirected.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return utf8Of(std::wstring(system, length));
}

std::string Win32FileOperations::identityOf(const std::string& path) { return fileIdentityOf(widePath(path)); }

bool Win32FileOperations::sameName(const std::string& a, const std::string& b) {
    return sameFileName(wideOf(a), wideOf(b));
}

bool Win32FileOperations::isLinkAt(const std::string& path) {
    // Asked without a trailing backslash, which would look through the link
    // to its target; a drive's root ("C:\") is no link and lists no entry.
    std::string named = path;
    if (endsWithBackslash(named)) named.pop_back();
    if (named.empty() || named.back() == ':') return false;
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW(widePath(named).c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE) return false;
    FindClose(found);
    return isLinkReparsePoint(entry.dwFileAttributes, entry.dwReserved0);
}

bool Win32FileOperations::holdUnchanged(const std::string& path, const void* bytes, std::size_t size) {
    HANDLE file = holdIfUnchanged(widePath(path), bytes, size);
    if (file == INVALID_HANDLE_VALUE) return false;
    held_.push_back(file);
    return true;
}

void Win32FileOperations::releaseHeldFiles() {
    for (void* file : held_) CloseHandle(file);
    held_.clear();
}

FileFailure Win32FileOperations::lastFailure() { return fileFailureOf(GetLastError()); }
