#include "probe_clipboard.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "probe_json.h"

namespace {

// The clipboard keeps data set through an owner window after the probe has
// exited; without an owner, SetClipboardData fails.
class OpenedClipboard {
public:
    OpenedClipboard() {
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        for (int attempt = 0; attempt < 50 && !open_; ++attempt) {
            open_ = OpenClipboard(owner_) != 0;
            if (!open_) Sleep(20);
        }
    }
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
        if (owner_) DestroyWindow(owner_);
    }
    bool open() const { return open_; }

private:
    HWND owner_ = nullptr;
    bool open_ = false;
};

HGLOBAL globalCopy(const void* bytes, size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return nullptr;
    memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    return memory;
}

std::wstring formatName(UINT format) {
    switch (format) {
        case CF_TEXT: return L"CF_TEXT";
        case CF_UNICODETEXT: return L"CF_UNICODETEXT";
        case CF_OEMTEXT: return L"CF_OEMTEXT";
        case CF_LOCALE: return L"CF_LOCALE";
        case CF_HDROP: return L"CF_HDROP";
    }
    wchar_t name[256] = L"";
    if (GetClipboardFormatNameW(format, name, 256) > 0) return name;
    return L"#" + std::to_wstring(format);
}

}  // namespace

bool putFilesOnClipboard(const std::vector<std::wstring>& paths, bool cut) {
    // DROPFILES, then each path and its terminator, then one more.
    std::wstring names;
    for (const std::wstring& path : paths) names += path + L'\0';
    names += L'\0';
    std::string block(sizeof(DROPFILES) + names.size() * sizeof(wchar_t), '\0');
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    memcpy(&block[0], &header, sizeof header);
    memcpy(&block[sizeof header], names.data(), names.size() * sizeof(wchar_t));

    OpenedClipboard clipboard;
    if (!clipboard.open() || !EmptyClipboard()) return false;
    if (!SetClipboardData(CF_HDROP, globalCopy(block.data(), block.size()))) return false;
    const DWORD effect = cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY | DROPEFFECT_LINK;
    return SetClipboardData(RegisterClipboardFormatW(L"Preferred DropEffect"), globalCopy(&effect, sizeof effect));
}

bool putTextOnClipboard(const std::wstring& text) {
    OpenedClipboard clipboard;
    if (!clipboard.open() || !EmptyClipboard()) return false;
    return SetClipboardData(CF_UNICODETEXT, globalCopy(text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
}

bool emptyClipboard() {
    OpenedClipboard clipboard;
    return clipboard.open() && EmptyClipboard();
}

std::string clipboardJson() {
    OpenedClipboard clipboard;
    if (!clipboard.open()) return "{\"error\":\"clipboard busy\"}";
    std::vector<std::wstring> formats, paths;
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        formats.push_back(formatName(format));
    if (HANDLE drop = GetClipboardData(CF_HDROP)) {
        const UINT count = DragQueryFileW(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(DragQueryFileW(static_cast<HDROP>(drop), i, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(static_cast<HDROP>(drop), i, &path[0], static_cast<UINT>(path.size())));
            paths.push_back(path);
        }
    }
    return JsonObject().addTexts("formats", formats).addTexts("files", paths).str();
}
