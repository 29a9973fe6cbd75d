#include "ansi_code_page.h"

#include <windows.h>

bool AnsiCodePage::isLeadByte(unsigned char byte) const { return IsDBCSLeadByteEx(CP_ACP, byte) != 0; }
