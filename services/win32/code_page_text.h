#pragma once
#include <string>

// Text between the 8-bit code pages and UTF-16, in one place.

// `text` in `codePage` as UTF-16. Strict: false when some bytes are no
// character there; otherwise such bytes become the platform's stand-in.
bool toWide(const std::string& text, unsigned codePage, std::wstring& wide, bool strict);

// Text in the ANSI code page as UTF-16 (lenient).
std::wstring wideFromAnsi(const std::string& text);

// `wide` in `codePage`. False when some character has no exact equivalent
// there: a best-fit look-alike ("S" for "Š") would name another file.
bool toCodePageExactly(const std::wstring& wide, unsigned codePage, std::string& text);
