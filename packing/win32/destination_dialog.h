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
// path comes back in UTF-8, whatever characters it holds.
class DestinationDialog : public SaveDialog {
public:
    DestinationDialog();

    // The packing job's question: the one file type "保存文件(*.tar)", the
    // Explorer style and no owner window, so the main window stays usable.
    std::string askTarDestination() override;

    // Texts may be empty (none); `filter` is "description|pattern" in code
    // page 936.
    void setUpDialog(const std::string& title, const std::string& filter, int filterIndex,
                     const std::string& initialFolder, const std::string& defaultExtension,
                     DWORD flags = OFN_EXPLORER);
    bool showSaveDialog(HWND owner);
    // The path chosen at the last showing (UTF-8), or "" when none was.
    std::string chosenPath() const;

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
    std::string chosenPath_;
    bool chosen_ = false;
};
