#include "clipboard_files.h"

#include "dropped_paths.h"

std::string filesOnClipboard(HWND owner) {
    // Asked first, without opening the clipboard: text or a picture is the
    // common case, and leaves the clipboard alone.
    if (!IsClipboardFormatAvailable(CF_HDROP) || !OpenClipboard(owner)) return std::string();
    std::string paths;
    // The clipboard's own memory: read, and neither freed nor changed.
    if (HANDLE list = GetClipboardData(CF_HDROP)) paths = pathsOfDrop(static_cast<HDROP>(list));
    CloseClipboard();
    return paths;
}
