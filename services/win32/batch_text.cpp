#include "batch_text.h"

#include <windows.h>

bool toBatchText(const std::string& ansi, std::string& batch) {
    return convertCodePage(ansi, CP_ACP, CP_OEMCP, batch);
}

bool convertCodePage(const std::string& text, unsigned fromCodePage, unsigned toCodePage,
                     std::string& converted) {
    converted.clear();
    if (text.empty()) return true;
    const int textLength = static_cast<int>(text.size());
    const int wideLength =
        MultiByteToWideChar(fromCodePage, MB_ERR_INVALID_CHARS, text.data(), textLength, nullptr, 0);
    if (wideLength <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(fromCodePage, MB_ERR_INVALID_CHARS, text.data(), textLength, &wide[0], wideLength);

    BOOL usedDefault = FALSE;
    const int outLength = WideCharToMultiByte(toCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                              nullptr, 0, nullptr, &usedDefault);
    if (outLength <= 0 || usedDefault) return false;
    std::string out(static_cast<std::size_t>(outLength), '\0');
    WideCharToMultiByte(toCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, &out[0], outLength,
                        nullptr, &usedDefault);
    if (usedDefault) return false;
    converted.swap(out);
    return true;
}
