#include "destination_path.h"

std::string withTarExtension(const std::string& chosen) {
    static const std::string kExtension = ".tar";
    if (chosen.size() >= kExtension.size() &&
        chosen.compare(chosen.size() - kExtension.size(), kExtension.size(), kExtension) == 0)
        return chosen;
    return chosen + kExtension;
}

std::string freeNameBeside(FileOperations& fs, const std::string& destination) {
    std::string candidate = destination + ".part";
    for (int n = 1; fs.fileExists(candidate); ++n)
        candidate = destination + ".part" + std::to_string(n);
    return candidate;
}
