#pragma once
#include "../code_page.h"

// The lead bytes of the process's ANSI code page, as the system knows them.
class AnsiCodePage : public CodePage {
public:
    bool isLeadByte(unsigned char byte) const override;
};
