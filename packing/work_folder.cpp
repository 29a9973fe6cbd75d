#include "work_folder.h"

#include "../filelist/member_name.h"

namespace {

// As the file system compares names here: letters A to Z without regard to
// case. A second byte of a two-byte character is left alone, even where it
// looks like a letter.
std::string folded(const std::string& path, const CodePage& codePage) {
    std::string out = path;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (codePage.isLeadByte(static_cast<unsigned char>(out[i]))) {
            ++i;
            continue;
        }
        if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
    return out;
}

}  // namespace

bool WorkFolder::holds(const std::string& path, const CodePage& codePage) const {
    // The work folder itself may not exist yet; the temporary folder does.
    const std::string temp = fs_.longPathOf(fs_.tempFolderPath());
    if (temp.empty()) return false;
    const std::string folder = folded(temp + (endsWithBackslash(temp, codePage) ? "" : "\\") + "tar_tools\\", codePage);
    // What does not exist yet is named by its folder, which does.
    std::string at = fs_.longPathOf(path);
    if (at.empty()) {
        const std::string name = memberNameOf(path, codePage);
        const std::string parent = fs_.longPathOf(path.substr(0, path.size() - name.size()));
        if (parent.empty()) return false;
        at = parent + (endsWithBackslash(parent, codePage) ? "" : "\\") + name;
    }
    at = folded(at, codePage);
    if (!endsWithBackslash(at, codePage)) at += '\\';
    return at.compare(0, folder.size(), folder) == 0;
}
