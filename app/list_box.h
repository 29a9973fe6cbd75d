#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "../filelist/list_rows.h"
#include "control.h"

// The list box that shows the file list, one row per entry, and takes the
// files dropped on it from the shell. It is a Unicode window (the main
// window is a wide dialog), so each name shows as it is; texts here are
// UTF-8.
class ListBox : public Control, public ListRows {
public:
    FilesDroppedHandler onFilesDropped;
    // The pointer moved over the list: the row under it, or -1.
    std::function<void(int row)> onPointedRow;

    // Registers the list box as a target for files dropped from the shell,
    // or unregisters it.
    void acceptDroppedFiles(bool on);

    int appendRow(const std::string& text) override;
    void deleteRow(int index) override;
    void clearRows() override;
    int selectedRow() const override;
    int rowCount() const override;
    void reserveRows(std::size_t count, std::size_t textBytes) override;
    void holdDrawing(bool hold) override;
    // Selects the row and scrolls it into view.
    void selectRow(int index);

    void applyLook() override;
    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void onDropFiles(HDROP drop);
    int rowAt(LPARAM point) const;
};
