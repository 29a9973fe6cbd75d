#include "tool_code_page.h"

#include <windows.h>

#include "code_page_text.h"
#include "wide_path.h"

namespace {

const unsigned long kFirstUtf8Build = 18362;

// GetVersionEx reports Windows 8 to a program whose manifest does not name
// later versions; RtlGetVersion reports the system as it is.
void systemVersion(unsigned long& major, unsigned long& build) {
    major = 0;
    build = 0;
    using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto call = ntdll ? reinterpret_cast<RtlGetVersionCall>(
                            reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                      : nullptr;
    if (!call) return;
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (call(&version) != 0) return;
    major = version.dwMajorVersion;
    build = version.dwBuildNumber;
}

unsigned toolCodePage(unsigned long major, unsigned long build, unsigned ansi) {
    const bool honoursManifest = major > 10 || (major == 10 && build >= kFirstUtf8Build);
    return honoursManifest ? CP_UTF8 : ansi;
}

}  // namespace

ToolCodePage::ToolCodePage() {
    unsigned long major = 0;
    unsigned long build = 0;
    systemVersion(major, build);
    codePage_ = toolCodePage(major, build, GetACP());
}

ToolCodePage::ToolCodePage(unsigned long majorVersion, unsigned long buildNumber, unsigned ansiCodePage)
    : codePage_(toolCodePage(majorVersion, buildNumber, ansiCodePage)) {}

bool ToolCodePage::toToolText(const std::string& text, std::string& toolText) const {
    if (codePage_ == CP_UTF8) {
        toolText = text;
        return true;
    }
    return toCodePageExactly(wideOf(text), codePage_, toolText);
}
