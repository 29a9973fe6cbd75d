#include "list_box.h"

// An unbound list box has no rows and takes none.

int ListBox::appendRow(const std::string& text) {
    if (!handle()) return LB_ERR;
    return static_cast<int>(SendMessageA(handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void ListBox::deleteRow(int index) {
    if (handle()) SendMessageA(handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void ListBox::clearRows() {
    if (handle()) SendMessageA(handle(), LB_RESETCONTENT, 0, 0);
}

int ListBox::selectedRow() const {
    if (!handle()) return LB_ERR;
    return static_cast<int>(SendMessageA(handle(), LB_GETCURSEL, 0, 0));
}

int ListBox::rowCount() const {
    if (!handle()) return 0;
    return static_cast<int>(SendMessageA(handle(), LB_GETCOUNT, 0, 0));
}

void ListBox::selectRow(int index) {
    // The list box scrolls a newly selected row into view itself.
    if (handle()) SendMessageA(handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
