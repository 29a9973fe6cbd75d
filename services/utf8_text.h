#pragma once
#include <cstddef>
#include <string>

// Texts inside the program are UTF-8. A name the system gives with an
// unpaired UTF-16 surrogate, which no UTF-8 text can spell, keeps that unit
// as its own three bytes (ED A0 80 to ED BF BF), so that the program still
// reaches the file by it; such a text is not UTF-8.

// The character that begins at byte `i` of `text`: its code point in `code`
// and its length in bytes, or 0 when the bytes there are none (a stray
// continuation byte, a sequence cut short, an overlong form, past U+10FFFF).
// A surrogate's three bytes are read as its code point.
inline std::size_t characterAt(const std::string& text, std::size_t i, unsigned long& code) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    code = lead;
    if (lead < 0x80) return 1;
    const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() - i < length) return 0;
    code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    return overlong || code > 0x10FFFF ? 0 : length;
}

// True when `text` is UTF-8 through and through: no surrogate's bytes, no
// byte that is no character.
inline bool isUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        unsigned long code;
        const std::size_t length = characterAt(text, i, code);
        if (length == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// `text` with the letters a to z in upper case, as the file system compares
// names and drive letters. Only ASCII is folded: no byte of a UTF-8
// character beyond ASCII is a letter a to z.
inline std::string foldedCase(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// True when the last character of `text` is a backslash. In UTF-8 no byte
// of another character is 0x5C.
inline bool endsWithBackslash(const std::string& text) { return !text.empty() && text.back() == '\\'; }

// `path` with one backslash appended unless it already ends in one.
inline std::string withTrailingBackslash(const std::string& path) {
    return endsWithBackslash(path) ? path : path + '\\';
}
