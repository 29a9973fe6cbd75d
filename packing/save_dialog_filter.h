#pragma once
#include <string>

// "description|pattern" in the form the save dialog takes: every '|' made a
// zero byte (byte by byte), and two zero bytes appended.
std::string saveDialogFilter(const std::string& filter);
