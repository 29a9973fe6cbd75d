#pragma once
#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "../save_dialog.h"

// The common save dialog that asks where the archive goes. The record keeps
// its fields from one showing to the next, as the dialog expects. It is
// shown through a UTF-16 copy of the record, so that the file type's
// Chinese description shows whatever the system's code page; the chosen
// path comes back in the system code page.
class DestinationDialog : public SaveDialog {
public:
    DestinationDialog();

    void setUpDialog(const std::string& title, const std::string& filter, int filterIndex,
                     const std::string& initialFolder, const std::string& defaultExtension,
                     unsigned long flags = kExplorerFlag) override;
    bool showSaveDialog(void* owner) override;
    std::string chosenPath() const override;

    const OPENFILENAMEA& record() const { return record_; }

private:
    bool showWide();

    OPENFILENAMEA record_;
    std::string title_;
    std::string filter_;
    std::string initialFolder_;
    std::string defaultExtension_;
    std::vector<char> fileName_;
    std::vector<char> fileTitle_;
    bool chosen_ = false;
};
