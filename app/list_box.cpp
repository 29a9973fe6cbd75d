#include "list_box.h"

#include "../services/win32/dropped_paths.h"
#include "../services/win32/wide_path.h"

namespace {

const COLORREF kBlack = 0x00000000;
const COLORREF kWhite = 0x00FFFFFF;

}  // namespace

void ListBox::acceptDroppedFiles(bool on) {
    if (handle()) DragAcceptFiles(handle(), on ? TRUE : FALSE);
}

void ListBox::applyLook() {
    setFont(defaultGuiFont());
    setTextColour(kBlack);
    setBackground(kWhite);
}

void ListBox::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DROPFILES) onDropFiles(reinterpret_cast<HDROP>(wParam));
    if (message == WM_MOUSEMOVE && onPointedRow) onPointedRow(rowAt(lParam));
}

// LB_ITEMFROMPOINT names the nearest row, and says in the high word when
// the point lies outside every row.
int ListBox::rowAt(LPARAM point) const {
    const LRESULT found = SendMessageW(handle(), LB_ITEMFROMPOINT, 0, point);
    return HIWORD(found) ? -1 : static_cast<int>(LOWORD(found));
}

void ListBox::onDropFiles(HDROP drop) {
    if (!onFilesDropped) return;
    std::vector<std::string> paths = pathsOfDrop(drop);
    // Released before the handler runs: the handler may dispatch messages
    // for a long time (a packing job does).
    DragFinish(drop);
    onFilesDropped(std::move(paths));
}

// An unbound list box has no rows and takes none.

// Rows, their room and the drawing are the list box's own business, given
// to its own procedure: the tooltip's subclass in front of it looks up the
// window's properties for every message, which under Wine is a call to its
// server each (150 microseconds a row while 100,000 rows come).
int ListBox::appendRow(const std::string& text) {
    if (!handle()) return LB_ERR;
    const std::wstring row = wideOf(text);
    return static_cast<int>(passOn(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str())));
}

void ListBox::deleteRow(int index) {
    if (handle()) SendMessageA(handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

// LB_INITSTORAGE takes the bytes of the rows' UTF-16 texts: at most two
// for each UTF-8 byte. A refusal leaves the list box growing as it goes.
void ListBox::reserveRows(std::size_t count, std::size_t textBytes) {
    if (handle() && count > 0)
        passOn(LB_INITSTORAGE, static_cast<WPARAM>(count), static_cast<LPARAM>(textBytes * 2));
}

// With its drawing off the list box still counts its rows and moves its
// scroll bar, but paints nothing; turned on again, the whole box is drawn
// once, with its new rows.
void ListBox::holdDrawing(bool hold) {
    if (!handle()) return;
    passOn(WM_SETREDRAW, hold ? FALSE : TRUE, 0);
    if (!hold) InvalidateRect(handle(), nullptr, TRUE);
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
