#include "destination_dialog.h"

#include <cstring>
#include <cwchar>

#include "../../resources/resource_ids.h"
#include "../../services/win32/code_page_text.h"
#include "../../services/win32/system_library.h"
#include "../../services/win32/wide_path.h"
#include "../../services/window_texts.h"
#include "../save_dialog_filter.h"

namespace {

const DWORD kPathBufferSize = 260;
// The answer itself is taken at any length a path may have.
const DWORD kWidePathBufferSize = 32768;
// The program's own texts, the filter among them, are given in this code
// page (GBK); the other texts are the system's.
const UINT kOwnTextsCodePage = 936;

std::string tarFilter() {
    std::string filter;
    toCodePageExactly(wideOf(windowText(IDS_TAR_FILTER)), kOwnTextsCodePage, filter);
    return filter;
}

// Loaded from the system folder on first use rather than imported: under
// Wine the dialog's DLL takes COMCTL32 with it, looked for beside the
// program, when it is loaded before the program has restricted the search.
// (On Windows it is a KnownDLL, and its own imports come from the system
// folder either way.) Stays loaded for the life of the process.
BOOL askSystemSaveDialog(OPENFILENAMEW& dialog) {
    using GetSaveFileNameCall = BOOL(WINAPI*)(OPENFILENAMEW*);
    static const GetSaveFileNameCall show = [] {
        HMODULE library = loadSystemLibrary(L"comdlg32.dll");
        return library ? reinterpret_cast<GetSaveFileNameCall>(
                             reinterpret_cast<void*>(GetProcAddress(library, "GetSaveFileNameW")))
                       : nullptr;
    }();
    return show ? show(&dialog) : FALSE;
}

const char* textOrNone(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Bytes in `codePage`, zero bytes included, as UTF-16 (with a terminating zero).
std::wstring widened(const char* bytes, std::size_t size, UINT codePage) {
    std::wstring wide;
    toWide(std::string(bytes, size), codePage, wide, false);
    wide.push_back(L'\0');
    return wide;
}

const wchar_t* wideOrNone(const char* text, std::wstring& store) {
    if (!text) return nullptr;
    store = widened(text, std::strlen(text), CP_ACP);
    return store.c_str();
}

// UTF-16 text in the system code page, into a buffer of `size` bytes with a
// terminating zero. False when it does not fit or some character has no
// exact equivalent there.
bool narrowedInto(const wchar_t* text, int length, char* buffer, std::size_t size, int* narrowLength) {
    std::string narrow;
    if (!toCodePageExactly(std::wstring(text, static_cast<std::size_t>(length)), CP_ACP, narrow) ||
        narrow.size() >= size)
        return false;
    std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
    if (narrowLength) *narrowLength = static_cast<int>(narrow.size());
    return true;
}

// Puts the process's current folder back when it goes out of scope. The
// dialog leaves it on the folder the user went to, and a current folder is
// held open: that folder could not be renamed, nor its USB stick removed
// safely, until the program ends.
class CurrentFolderKept {
public:
    CurrentFolderKept() {
        const DWORD size = GetCurrentDirectoryW(0, nullptr);
        folder_.assign(size, L'\0');
        // The folder may change between the two calls; a longer one is not kept.
        if (size == 0 || GetCurrentDirectoryW(size, &folder_[0]) >= size) folder_.clear();
    }
    ~CurrentFolderKept() {
        if (!folder_.empty()) SetCurrentDirectoryW(folder_.c_str());
    }
    CurrentFolderKept(const CurrentFolderKept&) = delete;
    CurrentFolderKept& operator=(const CurrentFolderKept&) = delete;

private:
    std::wstring folder_;
};

}  // namespace

DestinationDialog::DestinationDialog() {
    ZeroMemory(&record_, sizeof record_);
    // The size of the original record layout, which every version accepts.
    record_.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record_.hInstance = nullptr;
    record_.Flags = OFN_EXPLORER;
}

std::string DestinationDialog::askTarDestination() {
    setUpDialog("", tarFilter(), 0, "", "");
    showSaveDialog(nullptr);
    return chosenPath();
}

void DestinationDialog::setUpDialog(const std::string& title, const std::string& filter,
                                    int filterIndex, const std::string& initialFolder,
                                    const std::string& defaultExtension, DWORD flags) {
    title_ = title;
    filter_ = filter.empty() ? std::string() : saveDialogFilter(filter);
    initialFolder_ = initialFolder;
    defaultExtension_ = defaultExtension;

    record_.lpstrTitle = textOrNone(title_);
    record_.lpstrFilter = filter_.empty() ? nullptr : filter_.data();
    record_.nFilterIndex = static_cast<DWORD>(filterIndex);
    record_.lpstrInitialDir = textOrNone(initialFolder_);
    record_.lpstrDefExt = textOrNone(defaultExtension_);
    record_.Flags = flags;
}

bool DestinationDialog::showSaveDialog(HWND owner) {
    // Fresh buffers every time: the name box starts empty and a cancel
    // cannot hand back the previous choice.
    fileName_.assign(kPathBufferSize, '\0');
    fileTitle_.assign(kPathBufferSize, ' ');
    fileTitle_.push_back('\0');
    chosenPath_.clear();
    record_.hwndOwner = owner;
    record_.lpstrFile = fileName_.data();
    record_.nMaxFile = kPathBufferSize;
    record_.lpstrFileTitle = fileTitle_.data();
    record_.nMaxFileTitle = kPathBufferSize;
    record_.nFileOffset = 0;

    CurrentFolderKept currentFolder;
    chosen_ = showWide();
    return chosen_;
}

bool DestinationDialog::showWide() {
    std::wstring filter;
    if (record_.lpstrFilter) {
        // The filter ends in two zero bytes; the last one is the terminator.
        filter = widened(filter_.data(), filter_.size() - 1, kOwnTextsCodePage);
        // Without the code page on this system, the system's own is next best.
        if (filter.size() <= 1) filter = widened(filter_.data(), filter_.size() - 1, CP_ACP);
    }
    std::wstring title, initialFolder, defaultExtension;
    std::wstring fileName(kWidePathBufferSize, L'\0');
    std::wstring fileTitle(kPathBufferSize, L' ');
    fileTitle.push_back(L'\0');

    OPENFILENAMEW wide;
    ZeroMemory(&wide, sizeof wide);
    wide.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    wide.hwndOwner = record_.hwndOwner;
    wide.hInstance = record_.hInstance;
    wide.lpstrFilter = record_.lpstrFilter ? filter.c_str() : nullptr;
    wide.nFilterIndex = record_.nFilterIndex;
    wide.lpstrFile = &fileName[0];
    wide.nMaxFile = kWidePathBufferSize;
    wide.lpstrFileTitle = &fileTitle[0];
    wide.nMaxFileTitle = kPathBufferSize;
    wide.lpstrInitialDir = wideOrNone(record_.lpstrInitialDir, initialFolder);
    wide.lpstrTitle = wideOrNone(record_.lpstrTitle, title);
    wide.Flags = record_.Flags;
    wide.lpstrDefExt = wideOrNone(record_.lpstrDefExt, defaultExtension);
    if (!askSystemSaveDialog(wide) || wide.nFileOffset == 0) return false;
    chosenPath_ = utf8Of(wide.lpstrFile);
    // A copy goes back into the record in the system code page, within the
    // same 260-byte buffers a narrow dialog would have filled, where the
    // code page holds it; the answer itself is the path as chosen.
    int offset = 0;
    if (narrowedInto(wide.lpstrFile, static_cast<int>(wide.nFileOffset), fileName_.data(), fileName_.size(),
                     &offset) &&
        narrowedInto(wide.lpstrFile, static_cast<int>(std::wcslen(wide.lpstrFile)), fileName_.data(),
                     fileName_.size(), nullptr))
        record_.nFileOffset = static_cast<WORD>(offset);
    else
        fileName_.assign(kPathBufferSize, '\0');
    record_.Flags = wide.Flags;
    if (!narrowedInto(wide.lpstrFileTitle, static_cast<int>(std::wcslen(wide.lpstrFileTitle)), fileTitle_.data(),
                      fileTitle_.size(), nullptr))
        fileTitle_[0] = '\0';
    return true;
}

std::string DestinationDialog::chosenPath() const {
    return chosen_ ? chosenPath_ : std::string();
}
