#pragma once
#include <string>

// The words the window shows, by their identifier in the program's string
// table (resources/resource_ids.h), in UTF-8; "" for an identifier the
// table does not hold. The Win32 layer reads the table compiled into the
// program; the native tests read the same table from its source.
std::string windowText(unsigned id);
