#include "ansi_code_page.h"

#include <windows.h>

bool isAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByteEx(CP_ACP, byte) != 0; }

bool AnsiCodePage::isLeadByte(unsigned char byte) const { return isAnsiLeadByte(byte); }
