#include "member_name.h"

namespace {

constexpr char kSeparator = '\\';

bool isLeadByte(char c, const CodePage& codePage) {
    return codePage.isLeadByte(static_cast<unsigned char>(c));
}

}  // namespace

std::string memberNameOf(const std::string& path, const CodePage& codePage) {
    std::string text = path;
    if (endsWithBackslash(text, codePage)) text.pop_back();

    std::size_t parts = 0;
    std::size_t partStart = 0;
    std::size_t lastStart = 0;
    std::size_t lastEnd = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == kSeparator) {
            ++parts;
            lastStart = partStart;
            lastEnd = i;
            partStart = i + 1;
            ++i;
        } else {
            i += isLeadByte(text[i], codePage) ? 2 : 1;
        }
    }
    // A text that ends in a backslash yields no empty last part.
    if (partStart < text.size()) {
        ++parts;
        lastStart = partStart;
        lastEnd = text.size();
    }
    if (parts < 2) return std::string();
    return text.substr(lastStart, lastEnd - lastStart);
}
