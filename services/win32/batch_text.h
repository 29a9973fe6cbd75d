#pragma once
#include <string>

// Re-encodes ANSI code page text into the OEM code page, which the command
// interpreter reads batch files in. False when the text is not valid in the
// ANSI code page or some character has no OEM equivalent.
bool toBatchText(const std::string& ansi, std::string& batch);
