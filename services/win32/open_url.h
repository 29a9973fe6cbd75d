#pragma once
#include <string>

// Opens the web address with the default handler and returns at once.
void OpenURL(const std::string& address);
