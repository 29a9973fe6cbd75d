#pragma once
#include "../../services/code_page.h"

// The lead bytes of two code pages as Windows defines them: GBK (936), where
// 0x81 to 0xFE begin a two-byte character, and Western European (1252),
// which has none.
class Gbk936 : public CodePage {
public:
    bool isLeadByte(unsigned char byte) const override { return byte >= 0x81 && byte <= 0xFE; }
};

class Western1252 : public CodePage {
public:
    bool isLeadByte(unsigned char) const override { return false; }
};
