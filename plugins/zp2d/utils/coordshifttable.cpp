/*
 * Keeps coordinate-shift formulas in a list scanned from the front, and applies them by pasting
 * the number into the formula text and handing that text to the command language. Apart from
 * remove, the lookups go through first(); the evaluating methods then go on to evaluate() and
 * substitute(). Nothing is cached, so each value costs a fresh evaluation.
 */
#include <zp2d/utils/coordshifttable.h>

#include <zp2d/cmdlang/qtzpcs.h>

namespace Zp2d {

namespace {

// Digits and the underscore count too, so the x of x2 or x_1 stays, and so does the x of 2x.
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The formula with every x (or y, either case) that stands alone replaced by
// the value. A letter inside a longer name (the x of exp or max) is kept, so
// such formulas evaluate.
QString substitute(const QString& formula, QChar letter, double value)
{
    const QString text = QString::number(value, 'g', 6);
    QString out;
    out.reserve(formula.size() + 16);
    for (int i = 0; i < formula.size(); ++i) {
        const QChar c = formula[i];
        // Neighbours are read from the original formula, so inserted digits are never scanned:
        // exp(x)+X with 0.5 gives exp(0.5)+0.5. The letter passed in must be lower case.
        const bool alone = c.toLower() == letter && (i == 0 || !isNamePart(formula[i - 1]))
                           && (i + 1 == formula.size() || !isNamePart(formula[i + 1]));
        if (alone)
            out += text;
        else
            out += c;
    }
    return out;
}

double evaluate(const QString& formula, QChar letter, double value)
{
    if (formula.isEmpty())
        return value;
    double result = 0.0;
    // A nonzero status means failure, and whatever result holds is then dropped.
    if (zpcs_evalFormula(substitute(formula, letter, value), &result) != 0)
        return value;
    return result;
}

} // namespace

} // namespace Zp2d

namespace Zp2d {

void CoordShiftTable::add(const Plot* plot, const QString& name, const QString& xFormula, const QString& yFormula)
{
    m_entries.push_back({plot, name, xFormula, yFormula});
}

// The pointer leads into the vector, so it is good only until the next add or remove.
const CoordShiftEntry* CoordShiftTable::first(const Plot* plot, const QString& name) const
{
    for (const CoordShiftEntry& e : m_entries) {
        if (e.plot == plot && e.name == name)
            return &e;
    }
    return nullptr;
}

void CoordShiftTable::remove(const Plot* plot, const QString& name)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->plot == plot && it->name == name) {
            // Erasing invalidates the iterator, so the loop must end here; a later duplicate then
            // becomes the entry found.
            m_entries.erase(it);
            return;
        }
    }
}

CoordShiftEntry* CoordShiftTable::find(const Plot* plot, const QString& name)
{
    return const_cast<CoordShiftEntry*>(first(plot, name));
}

QString CoordShiftTable::xFormula(const Plot* plot, const QString& name) const
{
    const CoordShiftEntry* e = first(plot, name);
    return e ? e->xFormula : QString();
}

QString CoordShiftTable::yFormula(const Plot* plot, const QString& name) const
{
    const CoordShiftEntry* e = first(plot, name);
    return e ? e->yFormula : QString();
}

double CoordShiftTable::evalX(const Plot* plot, const QString& name, double value) const
{
    const CoordShiftEntry* e = first(plot, name);
    return e ? evaluate(e->xFormula, QLatin1Char('x'), value) : value;
}

double CoordShiftTable::evalY(const Plot* plot, const QString& name, double value) const
{
    const CoordShiftEntry* e = first(plot, name);
    return e ? evaluate(e->yFormula, QLatin1Char('y'), value) : value;
}

void CoordShiftTable::shiftLimits(const Plot* plot, const QString& name, double low[3], double high[3]) const
{
    const CoordShiftEntry* e = first(plot, name);
    if (!e)
        return;
    // One lookup serves all six values. A falling formula swaps the order: -x turns 1 and 4 into
    // -1 and -4, so low ends above high.
    low[0] = evaluate(e->xFormula, QLatin1Char('x'), low[0]);
    high[0] = evaluate(e->xFormula, QLatin1Char('x'), high[0]);
    low[1] = evaluate(e->yFormula, QLatin1Char('y'), low[1]);
    high[1] = evaluate(e->yFormula, QLatin1Char('y'), high[1]);
    low[2] = evaluate(e->yFormula, QLatin1Char('y'), low[2]);
    high[2] = evaluate(e->yFormula, QLatin1Char('y'), high[2]);
}

} // namespace Zp2d
