#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Shell file list blocks (DROPFILES and its list) as a test builds them,
// well formed or not, and the table of them that both the parser's tests and
// the fuzzer's seed corpus use.

namespace drop_blocks {

const std::uint32_t kHeaderSize = 20;

inline void putWord(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The header with the list at `files` (the header's own size unless told)
// and `list` after it, as given: terminators are the caller's.
inline std::string block(bool wide, const std::string& list, std::uint32_t files = kHeaderSize) {
    std::string bytes(kHeaderSize, '\0');
    putWord(bytes, 0, files);
    putWord(bytes, 16, wide ? 1 : 0);
    return bytes + list;
}

// UTF-16LE units, no terminator.
inline std::string units(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A wide name with its terminator.
inline std::string wideName(const std::u16string& text) { return units(text) + std::string(2, '\0'); }

const std::string kWideEnd(2, '\0');

struct Case {
    const char* name;
    std::string block;
    std::vector<std::string> paths;  // in UTF-8
};

inline std::u16string longName() {
    // C:\ and 32,764 more: the longest path Windows has.
    std::u16string name = u"C:\\";
    name.append(32764, u'x');
    return name;
}

// ANSI names are read by a test code page that takes each byte as the
// Latin-1 character: 0xE9 is "é".
inline std::vector<Case> table() {
    const std::string longUtf8 = "C:\\" + std::string(32764, 'x');
    std::string wideTwo = wideName(u"C:\\a\\one.txt") + wideName(u"D:\\\u4E2D\u6587\\\U0001F600.jpg") + kWideEnd;
    return {
        {"a wide list", block(true, wideTwo),
         {"C:\\a\\one.txt", "D:\\\xE4\xB8\xAD\xE6\x96\x87\\\xF0\x9F\x98\x80.jpg"}},
        {"an unpaired surrogate keeps its own three bytes", block(true, wideName(u"C:\\a\xD800" u"b") + kWideEnd),
         {"C:\\a\xED\xA0\x80" "b"}},
        {"an ANSI list, read in the code page", block(false, std::string("C:\\caf\xE9\0D:\\b\0\0", 14)),
         {"C:\\caf\xC3\xA9", "D:\\b"}},
        {"one name of 32,767 characters", block(true, wideName(longName()) + kWideEnd), {longUtf8}},
        {"the list past the end", block(true, wideTwo, 4096), {}},
        {"the list just at the end", block(true, "", kHeaderSize), {}},
        {"the list inside the header", block(true, wideTwo, 8), {}},
        {"shorter than its header", block(true, "").substr(0, 16), {}},
        {"no final terminator", block(true, wideName(u"C:\\a") + wideName(u"C:\\b")), {"C:\\a", "C:\\b"}},
        {"no final terminator, ANSI", block(false, std::string("C:\\a\0", 5)), {"C:\\a"}},
        {"an empty list", block(true, kWideEnd), {}},
        {"the last name runs to the block's last byte", block(true, wideName(u"C:\\a") + units(u"C:\\bc")),
         {"C:\\a"}},
        {"the last ANSI name runs to the last byte", block(false, std::string("C:\\a\0C:\\b", 9)), {"C:\\a"}},
        {"an odd byte after the last name", block(true, wideName(u"C:\\a") + "\x43"), {"C:\\a"}},
        {"a list at an odd offset", block(true, "\x01" + wideName(u"C:\\odd") + kWideEnd, kHeaderSize + 1),
         {"C:\\odd"}},
        {"nothing after the closing empty name counts", block(true, wideName(u"C:\\a") + kWideEnd + wideName(u"C:\\b")),
         {"C:\\a"}},
    };
}

}  // namespace drop_blocks
