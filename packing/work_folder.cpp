#include "work_folder.h"

#include "../filelist/member_name.h"
#include "../services/utf8_text.h"

namespace {

// The folder `path` lies in, ending in a backslash; "" for a root.
std::string parentOf(const std::string& path) {
    const std::string name = memberNameOf(path);
    if (name.empty()) return std::string();
    return path.substr(0, path.size() - name.size() - (endsWithBackslash(path) ? 1 : 0));
}

// A name below the folders that exist, as the system reads it in a path: a
// single period closing a name inside the path is dropped, and every
// period and space closing the path's last name.
std::string asReadInAPath(std::string name, bool last) {
    if (name == "." || name == "..") return name;
    if (last) {
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    } else if (name.size() >= 2 && name.back() == '.' && name[name.size() - 2] != '.') {
        name.pop_back();
    }
    return name;
}

}  // namespace

WorkFolderBounds::WorkFolderBounds(FileOperations& fs) : fs_(fs) {
    const std::string temp = fs_.longPathOf(fs_.tempFolderPath());
    if (temp.empty()) return;
    temp_ = withTrailingBackslash(temp);
    work_ = temp_ + WorkFolder::kFolderName;
    // A link in the place of the work folder, or of the temporary folder
    // itself, leads to a folder that is not ours (another program of the
    // user can plant one for a run with more rights): nothing is written
    // through it. One at the work folder goes as the clean-up removes it,
    // the link alone; below a temporary folder that is one, no probe is
    // made, and the bounds go by identities and names.
    if (!fs_.isLinkAt(temp_)) {
        if (fs_.isLinkAt(work_)) fs_.deleteDirectoryTree(work_);
        // Made before the identities are asked: the work folder then has one.
        madeWorkFolder_ = fs_.createDirectory(work_);
        if (!fs_.isLinkAt(work_)) makeProbe();
    }
    tempIdentity_ = identity(temp_);
    workIdentity_ = identity(work_);
}

// Made new, so that it is this object's to delete: where a file of that
// name stands already (one behind a link the system does not tell as one,
// as under Wine), there is no probe, and the bounds go by identities and
// names.
void WorkFolderBounds::makeProbe() {
    const std::string probe = work_ + kProbeName;
    if (fs_.createNewFile(probe)) probe_ = probe;
}

WorkFolderBounds::~WorkFolderBounds() {
    if (!probe_.empty()) fs_.deleteFile(probe_);
    if (madeWorkFolder_) fs_.deleteDirectoryTree(work_);
}

const std::string& WorkFolderBounds::identity(const std::string& path) {
    auto known = identities_.find(path);
    if (known != identities_.end()) return known->second;
    return identities_.emplace(path, fs_.identityOf(path)).first->second;
}

// By identity where both are known, else by spelling.
bool WorkFolderBounds::same(const std::string& folder, const std::string& other, const std::string& otherIdentity) {
    const std::string& folderIdentity = identity(folder);
    if (!folderIdentity.empty() && !otherIdentity.empty()) return folderIdentity == otherIdentity;
    return fs_.sameName(withTrailingBackslash(folder), other);
}

// Whether the name made in the work folder shows at `path`. The same name
// may stand in another folder by chance: that one stays while the made one
// is deleted.
bool WorkFolderBounds::showsProbe(const std::string& path) {
    if (probe_.empty()) return false;
    auto known = shown_.find(path);
    if (known != shown_.end()) return known->second;
    bool shown = fs_.fileExists(path);
    if (shown) {
        fs_.deleteFile(probe_);
        shown = !fs_.fileExists(path);
        if (!fs_.createNewFile(probe_)) probe_.clear();
    }
    return shown_.emplace(path, shown).first->second;
}

// The folder as given, or one it lies in as given, shows the name made in
// the work folder: whatever spells it, it is the work folder. (Wine spells
// out no path into its own prefix through the Z: drive.)
bool WorkFolderBounds::showsProbeAtOrAbove(const std::string& folder) {
    for (std::string at = folder; !at.empty(); at = parentOf(at))
        if (showsProbe(withTrailingBackslash(at) + kProbeName)) return true;
    return false;
}

bool WorkFolderBounds::isWorkFolderName(const std::string& name) {
    std::string folderName = WorkFolder::kFolderName;
    folderName.pop_back();
    return fs_.sameName(name, folderName);
}

WorkFolderBounds::Place WorkFolderBounds::placeOfExisting(const std::string& existing,
                                                          const std::vector<std::string>& rest) {
    for (std::string at = existing; !at.empty(); at = parentOf(at)) {
        if (same(at, work_, workIdentity_)) return Place::Inside;
        if (!same(at, temp_, tempIdentity_)) continue;
        // Only a folder that exists has been asked about as the work folder.
        if (at != existing) return Place::Outside;
        if (rest.empty()) return Place::TemporaryFolder;
        return isWorkFolderName(rest.front()) ? Place::Inside : Place::Outside;
    }
    return Place::Outside;
}

WorkFolderBounds::Place WorkFolderBounds::placeOf(const std::string& folder) {
    auto known = folders_.find(folder);
    if (known != folders_.end()) return known->second;
    // The nearest folder that exists, spelled out, and the names below it.
    std::vector<std::string> names;
    std::string existing;
    for (std::string at = folder; !at.empty() && existing.empty(); at = parentOf(at)) {
        existing = fs_.longPathOf(at);
        if (existing.empty()) names.insert(names.begin(), memberNameOf(at));
    }
    std::vector<std::string> rest;
    for (const std::string& name : names) {
        const std::string read = asReadInAPath(name, false);
        if (read == "..") {
            if (!rest.empty()) rest.pop_back();
        } else if (read != "." && !read.empty()) {
            rest.push_back(read);
        }
    }
    // Nothing of it exists: nor does the work folder there, nor will it.
    const Place place = existing.empty() ? Place::Outside : placeOfExisting(existing, rest);
    return folders_.emplace(folder, place).first->second;
}

bool WorkFolderBounds::holds(const std::string& path) {
    if (temp_.empty()) return false;
    std::string name = memberNameOf(path);
    std::string folder = path.substr(0, path.rfind(name));
    if (name == "." || name == "..") {
        folder = path;
        name.clear();
    }
    if (showsProbeAtOrAbove(folder)) return true;
    switch (placeOf(folder)) {
        case Place::Inside:
            return true;
        case Place::Outside:
            // The temporary folder all the same where the work folder in it
            // shows the name.
            if (!showsProbe(withTrailingBackslash(folder) + WorkFolder::kFolderName + kProbeName)) return false;
            break;
        case Place::TemporaryFolder:
            break;
    }
    name = asReadInAPath(name, true);
    if (name.empty()) return false;
    // The name may be the work folder's short one.
    return isWorkFolderName(name) || (!workIdentity_.empty() && identity(path) == workIdentity_) ||
           showsProbe(withTrailingBackslash(path) + kProbeName);
}
