#pragma once
#include <cstddef>
#include <string>

// The rows of the list box that shows the file list. The Win32 list box
// implements it; tests use a fake.
class ListRows {
public:
    virtual ~ListRows() = default;
    // Index of the new row, or a negative value when the row is refused.
    virtual int appendRow(const std::string& text) = 0;
    // Removes nothing for -1 or an index past the end.
    virtual void deleteRow(int index) = 0;
    virtual void clearRows() = 0;
    // -1 when no row is selected.
    virtual int selectedRow() const = 0;
    virtual int rowCount() const = 0;
    // Many rows are about to be appended: room for `count` more rows of
    // `textBytes` UTF-8 bytes in all, asked once rather than row by row.
    virtual void reserveRows(std::size_t count, std::size_t textBytes) = 0;
    // While held, appended rows are not drawn one by one; released, the
    // list is drawn once, as it now stands.
    virtual void holdDrawing(bool hold) = 0;
};
