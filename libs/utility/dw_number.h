#pragma once
// Text-to-number parsers shared by every text reader of the library. Each
// returns the position just behind the number so a caller can scan on.

struct DW_Rational {
    double numerator = 0.0;
    double denominator = 1.0;

    static DW_Rational fromDouble(double x);
    // Rewrites the pair in place as a reduced fraction.
    void reduce();
};

// radix: 2-36 fixes the radix; 0 or negative detects it from a prefix
// ("0b", "0q", "0o", "0d", "0x"; with 0 a leading zero means octal, with -R
// the default is R). message: when given, a failure stores a short text there
// and nothing goes to the message facility.
const char* DW_parseNumber(const char* text, double* destination, int radix, const char** message = nullptr);
const char* DW_parseNumber(const char* text, int* destination, int radix, const char** message = nullptr);
// Always decimal; the radix is ignored.
const char* DW_parseNumber(const char* text, DW_Rational* destination, int radix = 10,
                           const char** message = nullptr);
