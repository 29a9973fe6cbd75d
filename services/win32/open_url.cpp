#include "open_url.h"

#include <windows.h>
#include <shellapi.h>

void OpenURL(const std::string& address) {
    // Any window the shell shows on the way is owned by a running Internet
    // Explorer window when there is one.
    HWND owner = FindWindowExA(nullptr, nullptr, nullptr, "Microsoft Internet Explorer");
    ShellExecuteA(owner, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
