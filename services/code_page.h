#pragma once

// The system's ANSI code page, as far as scanning a text needs it. Which
// bytes begin a two-byte character depends on the code page (none on 1252,
// most high bytes on 936), so the rule is asked of the system.
class CodePage {
public:
    virtual ~CodePage() = default;
    // True when `byte` begins a two-byte character.
    virtual bool isLeadByte(unsigned char byte) const = 0;
};
