#include <windows.h>

#include "../window_texts.h"
#include "wide_path.h"

std::string windowText(unsigned id) {
    // With no buffer, LoadStringW gives where the text lies in the loaded
    // image and its length: nothing to size or to cut short. The text
    // there is not ended by a null.
    const wchar_t* text = nullptr;
    const int length =
        LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return std::string();
    return utf8Of(std::wstring(text, static_cast<std::size_t>(length)));
}
