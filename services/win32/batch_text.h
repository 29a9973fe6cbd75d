#pragma once
#include <string>

// Re-encodes ANSI code page text into the OEM code page, which the command
// interpreter reads batch files in. False when the text is not valid in the
// ANSI code page or some character has no OEM equivalent.
bool toBatchText(const std::string& ansi, std::string& batch);

// The same between two given code pages. A character with no exact
// equivalent fails the conversion: a look-alike ("S" for "Š") would name
// another file.
bool convertCodePage(const std::string& text, unsigned fromCodePage, unsigned toCodePage,
                     std::string& converted);
