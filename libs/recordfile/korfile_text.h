#pragma once
// Number texts of the record-file library, independent of the process
// locale (the GUI sets the C library's locale from the environment, which
// would turn the decimal point of printf and strtod into a comma).

#include <cstddef>

// printf "%.<precision>g"; returns the length written (out is terminated).
int KorFile_formatGeneral(char* out, std::size_t room, double x, int precision);
// "%-.16g" with a run of more than five trailing zeros written as "e+N".
int KorFile_formatFloat64(char* out, std::size_t room, double x);
// Numerator in the default stream notation, then "/" and the denominator
// unless the numerator is 0 or the denominator 1.
int KorFile_formatRational(char* out, std::size_t room, double numerator, double denominator);
// Replaces a run of more than five trailing zeros by "e+N"; returns the new length.
int KorFile_shortenZeros(char* text, int length);

// Reads the leading decimal number of text (white space, sign, digits,
// point, fraction, exponent after E, e, D or d). Returns the position behind
// it, or text when there is no digit. Overflow gives +-inf, underflow 0.
const char* KorFile_scanDecimal(const char* text, double* value);
