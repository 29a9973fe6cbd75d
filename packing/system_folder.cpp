#include "system_folder.h"

#include "../filelist/member_name.h"

namespace {

// Drive letters and the system folder's names compare without regard to
// case; a second byte of a two-byte character is left alone.
bool sameIgnoringCase(const std::string& a, const std::string& b, const CodePage& codePage) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (codePage.isLeadByte(static_cast<unsigned char>(a[i]))) {
            if (a.compare(i, 2, b, i, 2) != 0) return false;
            ++i;
            continue;
        }
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string pathPastRedirection(const std::string& path, const std::string& redirected, const CodePage& codePage) {
    if (redirected.empty() || path.size() < redirected.size()) return path;
    if (!sameIgnoringCase(path.substr(0, redirected.size()), redirected, codePage)) return path;
    const std::string rest = path.substr(redirected.size());
    if (!rest.empty() && rest[0] != '\\') return path;  // "System32x" is another folder
    // The folders Windows leaves unredirected (drivers\etc, spool, ...) are
    // the same folders through the alias.
    const std::string name = memberNameOf(redirected, codePage);
    return redirected.substr(0, redirected.size() - name.size()) + "Sysnative" + rest;
}
