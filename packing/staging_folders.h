#pragma once
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

// Spreads the staged entries over numbered folders ("0", "1", ...) of the
// staging folder, so that no folder there holds more than `limit` entries:
// under Wine, giving a folder one more name costs time that grows with the
// names it holds already. A folder of a dropped tree that fills up goes on
// in the next numbered folder, under the same path.
//
// Paths here are member paths: "" for the top, "tree", "tree\sub", ...
class StagingFolders {
public:
    static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

    // The number a numbered folder's name spells, or kUnlimited for any
    // other name.
    static std::size_t numberOf(const std::string& name);

    // The folders are numbered from `first` on: past any that an earlier
    // clean-up had to leave.
    StagingFolders(std::size_t limit, std::size_t first) : limit_(limit), current_(first) {}

    // Makes room for one more entry in `folder`, which is "" or a folder
    // placed earlier. Returns the folders to create first, in order, as
    // paths below the staging folder ("3", "3\tree", "3\tree\sub").
    std::vector<std::string> makeRoom(const std::string& folder);
    // A folder entry has been made at member path `path` in `parent`.
    void folderMade(const std::string& path, const std::string& parent);
    // Moves on to the next numbered folder although this one has room; false
    // when there is only the one.
    bool moveOn();
    // The numbered folder entries go into now.
    std::size_t current() const { return current_; }

private:
    void open(std::vector<std::string>& create);
    void makePresent(const std::string& folder, std::vector<std::string>& create);
    std::string below(const std::string& path) const;

    std::size_t limit_;
    std::size_t current_;
    bool opened_ = false;
    std::map<std::string, std::size_t> entries_;     // in the current numbered folder
    std::set<std::string> present_;                  // folders in the current numbered folder
    std::map<std::string, std::string> parents_;     // of every folder placed
};
