#include "batch_text.h"

#include <windows.h>

bool toBatchText(const std::string& ansi, std::string& batch) {
    batch.clear();
    if (ansi.empty()) return true;
    const int ansiLength = static_cast<int>(ansi.size());
    const int wideLength =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), ansiLength, nullptr, 0);
    if (wideLength <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), ansiLength, &wide[0], wideLength);

    BOOL usedDefault = FALSE;
    const int oemLength =
        WideCharToMultiByte(CP_OEMCP, 0, wide.data(), wideLength, nullptr, 0, nullptr, &usedDefault);
    if (oemLength <= 0 || usedDefault) return false;
    std::string oem(static_cast<std::size_t>(oemLength), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, wide.data(), wideLength, &oem[0], oemLength, nullptr, &usedDefault);
    if (usedDefault) return false;
    batch.swap(oem);
    return true;
}
