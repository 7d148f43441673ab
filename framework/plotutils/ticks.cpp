/*
 * Computes round tick values for a range and turns them into labels of matching width and
 * precision. niceTickValues searches for a step and lists its multiples. formatTickLabels prints
 * the values with one format chosen from the two ends, then trimTickLabels removes the zeros that
 * the labels share, treating mantissa and exponent as separate lists. exponentToSuperscript is a
 * separate last stage for rich text. The trimming works on text, so it depends on a decimal point
 * and a lower-case e, which printValue secures through the C locale.
 */
#include <framework/plotutils/ticks.h>

#include <QRegularExpression>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <string>

namespace Zp5d {

namespace {

// Built once and shared by all threads (static initialisation is thread-safe
// and matching is const); optimize() compiles the pattern up front.
const QRegularExpression& compiled(const QRegularExpression& re)
{
    // The returned reference points to the caller's temporary; the callers copy it into their
    // static within the same expression, before the temporary ends.
    re.optimize();
    return re;
}

const QRegularExpression& trailingZeros()
{
    static const QRegularExpression re = compiled(QRegularExpression(QStringLiteral("0+$")));
    return re;
}

const QRegularExpression& exponentZeros()
{
    // The last group needs one character, so the greedy zero run gives back the final digit: +000
    // splits into a plus, 00 and 0.
    static const QRegularExpression re = compiled(QRegularExpression(QStringLiteral("^([+\\-])(0+)(.+)")));
    return re;
}

const QRegularExpression& eNotation()
{
    // A leading sign stays outside the match, and the closing word boundary makes the lazy digit
    // runs reach the end of the exponent.
    static const QRegularExpression re =
        compiled(QRegularExpression(QStringLiteral("\\b(\\d+?\\.?\\d*?[eE](\\+|-)?\\d+?)\\b")));
    return re;
}

// Relative comparison with a tolerance of 10^4 machine epsilons; the scale is
// kept finite and non-zero so that values near 0 and near overflow compare sanely.
bool nearlyEqual(double a, double b)
{
    // Needed for equal infinities, whose difference is NaN and would fail the test below.
    if (a == b)
        return true;
    const double scale = std::min(std::max(std::fabs(a) + std::fabs(b), DBL_MIN), DBL_MAX);
    return std::fabs(a - b) < 2.220446049250313e-12 * scale;
}

// C printf of one value into a buffer sized by a first measuring call: a middle
// value may be far larger than the ends (1e300 prints over 300 digits in fixed
// notation). Printed in the "C" locale, since the application takes LC_NUMERIC
// from the environment and the labels are split at '.'.
QString printValue(const char* format, double v)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // uselocale switches the calling thread alone, so other threads keep their number format. If
    // the C locale could not be created, nothing is switched or restored.
    const locale_t previous = cLocale ? uselocale(cLocale) : locale_t(0);
    const int length = std::snprintf(nullptr, 0, format, v);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The measured length excludes the closing null, which goes into the string's own terminator
    // slot, hence size + 1.
    if (length > 0)
        std::snprintf(&text[0], text.size() + 1, format, v);
    if (previous)
        uselocale(previous);
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

QString fractionOf(const QStringList& parts)
{
    // A text with no separator, or with several, yields an empty part; the trimming functions find
    // no match in it and leave their list as it was.
    return parts.size() == 2 ? parts[1] : QString();
}

} // namespace

std::vector<double> niceTickValues(double minimum, double maximum, unsigned count)
{
    std::vector<double> values;
    if (count == 0)
        return values;
    // Written as a negation so that a NaN limit also ends here instead of reaching the logarithm.
    if (!(minimum < maximum)) {
        values.assign(count, minimum);
        return values;
    }

    const double range = maximum - minimum;
    double step = 1.0;
    // Starts with the finest division, count - 1 intervals, and takes fewer and so longer steps
    // until one fits. A count of 1 skips the loop and keeps the step of 1, which is unused because
    // one value is produced.
    for (unsigned n = count - 1; n >= 1; --n) {
        const double e = range / n;
        const double p = std::pow(10.0, std::floor(std::log10(e)));
        // Rounds the step to one leading digit: e = 25 gives p = 10 and round(2.5) * 10 = 30.
        step = std::round(e / p) * p;
        const double low = std::round(minimum / p) * p;
        const double high = std::round(maximum / p) * p;
        // The test is strict because s steps need s + 1 values: 0 to 4 with count 4 rejects step 1
        // and accepts step 2. The limits change just on acceptance, so each pass rounds the
        // original ones.
        if (static_cast<double>(count) > (high - low) / step) {
            minimum = low;
            maximum = high;
            break;
        }
    }

    const double zero = std::fabs(step / 1000.0);
    values.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const double v = minimum + i * step;
        // A multiple such as 6 * 0.05 can land slightly above 0.3 and must still count as the
        // maximum.
        if (v >= maximum && !nearlyEqual(v, maximum))
            break;
        // The literal also removes a minus sign from a tiny negative residue.
        values.push_back(std::fabs(v) < zero ? 0.0 : v);
    }
    return values;
}

std::vector<QString> formatTickLabels(const std::vector<double>& values)
{
    std::vector<QString> labels;
    if (values.empty())
        return labels;

    const double first = values.front();
    const double last = values.back();
    // With ten significant digits, general notation changes to an exponent below 1e-4 or from 1e10
    // on, so 1e-5 selects it and 100000 does not.
    const bool exponential = QString::number(first, 'g', 10).contains(QLatin1Char('e'))
                             || QString::number(last, 'g', 10).contains(QLatin1Char('e'));
    const char* format;
    // Comparing sign bits counts -0.0 as negative. The blank flag then gives non-negative labels
    // the width of a minus sign.
    if (std::signbit(first) != std::signbit(last))
        format = exponential ? "% .10e" : "% .10f";
    else
        format = exponential ? "%.10e" : "%.10f";

    labels.reserve(values.size());
    for (double v : values)
        labels.push_back(printValue(format, v));
    trimTickLabels(labels);
    return labels;
}

void trimTickLabels(std::vector<QString>& labels)
{
    if (labels.empty())
        return;
    // The first label can stand for the list because the labels are expected to share one format.
    if (!labels.front().contains(QLatin1Char('e'))) {
        trimCommonTrailingZeros(labels);
        return;
    }

    std::vector<QString> mantissas;
    std::vector<QString> exponents;
    mantissas.reserve(labels.size());
    exponents.reserve(labels.size());
    for (const QString& label : labels) {
        const QStringList parts = label.split(QLatin1Char('e'));
        mantissas.push_back(parts[0]);
        exponents.push_back(fractionOf(parts));
    }
    // The two lists are trimmed independently, so a significant last decimal does not stop the
    // exponents from getting shorter.
    trimCommonTrailingZeros(mantissas);
    trimCommonExponentZeros(exponents);
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = QStringLiteral("%1e%2").arg(mantissas[i], exponents[i]);
}

void trimCommonTrailingZeros(std::vector<QString>& labels)
{
    std::vector<QString> integers;
    std::vector<QString> fractions;
    integers.reserve(labels.size());
    fractions.reserve(labels.size());
    // -1 means no label seen yet; it survives an empty list, which then returns at the check
    // below.
    int k = -1;
    for (const QString& label : labels) {
        const QStringList parts = label.split(QLatin1Char('.'));
        integers.push_back(parts[0]);
        fractions.push_back(fractionOf(parts));
        // This return comes before the first write to labels, so the list is either trimmed as a
        // whole or left untouched.
        const QRegularExpressionMatch m = trailingZeros().match(fractions.back());
        if (!m.hasMatch())
            return; // one label has a significant last decimal (or none at all)
        k = k < 0 ? m.capturedLength() : std::min(k, m.capturedLength());
    }
    if (k <= 0)
        return;

    bool allEmpty = true;
    // Fractions printed with the same number of decimals become empty together, and then the
    // decimal point is left out as well.
    for (QString& fraction : fractions) {
        fraction.chop(k);
        allEmpty = allEmpty && fraction.isEmpty();
    }
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = allEmpty ? integers[i] : QStringLiteral("%1.%2").arg(integers[i], fractions[i]);
}

void trimCommonExponentZeros(std::vector<QString>& exponents)
{
    // Keeping the matches lets the second pass rewrite the texts without matching again, once it
    // is known that all have a zero to lose.
    std::vector<QRegularExpressionMatch> matches;
    matches.reserve(exponents.size());
    int k = -1;
    for (const QString& exponent : exponents) {
        matches.push_back(exponentZeros().match(exponent));
        if (!matches.back().hasMatch())
            return;
        const int zeros = matches.back().capturedLength(2);
        k = k < 0 ? zeros : std::min(k, zeros);
    }
    if (k <= 0)
        return;
    for (size_t i = 0; i < exponents.size(); ++i) {
        const QRegularExpressionMatch& m = matches[i];
        // For +010 with k = 1 the parts are the plus, an empty rest of the zeros and 10.
        exponents[i] = m.captured(1) + m.captured(2).mid(k) + m.captured(3);
    }
}

QString exponentToSuperscript(const QString& label)
{
    if (label.isEmpty())
        return label;
    const QRegularExpressionMatch m = eNotation().match(label);
    if (!m.hasMatch())
        return label;

    QString result = label;
    // Searching from the match start skips letters in any text ahead of the number.
    const int start = m.capturedStart();
    int e = result.indexOf(QLatin1Char('e'), start);
    const int upper = result.indexOf(QLatin1Char('E'), start);
    // Takes whichever letter comes first; the match guarantees that one of them exists.
    if (e < 0 || (upper >= 0 && upper < e))
        e = upper;
    // The exponent moves up to index e, and a plus is removed at or behind that place, so e stays
    // the right insertion point: 1e+10 becomes 1+10, then 110, split after the first digit.
    result.remove(e, 1);
    const int plus = result.indexOf(QLatin1Char('+'), start);
    if (plus >= 0)
        result.remove(plus, 1);
    result.insert(e, QLatin1String("x10<sup>"));
    result.append(QLatin1String("</sup>"));
    return result;
}

} // namespace Zp5d
