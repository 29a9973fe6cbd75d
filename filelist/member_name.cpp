#include "member_name.h"

#include "../services/utf8_text.h"

std::string memberNameOf(const std::string& path) {
    std::string text = path;
    if (endsWithBackslash(text)) text.pop_back();
    // A backslash still at the end closes the last part; no empty part
    // follows it.
    std::size_t end = text.size();
    if (endsWithBackslash(text)) --end;
    if (end == 0) return std::string();
    const std::size_t separator = text.rfind('\\', end - 1);
    // A text of one part has no name to go by.
    if (separator == std::string::npos) return std::string();
    return text.substr(separator + 1, end - separator - 1);
}
