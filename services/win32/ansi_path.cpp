#include "ansi_path.h"

#include "ansi_code_page.h"

bool endsWithBackslash(const std::string& path) {
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < path.size();) {
        last = i;
        const bool leadByte = isAnsiLeadByte(static_cast<unsigned char>(path[i]));
        i += (leadByte && i + 1 < path.size()) ? 2 : 1;
    }
    return last != std::string::npos && path[last] == '\\';
}

std::string withTrailingBackslash(const std::string& path) {
    return endsWithBackslash(path) ? path : path + '\\';
}
