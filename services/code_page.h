#pragma once
#include <cstddef>
#include <string>

// The system's ANSI code page, as far as scanning a text needs it. Which
// bytes begin a two-byte character depends on the code page (none on 1252,
// most high bytes on 936), so the rule is asked of the system.
class CodePage {
public:
    virtual ~CodePage() = default;
    // True when `byte` begins a two-byte character.
    virtual bool isLeadByte(unsigned char byte) const = 0;
};

// `text` with the letters a to z in upper case, as the file system compares
// names and drive letters. The second byte of a two-byte character is left
// as it is, even where it looks like a letter.
inline std::string foldedCase(const std::string& text, const CodePage& codePage) {
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (codePage.isLeadByte(static_cast<unsigned char>(out[i]))) {
            ++i;
            continue;
        }
        if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
    return out;
}

// True when the last character of `text` is a backslash of its own, not the
// second byte of a two-byte character (which may be 0x5C in code page 936).
inline bool endsWithBackslash(const std::string& text, const CodePage& codePage) {
    bool last = false;
    for (std::size_t i = 0; i < text.size();) {
        last = text[i] == '\\';
        i += codePage.isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    return last;
}
