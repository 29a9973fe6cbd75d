#include "wide_path.h"

#include <windows.h>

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

std::wstring wideOf(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
    return wide;
}

std::string utf8Of(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &utf8[0], length, nullptr, nullptr);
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
