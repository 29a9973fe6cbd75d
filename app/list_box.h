#pragma once
#include <string>

#include "../filelist/list_rows.h"
#include "control.h"

// The list box that shows the file list, one row per entry.
class ListBox : public Control, public ListRows {
public:
    ListBox() : Control(ControlKind::ListBox) {}

    int appendRow(const std::string& text) override;
    void deleteRow(int index) override;
    void clearRows() override;
    int selectedRow() const override;
    int rowCount() const override;
    // Selects the row and scrolls it into view.
    void selectRow(int index);
};
