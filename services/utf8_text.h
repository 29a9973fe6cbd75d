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

// Appends the UTF-8 bytes of `code`; a surrogate's code point gets its own
// three bytes, as above.
inline void appendUtf8(std::string& text, unsigned long code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Appends `count` UTF-16 units in UTF-8: a pair as its character, an
// unpaired surrogate as its own three bytes.
template <typename UnitAt>
void appendUtf8OfUtf16(std::string& text, std::size_t count, UnitAt unitAt) {
    for (std::size_t i = 0; i < count; ++i) {
        unsigned long code = unitAt(i);
        const unsigned long next = i + 1 < count ? unitAt(i + 1) : 0;
        if (code >= 0xD800 && code <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        }
        appendUtf8(text, code);
    }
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
