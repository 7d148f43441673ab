#pragma once
// Tick values and tick labels shared by the axes and legends of both plug-ins:
// round values over a range, one common printf format per label list with the
// digits no label needs stripped, and e-notation turned into a superscript
// power of ten for rich text.

#include <QString>

#include <vector>

namespace Zp5d {

// At most count round values from about minimum to about maximum, increasing.
// A count of 0 gives none; when minimum is not below maximum, count copies of
// minimum. Values within step/1000 of zero are stored as exactly 0.
std::vector<double> niceTickValues(double minimum, double maximum, unsigned count);

// One label per value, all printed with the same format (%.10e or %.10f, with
// a blank flag when the ends differ in sign) and then trimmed.
std::vector<QString> formatTickLabels(const std::vector<double>& values);

// Removes the trailing zeros and exponent zeros that every label shares.
void trimTickLabels(std::vector<QString>& labels);

// Labels in plain decimal notation keep a common number of decimals.
void trimCommonTrailingZeros(std::vector<QString>& labels);

// Signed exponent texts lose the leading zeros that all of them share.
void trimCommonExponentZeros(std::vector<QString>& exponents);

// "2.5e-3" becomes "2.5x10<sup>-3</sup>"; labels without e-notation are kept.
QString exponentToSuperscript(const QString& label);

} // namespace Zp5d
