#include "system_folder.h"

#include "../filelist/member_name.h"
#include "../services/utf8_text.h"

std::string pathPastRedirection(const std::string& path, const std::string& redirected) {
    if (redirected.empty() || path.size() < redirected.size()) return path;
    if (foldedCase(path.substr(0, redirected.size())) != foldedCase(redirected)) return path;
    const std::string rest = path.substr(redirected.size());
    if (!rest.empty() && rest[0] != '\\') return path;  // "System32x" is another folder
    // The folders Windows leaves unredirected (drivers\etc, spool, ...) are
    // the same folders through the alias.
    const std::string name = memberNameOf(redirected);
    return redirected.substr(0, redirected.size() - name.size()) + "Sysnative" + rest;
}
