#pragma once
#include <string>

// The save dialog that asks for the archive's destination.
class SaveDialog {
public:
    static constexpr unsigned long kExplorerFlag = 0x80000;  // OFN_EXPLORER

    virtual ~SaveDialog() = default;
    // Texts may be empty (none).
    virtual void setUpDialog(const std::string& title, const std::string& filter, int filterIndex,
                             const std::string& initialFolder, const std::string& defaultExtension,
                             unsigned long flags = kExplorerFlag) = 0;
    virtual bool showSaveDialog(void* owner) = 0;
    // The path chosen at the last showing, or "" when none was.
    virtual std::string chosenPath() const = 0;
};
