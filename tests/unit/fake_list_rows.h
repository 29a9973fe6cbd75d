#pragma once
#include <string>
#include <vector>

#include "../../filelist/list_rows.h"

// A list box: unsorted rows, one selection that a deletion clears.
class FakeListRows : public ListRows {
public:
    int appendRow(const std::string& text) override {
        if (refuseRows) return -1;
        rows.push_back(text);
        return static_cast<int>(rows.size()) - 1;
    }
    void deleteRow(int index) override {
        if (index >= 0 && index < rowCount()) rows.erase(rows.begin() + index);
        selected = -1;
    }
    void clearRows() override {
        rows.clear();
        selected = -1;
    }
    int selectedRow() const override { return selected; }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    void reserveRows(std::size_t count, std::size_t textBytes) override {
        reservedRows += count;
        reservedBytes += textBytes;
    }
    void holdDrawing(bool hold) override {
        if (hold == drawingHeld) unbalancedHolds = true;
        drawingHeld = hold;
        if (!hold) ++drawings;
    }

    std::vector<std::string> rows;
    int selected = -1;
    bool refuseRows = false;
    std::size_t reservedRows = 0;
    std::size_t reservedBytes = 0;
    bool drawingHeld = false;
    bool unbalancedHolds = false;  // held twice, or released while not held
    int drawings = 0;              // times the drawing was released
};
