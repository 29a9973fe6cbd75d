#include "ansi_path.h"

#include "ansi_code_page.h"

bool endsWithBackslash(const std::string& path) { return endsWithBackslash(path, AnsiCodePage()); }

std::string withTrailingBackslash(const std::string& path) {
    return endsWithBackslash(path) ? path : path + '\\';
}
