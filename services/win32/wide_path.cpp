#include "wide_path.h"

#include <windows.h>

#include "../utf8_text.h"

namespace {

const wchar_t kPrefix[] = L"\\\\?\\";
const wchar_t kUncPrefix[] = L"\\\\?\\UNC\\";
const std::size_t kPrefixLength = 4;
const std::size_t kUncPrefixLength = 8;
// CreateDirectory's limit: MAX_PATH less room for an 8.3 name.
const std::size_t kLongFrom = MAX_PATH - 12;

bool startsWith(const std::wstring& text, const wchar_t* start, std::size_t length) {
    return text.compare(0, length, start) == 0;
}

}  // namespace

std::wstring fullPathOf(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) return std::wstring();
    full.resize(length);
    return full;
}

// By hand rather than through the system's conversions, which put U+FFFD
// in place of an unpaired surrogate: a name holding one would come back as
// another file's name. Here such a unit keeps three bytes of its own and
// comes back as it was.
std::wstring wideOf(const std::string& utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned long code;
        const std::size_t length = characterAt(utf8, i, code);
        if (length == 0) {
            // Not text: the byte stands for itself as the replacement character.
            wide += L'\xFFFD';
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(code);
        }
        i += length;
    }
    return wide;
}

std::string utf8Of(const std::wstring& wide) {
    std::string utf8;
    utf8.reserve(wide.size() * 3);
    appendUtf8OfUtf16(utf8, wide.size(), [&](std::size_t i) { return static_cast<unsigned short>(wide[i]); });
    return utf8;
}

std::string utf8Of(const wchar_t* wide) { return wide ? utf8Of(std::wstring(wide)) : std::string(); }

std::wstring prefixedPath(const std::string& path) {
    const std::wstring wide = wideOf(path);
    if (startsWith(wide, kPrefix, kPrefixLength)) return wide;
    // The prefix turns off the system's own reading of the path ("." and
    // "..", "/" for "\"), so the path is read here first.
    const std::wstring full = fullPathOf(wide);
    if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') {
        // "\\.\" names a device; it takes no prefix.
        if (full.size() > 2 && (full[2] == L'.' || full[2] == L'?')) return wide;
        return kUncPrefix + full.substr(2);
    }
    if (full.size() >= 2 && full[1] == L':') return kPrefix + full;
    return wide;
}

std::wstring widePath(const std::string& path) {
    std::wstring wide = wideOf(path);
    return wide.size() < kLongFrom ? wide : prefixedPath(path);
}

std::string plainPath(const std::wstring& path) {
    if (startsWith(path, kUncPrefix, kUncPrefixLength)) return "\\\\" + utf8Of(path.substr(kUncPrefixLength));
    if (startsWith(path, kPrefix, kPrefixLength)) return utf8Of(path.substr(kPrefixLength));
    return utf8Of(path);
}
