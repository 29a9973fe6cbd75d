#pragma once
#include "../code_page.h"

// The code page the bundled tool runs in. Its manifest asks for UTF-8,
// which Windows honours from Windows 10 version 1903 (build 18362) on;
// earlier versions run it in the ANSI code page.
class ToolCodePage : public CodePage {
public:
    // As this system runs the tool.
    ToolCodePage();
    // As a system of this version and ANSI code page would run it.
    ToolCodePage(unsigned long majorVersion, unsigned long buildNumber, unsigned ansiCodePage);

    bool toToolText(const std::string& text, std::string& toolText) const override;
    // 65001 for UTF-8.
    unsigned codePage() const { return codePage_; }

private:
    unsigned codePage_;
};
