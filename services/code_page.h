#pragma once
#include <string>

// Texts inside the program are UTF-8. The code page the tar tool reads its
// names in is UTF-8 too where the system honours the tool's manifest
// (Windows 10 version 1903 and later); on older systems it is the ANSI code
// page, which holds only some characters.
class CodePage {
public:
    virtual ~CodePage() = default;
    // `text` (UTF-8) in the tool's code page; false when some character has
    // no exact equivalent there (a look-alike would name another file).
    virtual bool toToolText(const std::string& text, std::string& toolText) const = 0;
};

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
