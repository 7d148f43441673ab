#pragma once
// The attribute value texts that the 2D and 3D set files share: booleans,
// integers, reals in the C locale and "#rrggbb" colours, written and read. A
// refused value is raised as the translated syntax-error QString, the form
// the XML reader raises its own errors in.

#include <QColor>
#include <QString>

namespace Zp5d {

// "XML Parse error: Syntax error in <tag> tag, "attribute" attribute",
// translated (context "Zephrane"), raised as a QString. Never returns.
[[noreturn]] void raiseSyntaxError(const QString& tag, const QString& attribute);
QString syntaxErrorText(const QString& tag, const QString& attribute);

// "true"/"false" in any letter case, or "1"/"0".
bool parseBoolAttribute(const QString& value, const QString& tag, const QString& attribute);
// Any colour name QColor accepts.
QColor parseColorAttribute(const QString& value, const QString& tag, const QString& attribute);
// Integers: base 10, 32-bit; reals: C locale. Anything else raises.
int parseIntAttribute(const QString& value, const QString& tag, const QString& attribute);
double parseDoubleAttribute(const QString& value, const QString& tag, const QString& attribute);

QString boolText(bool b);
QString intText(int n);
// Like C's "%g" with precision 6 in the C locale, whatever the process locale.
QString doubleText(double x);
QString colorText(const QColor& c); // "#rrggbb", alpha dropped

} // namespace Zp5d
