// The window's words for the native tests: the program's string table,
// read from plovex.rc at build time, in place of the compiled table the
// Win32 layer loads.
#include "../../resources/resource_ids.h"
#include "../../services/window_texts.h"

namespace {

struct TableText {
    unsigned id;
    const char* text;
};

const TableText kTable[] = {
#include "string_table.inc"
};

}  // namespace

std::string windowText(unsigned id) {
    for (const TableText& entry : kTable)
        if (entry.id == id) return entry.text;
    return std::string();
}
