#pragma once
#include <map>
#include <string>

#include "../../services/code_page.h"

// The tool on Windows 10 version 1903 and later: it reads UTF-8.
class Utf8Tool : public CodePage {
public:
    bool toToolText(const std::string& text, std::string& toolText) const override {
        toolText = text;
        return true;
    }
};

// The tool on older Windows, running in an ANSI code page: ASCII and the few
// characters given, each as the page's bytes; nothing else.
class AnsiTool : public CodePage {
public:
    explicit AnsiTool(std::map<std::string, std::string> characters) : characters_(std::move(characters)) {}

    bool toToolText(const std::string& text, std::string& toolText) const override {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char lead = static_cast<unsigned char>(text[i]);
            if (lead < 0x80) {
                out += text[i++];
                continue;
            }
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            auto found = characters_.find(text.substr(i, length));
            if (found == characters_.end()) return false;
            out += found->second;
            i += length;
        }
        toolText = out;
        return true;
    }

private:
    std::map<std::string, std::string> characters_;  // UTF-8 to the page's bytes
};

// Code page 936 as far as the tests need it: "中" and "文".
inline AnsiTool gbkTool() { return AnsiTool({{"\xE4\xB8\xAD", "\xD6\xD0"}, {"\xE6\x96\x87", "\xCE\xC4"}}); }
