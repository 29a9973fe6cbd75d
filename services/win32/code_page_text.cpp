#include "code_page_text.h"

#include <windows.h>

namespace {

UINT resolved(unsigned codePage) {
    if (codePage == CP_ACP) return GetACP();
    if (codePage == CP_OEMCP) return GetOEMCP();
    return codePage;
}

}  // namespace

bool toWide(const std::string& text, unsigned codePage, std::wstring& wide, bool strict) {
    wide.clear();
    if (text.empty()) return true;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int textLength = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, flags, text.data(), textLength, nullptr, 0);
    if (length <= 0) return false;
    wide.assign(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), textLength, &wide[0], length);
    return true;
}

std::wstring wideFromAnsi(const std::string& text) {
    std::wstring wide;
    toWide(text, CP_ACP, wide, false);
    return wide;
}

bool toCodePageExactly(const std::wstring& wide, unsigned codePage, std::string& text) {
    text.clear();
    if (wide.empty()) return true;
    // UTF-8 holds every character, and takes neither the flag nor the
    // question whether a stand-in was used.
    const bool utf8 = resolved(codePage) == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* askUsedDefault = utf8 ? nullptr : &usedDefault;
    const int wideLength = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0, nullptr, askUsedDefault);
    if (length <= 0 || usedDefault) return false;
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), wideLength, &out[0], length, nullptr, askUsedDefault);
    if (usedDefault) return false;
    text.swap(out);
    return true;
}
