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

    std::vector<std::string> rows;
    int selected = -1;
    bool refuseRows = false;
};
