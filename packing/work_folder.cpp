#include "work_folder.h"

#include "../filelist/member_name.h"

bool WorkFolder::holds(const std::string& path, const CodePage& codePage) const {
    // The work folder itself may not exist yet; the temporary folder does.
    const std::string temp = fs_.longPathOf(fs_.tempFolderPath());
    if (temp.empty()) return false;
    const std::string folder = foldedCase(temp + (endsWithBackslash(temp, codePage) ? "" : "\\") + "tar_tools\\", codePage);
    // What does not exist yet is named by its folder, which does.
    std::string at = fs_.longPathOf(path);
    if (at.empty()) {
        const std::string name = memberNameOf(path, codePage);
        const std::string parent = fs_.longPathOf(path.substr(0, path.size() - name.size()));
        if (parent.empty()) return false;
        at = parent + (endsWithBackslash(parent, codePage) ? "" : "\\") + name;
    }
    at = foldedCase(at, codePage);
    if (!endsWithBackslash(at, codePage)) at += '\\';
    return at.compare(0, folder.size(), folder) == 0;
}
