#include "destination_dialog.h"

#include "../save_dialog_filter.h"

namespace {

const DWORD kPathBufferSize = 260;

const char* textOrNone(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

DestinationDialog::DestinationDialog() {
    ZeroMemory(&record_, sizeof record_);
    // The size of the original record layout, which every version accepts.
    record_.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record_.hInstance = nullptr;
    record_.Flags = kExplorerFlag;
}

void DestinationDialog::setUpDialog(const std::string& title, const std::string& filter,
                                    int filterIndex, const std::string& initialFolder,
                                    const std::string& defaultExtension, unsigned long flags) {
    title_ = title;
    filter_ = filter.empty() ? std::string() : saveDialogFilter(filter);
    initialFolder_ = initialFolder;
    defaultExtension_ = defaultExtension;

    record_.lpstrTitle = textOrNone(title_);
    record_.lpstrFilter = filter_.empty() ? nullptr : filter_.data();
    record_.nFilterIndex = static_cast<DWORD>(filterIndex);
    record_.lpstrInitialDir = textOrNone(initialFolder_);
    record_.lpstrDefExt = textOrNone(defaultExtension_);
    record_.Flags = flags;
}

bool DestinationDialog::showSaveDialog(void* owner) {
    // Fresh buffers every time: the name box starts empty and a cancel
    // cannot hand back the previous choice.
    fileName_.assign(kPathBufferSize, '\0');
    fileTitle_.assign(kPathBufferSize, ' ');
    fileTitle_.push_back('\0');
    record_.hwndOwner = static_cast<HWND>(owner);
    record_.lpstrFile = fileName_.data();
    record_.nMaxFile = kPathBufferSize;
    record_.lpstrFileTitle = fileTitle_.data();
    record_.nMaxFileTitle = kPathBufferSize;
    record_.nFileOffset = 0;

    chosen_ = GetSaveFileNameA(&record_) != FALSE;
    return chosen_;
}

std::string DestinationDialog::chosenPath() const {
    // A failed dialog (a path too long for the buffer, say) may leave
    // something in the record; it counts as a cancel.
    if (!chosen_ || record_.nFileOffset == 0) return std::string();
    return std::string(fileName_.data());
}
