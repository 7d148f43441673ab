#pragma once
// Byte classes of the utility library: one fixed table, one bit per class.

#include <cstdint>

extern const uint32_t DW_charClassTable[256];

enum : uint32_t {
    DW_CLASS_WHITE = 0x21804820u, // space, tab, line feed, vertical tab, form feed, carriage return
    DW_CLASS_DIGIT = 0x00000080u,
    DW_CLASS_LETTER = 0x06003000u,
    DW_CLASS_UPPER = 0x06000000u,
    DW_CLASS_LOWER = 0x00003000u,
    DW_CLASS_ALNUM = 0x06003080u,
};

inline bool DW_charIs(unsigned char c, uint32_t mask) { return (DW_charClassTable[c] & mask) != 0; }
inline bool DW_isWhite(unsigned char c) { return DW_charIs(c, DW_CLASS_WHITE); }
inline bool DW_isDigit(unsigned char c) { return DW_charIs(c, DW_CLASS_DIGIT); }
inline bool DW_isLetter(unsigned char c) { return DW_charIs(c, DW_CLASS_LETTER); }
inline bool DW_isUpper(unsigned char c) { return DW_charIs(c, DW_CLASS_UPPER); }
inline bool DW_isLower(unsigned char c) { return DW_charIs(c, DW_CLASS_LOWER); }
inline bool DW_isAlnum(unsigned char c) { return DW_charIs(c, DW_CLASS_ALNUM); }
