// The window's words as the program loads them from its compiled string
// table: each as the table's source spells it, so that the resource
// compiler read every character (curly quotes, full-width colons) as the
// UTF-8 it is.
#include <gtest/gtest.h>

#include <string>

#include "../../../resources/resource_ids.h"
#include "../../../services/window_texts.h"

namespace {

struct TableText {
    unsigned id;
    const char* text;
};

const TableText kTable[] = {
#include "string_table.inc"
};

TEST(StringTable, EachTextLoadsAsTheTableSpellsIt) {
    for (const TableText& entry : kTable) {
        SCOPED_TRACE(entry.id);
        EXPECT_NE(std::string(entry.text), "");
        EXPECT_EQ(windowText(entry.id), entry.text);
    }
}

TEST(StringTable, AnIdentifierTheTableDoesNotHoldGivesNoText) { EXPECT_EQ(windowText(IDS_TAR_FILTER + 1), ""); }

}  // namespace
