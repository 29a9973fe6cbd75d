#include "clipboard_files.h"

#include "dropped_paths.h"

namespace {

struct Reader {
    HWND window;
    UINT message;
};

DWORD WINAPI readOnItsOwn(void* argument) {
    std::unique_ptr<Reader> reader(static_cast<Reader*>(argument));
    const std::string block = copyOfClipboardFiles();
    if (block.empty()) return 0;
    SystemAnsiNames ansi;
    auto paths = std::make_unique<std::vector<std::string>>(pathsOfFileDropBlock(block.data(), block.size(), ansi));
    if (paths->empty()) return 0;
    // A window closed meanwhile takes nothing; the paths go with the thread.
    if (PostMessageW(reader->window, reader->message, 0, reinterpret_cast<LPARAM>(paths.get()))) paths.release();
    return 0;
}

}  // namespace

std::string copyOfClipboardFiles() {
    // Asked first, without opening the clipboard: text or a picture is the
    // common case, and leaves the clipboard alone. Opened for this thread
    // alone (no window), only to read.
    if (!IsClipboardFormatAvailable(CF_HDROP) || !OpenClipboard(nullptr)) return std::string();
    std::string block;
    // The clipboard's own memory: copied within its size, neither freed
    // nor changed.
    if (HANDLE list = GetClipboardData(CF_HDROP)) {
        const SIZE_T size = GlobalSize(list);
        if (const void* bytes = size ? GlobalLock(list) : nullptr) {
            block.assign(static_cast<const char*>(bytes), size);
            GlobalUnlock(list);
        }
    }
    CloseClipboard();
    return block;
}

bool readClipboardFilesFor(HWND window, UINT message) {
    auto reader = std::make_unique<Reader>(Reader{window, message});
    HANDLE thread = CreateThread(nullptr, 0, readOnItsOwn, reader.get(), 0, nullptr);
    if (!thread) return false;
    reader.release();
    CloseHandle(thread);
    return true;
}

std::unique_ptr<std::vector<std::string>> takePostedPaths(LPARAM lParam) {
    return std::unique_ptr<std::vector<std::string>>(reinterpret_cast<std::vector<std::string>*>(lParam));
}
