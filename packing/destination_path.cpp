#include "destination_path.h"

#include "../filelist/member_name.h"

std::string withTarExtension(const std::string& chosen) {
    static const std::string kExtension = ".tar";
    if (chosen.size() >= kExtension.size() &&
        chosen.compare(chosen.size() - kExtension.size(), kExtension.size(), kExtension) == 0)
        return chosen;
    return chosen + kExtension;
}

std::string freeNameBeside(FileOperations& fs, const std::string& destination) {
    const std::string name = memberNameOf(destination);
    const std::string folder = destination.substr(0, destination.size() - name.size());
    for (unsigned n = 1;; ++n) {
        const std::string candidate = "~" + std::to_string(n);
        if (candidate.size() > name.size()) return std::string();
        if (!fs.fileExists(folder + candidate)) return folder + candidate;
    }
}
