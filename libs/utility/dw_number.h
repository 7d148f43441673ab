#pragma once
// Byte classes and the number parsers that every text reader of the library
// shares. A parser returns the position just behind the number it read, the
// text itself when it read none or on overflow, and null for a null text.
// Failures go into the optional message pointer as a short text, or else
// (those that have one) as a long text to the message facility.

#include <cstdint>

// One single-bit class mask per byte value.
extern const uint32_t DW_charClassTable[256];

enum : uint32_t {
    DW_ClassWhiteSpace = 0x21804820u, // space, tab, line feed, vertical tab, form feed, carriage return
    DW_ClassDigit = 0x00000080u,
    DW_ClassLetter = 0x06003000u,     // A-Z, a-z (bytes 0x80-0xFF are not letters here)
    DW_ClassUpper = 0x06000000u,
    DW_ClassLower = 0x00003000u,
    DW_ClassAlphanumeric = 0x06003080u,
};

inline bool DW_charIs(unsigned char c, uint32_t mask)
{
    return (DW_charClassTable[c] & mask) != 0;
}

struct DW_Rational {
    double numerator = 0;
    double denominator = 1;

    // x over 1, reduced when x is not 0 and lies strictly between -1 and 1.
    static DW_Rational fromDouble(double x);
    // Rewrites the pair as a smaller fraction of the same value where it can.
    void reduce();
};

// radix 2..36 fixes the radix; 0 or a negative -R asks for detection from a
// prefix after a leading zero (b, q, o, d, x), else 10 (for 0) or R; a
// leading zero alone means octal for 0. The rational form reads decimal only.
const char* DW_parseNumber(const char* text, double* destination, int radix, const char** message = nullptr);
const char* DW_parseNumber(const char* text, int32_t* destination, int radix, const char** message = nullptr);
const char* DW_parseNumber(const char* text, DW_Rational* destination, int radix, const char** message = nullptr);
