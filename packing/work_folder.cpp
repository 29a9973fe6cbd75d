#include "work_folder.h"

#include "../filelist/member_name.h"
#include "../services/utf8_text.h"

WorkFolderBounds::WorkFolderBounds(FileOperations& fs) : fs_(fs) {
    // The work folder itself may not exist yet; the temporary folder does.
    const std::string temp = fs_.longPathOf(fs_.tempFolderPath());
    if (!temp.empty()) temp_ = foldedCase(withTrailingBackslash(temp));
}

std::string WorkFolderBounds::longFolder(const std::string& folder) {
    auto known = folders_.find(folder);
    if (known != folders_.end()) return known->second;
    const std::string found = fs_.longPathOf(folder);
    const std::string folded = found.empty() ? std::string() : foldedCase(withTrailingBackslash(found));
    return folders_.emplace(folder, folded).first->second;
}

bool WorkFolderBounds::holds(const std::string& path) {
    if (temp_.empty()) return false;
    const std::string name = memberNameOf(path);
    const std::string folder = longFolder(path.substr(0, path.size() - name.size()));
    // What is not in an existing folder does not exist and will not be made.
    if (folder.empty()) return false;
    std::string at = folder + foldedCase(name);
    // In the temporary folder the name itself may be the work folder's short
    // one, and only there does that matter.
    if (folder == temp_ || name == "." || name == "..") {
        const std::string whole = fs_.longPathOf(path);
        if (!whole.empty()) at = foldedCase(whole);
    }
    const std::string workFolder = temp_ + foldedCase(WorkFolder::kFolderName);
    return withTrailingBackslash(at).compare(0, workFolder.size(), workFolder) == 0;
}
