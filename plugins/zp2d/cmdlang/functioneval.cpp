// Macro expansion and the evaluation of user functions: the definition's
// macros are expanded, the text brought into normal form, and at every point
// of the data set its derivative forms, neighbour forms and quantity names
// are replaced by numbers before the command language evaluates the plain
// expression. The values become a quantity of the data set.

#include <zp2d/cmdlang/functionstore.h>

#include <zp2d/cmdlang/commandseams.h>
#include <zp2d/cmdlang/qtzpcs.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Zp2d {

namespace {

// Texts are looked up under the context FunctionsDlg, the one functionstore.cpp uses too.
QString tr(const char* text)
{
    return QCoreApplication::translate("FunctionsDlg", text);
}

// A copy with every occurrence replaced; unchanged when a text is empty or
// the replacement equals what it replaces.
QString replaceAllIfPresent(const QString& text, const QString& search, const QString& replacement)
{
    if (text.isEmpty() || search.isEmpty() || replacement.isEmpty() || replacement == search ||
        !text.contains(search))
        return text;
    QString copy = text;
    copy.replace(search, replacement);
    return copy;
}

// The busy cursor while the points are evaluated, in a program with a screen.
class BusyScope {
public:
    BusyScope()
        : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    }
    ~BusyScope()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time, while Qt keeps override cursors on a stack
    // that needs one restore for each set.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    // Decided once in the constructor, so the destructor restores exactly when a cursor was set.
    bool m_shown;
};

QString numberText(double v)
{
    return QStringLiteral("%1").arg(v, 0, 'e', 10);
}

// A non-positive value gives the host's log zero at the time of the call, so 100 gives 2 and 0
// gives the log zero.
double logOrFloor(double v)
{
    return v > 0.0 ? std::log10(v) : CommandHost::instance().logZero();
}

// Removes the logarithm from a derivative argument; true when it had one.
bool stripLogarithm(QString& argument)
{
    bool logarithmic = false;
    // log10 has to be tested before log, which it contains: removing log first would turn
    // log10(vg) into 10vg instead of vg.
    if (argument.contains(QStringLiteral("log10"))) {
        argument.remove(QStringLiteral("log10"));
        logarithmic = true;
    } else if (argument.contains(QStringLiteral("log"))) {
        argument.remove(QStringLiteral("log"));
        logarithmic = true;
    }
    argument.remove(QLatin1Char('('));
    argument.remove(QLatin1Char(')'));
    return logarithmic;
}

// Looks through the first count samples from the back, so the last of several equal names wins; -1
// when there is none.
int lastSampleNamed(const std::vector<QuantitySample>& samples, int count, const QString& name)
{
    for (int k = count - 1; k >= 0; --k)
        if (samples[size_t(k)].name == name)
            return k;
    return -1;
}

// x of a structure point; a point the structure lacks counts as the point
// itself, giving no distance.
bool pointX(int slot, int point, double* x)
{
    const KTFStructure* s = ktf_slot(slot);
    if (!s || point < 0 || size_t(point) >= s->points.size())
        return false;
    *x = s->points[size_t(point)].x;
    return true;
}

} // namespace

// Expands the macros by name length, longest first, so that a name contained in a longer one does
// not break it up: with macros ab and abc, abc is replaced before ab. An empty result stands for a
// bad index, an empty definition or an expansion given up as endless; only the last of these is
// reported to the user.
QString FunctionStore::expandMacros(int type, int index)
{
    const std::vector<UserFunction>& list = type == Impurity ? impurityFunctions : graphFunctions;
    if (index < 0 || size_t(index) >= list.size())
        return QString();
    QString text = list[size_t(index)].definition;
    if (text.isEmpty() || userMacros.empty())
        return text;
    int length = 0;
    for (const UserMacro& m : userMacros)
        length = std::max(length, int(m.name.size()));
    while (length > 0) {
        for (const UserMacro& m : userMacros) {
            if (m.name.size() != length)
                continue;
            // A definition that holds its own name (or none) puts the name
            // back at every pass: it is still there after the last one.
            const bool feedsItself = m.definition.isEmpty() || m.definition.contains(m.name);
            // One pass replaces every occurrence, but the result can form the name anew with its
            // neighbours: with ab defined as b, aab becomes ab and then b. The limits on passes
            // and on length end an expansion that does not settle.
            for (int replacements = 0; text.contains(m.name); ++replacements) {
                if (feedsItself || replacements == kMaxMacroReplacements || text.size() > kMaxExpandedLength) {
                    inform(messageParent(), tr("Function Error"), tr("Infinite loop detected, aborting...!"));
                    return QString();
                }
                text = replaceAllIfPresent(text, m.name, m.definition);
            }
        }
        // Finds the next shorter name length in use. When there is none it stays 0, which ends the
        // outer loop, so a macro with an empty name is never tried.
        int shorter = 0;
        for (const UserMacro& m : userMacros)
            if (m.name.size() < length)
                shorter = std::max(shorter, int(m.name.size()));
        length = shorter;
    }
    return text;
}

// Function texts and quantity names both go through here, which lets substitutePoint match them by
// plain comparison: "Net Doping" becomes netdoping on both sides.
QString FunctionStore::normalizeText(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    QString plain = text;
    plain.remove(whiteSpace);
    const QByteArray latin1 = plain.toLower().toLatin1();
    return QString::fromUtf8(latin1.constData());
}

// Works on m_work, which each call overwrites. Derivative forms must go first, because they look
// their arguments up by name and stage 2 turns names into numbers. Only the first count samples
// are used, and a name without a sample stays in the text outside a derivative form.
QString FunctionStore::substitutePoint(const QString& normalised, const std::vector<QuantitySample>& samples,
                                       int count, int point, int slot)
{
    if (normalised.isEmpty())
        return QString();
    count = std::clamp(count, 0, int(samples.size()));
    m_work = normalised;
    QString& w = m_work;

    // Stage 1: every derivative form becomes one number.
    while (w.contains(QStringLiteral("dydx"))) {
        // A form that lacks its opening bracket, comma or closing bracket ends the whole stage and
        // leaves the text as it then stands.
        const int open = w.indexOf(QStringLiteral("dydx("), w.indexOf(QStringLiteral("dydx")));
        if (open < 0)
            break;
        const int a = open + 5;
        const int comma = w.indexOf(QLatin1Char(','), a);
        if (comma < 0)
            break;
        const int b = comma + 1;
        int c = w.indexOf(QLatin1Char(')'), b);
        if (c < 0)
            break;
        // Takes the run of closing brackets to its end, the last one counting as the form's own.
        // In dydx(log10(id),log10(vg)) the first closing bracket belongs to log10, and x becomes
        // log10(vg).
        while (c + 1 < w.size() && w.at(c + 1) == QLatin1Char(')'))
            ++c;
        QString y = w.mid(a, comma - a);
        QString x = w.mid(b, c - b);
        // Built before the logarithms are stripped, since the replacement below searches for the
        // form as it is written in the text.
        const QString form = QStringLiteral("dydx(%1,%2)").arg(y, x);
        const bool logY = stripLogarithm(y);
        const bool logX = stripLogarithm(x);
        const int ix = lastSampleNamed(samples, count, x);
        const int iy = lastSampleNamed(samples, count, y);
        // Stays 0 when a name has no sample.
        QString d = QStringLiteral("0");
        if (ix >= 0 && iy >= 0) {
            const QuantitySample& sy = samples[size_t(iy)];
            const QuantitySample& sx = samples[size_t(ix)];
            // Difference across both neighbours: y going from 1 to 5 while x goes from 0 to 2
            // gives 4 / 2 = 2. A zero dx gives 0 instead of a division by zero.
            const double dy = logY ? logOrFloor(sy.next) - logOrFloor(sy.prev) : sy.next - sy.prev;
            const double dx = logX ? logOrFloor(sx.next) - logOrFloor(sx.prev) : sx.next - sx.prev;
            d = numberText(dx == 0.0 ? 0.0 : dy / dx);
        } else if (ix < 0 && x == QStringLiteral("distance") && iy >= 0) {
            const QuantitySample& sy = samples[size_t(iy)];
            // The step in x below runs from this point to the next one, so y is also taken
            // forward, from value to next rather than from prev.
            const double dy = sy.next - sy.value;
            double here = 0.0;
            double there = 0.0;
            // The last point has no successor, so dx is 0 there and the derivative becomes 0.
            const double dx = pointX(slot, point, &here) && pointX(slot, point + 1, &there) ? there - here : 0.0;
            d = numberText(dx == 0.0 ? 0.0 : dy / dx);
        }
        const QString before = w;
        // Replaces every identical form at once, so a derivative used twice is worked out only
        // once per point.
        w.replace(form, d);
        if (w == before) // the form is not in the text as it stands: no progress
            break;
    }

    // Stage 2: quantity names, longest first.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // A short name may be part of a longer one: replacing doping first would leave netdoping as
    // net followed by a number. Names of equal length keep the order of the samples.
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        return samples[size_t(l)].name.size() > samples[size_t(r)].name.size();
    });
    for (int k : order) {
        const QuantitySample& s = samples[size_t(k)];
        // A name the text does not hold changes nothing: its numbers are not
        // written out, or each function would cost a pass over every
        // quantity of every node, those of the functions before it among them.
        if (s.name.isEmpty() || !w.contains(s.name))
            continue;
        // The neighbour forms go before the bare name, which would otherwise put a number inside
        // prev(...) and next(...) and leave them unmatched.
        w.replace(QStringLiteral("prev(%1)").arg(s.name), numberText(s.prev));
        w.replace(QStringLiteral("next(%1)").arg(s.name), numberText(s.next));
        w.replace(s.name, numberText(s.value));
    }
    return w;
}

// A failure also gives 0.0, so a caller that must tell it from a true zero has to pass status,
// which may be null.
double FunctionStore::evaluateExpression(const QString& expression, int* status)
{
    double value = 0.0;
    const int result = zpcs_evalFormula(expression, &value);
    if (status)
        *status = result;
    return result == 0 ? value : 0.0;
}

// Evaluates the text for each row of one bias set and stores the results under the id
// kFirstGraphFunctionId + index. The values are collected first and stored only when every row
// succeeded, so a failing row returns its status and leaves the bias set as it was.
int FunctionStore::evalGraphFunction(int slot, int biasSet, int index, const QString& text)
{
    if (text.isEmpty())
        return ZpcsSyntaxError;
    KTFStructure* structure = ktf_slot(slot);
    if (!structure || biasSet < 0 || size_t(biasSet) >= structure->tables.size() || !structure->tables[size_t(biasSet)])
        return ZpcsSyntaxError;
    BiasSet& b = *structure->tables[size_t(biasSet)];
    const QString t = normalizeText(text);
    const int id = kFirstGraphFunctionId + index;
    // The smaller of the two counts keeps the indexing of columnIds in range.
    const int n = std::min(b.columnCount, int(b.columnIds.size()));
    const int m = b.rowCount;

    std::vector<QuantitySample> samples(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        ElectricalInfo info;
        info.id = b.columnIds[size_t(k)];
        info.resolve(ById);
        samples[size_t(k)].name = normalizeText(info.name);
    }
    std::vector<double> values(size_t(std::max(m, 0)));
    {
        BusyScope busy;
        for (int i = 0; i < m; ++i) {
            for (int k = 0; k < n; ++k) {
                const int q = b.columnIds[size_t(k)];
                samples[size_t(k)].value = b.value(q, i);
                // Neighbours are clamped to the table: with 3 rows, row 0 uses rows 0 and 1, and
                // row 2 uses rows 1 and 2. A derivative is therefore one-sided at both ends.
                samples[size_t(k)].prev = b.value(q, std::max(i - 1, 0));
                samples[size_t(k)].next = b.value(q, std::min(i + 1, m - 1));
            }
            int status = 0;
            values[size_t(i)] = evaluateExpression(substitutePoint(t, samples, n, i, slot), &status);
            if (status != 0)
                return status;
        }
    }
    // Must be read before setValues stores the column. The repeated call below stops recursing
    // only when it finds the id listed here.
    const bool known = std::find(b.columnIds.begin(), b.columnIds.end(), id) != b.columnIds.end();
    b.setValues(id, values, m);
    // A new quantity is evaluated once more, so that a definition naming the
    // function itself sees the values just computed.
    if (!known)
        evalGraphFunction(slot, biasSet, index, text);
    return 0;
}

// Evaluates the text for every value record of every node and writes the results in place, under
// ids that count down from kFirstImpurityFunctionId. Unlike the graph version it does not stop at
// a failure: results stored before it stay, and the remaining records are still visited so that
// none lacks an entry for the quantity.
int FunctionStore::evalImpurityFunction(int slot, int index, const QString& text)
{
    if (text.isEmpty())
        return ZpcsSyntaxError;
    KTFStructure* s = ktf_slot(slot);
    if (!s)
        return ZpcsSyntaxError;
    const QString t = normalizeText(text);
    const int id = kFirstImpurityFunctionId - index;
    // Counted before a new id is appended, so a new function is not among its own samples.
    const int n = int(s->quantityIds.size());

    std::vector<QuantitySample> samples(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        ImpurityInfo info;
        info.id = s->quantityIds[size_t(k)];
        info.resolve(ById);
        samples[size_t(k)].name = normalizeText(info.name);
    }
    // The search runs from the back, so the last of several equal ids is used. The reverse
    // position is then turned into an index: with 5 ids and a match at index 3, rend - last is 4
    // and p is 3.
    const auto last = std::find(s->quantityIds.rbegin(), s->quantityIds.rend(), id);
    size_t p = size_t(n);
    if (last == s->quantityIds.rend())
        s->quantityIds.push_back(id);
    else
        p = size_t(s->quantityIds.rend() - last - 1);

    // Every record keeps one value per listed quantity: a record the
    // evaluation did not reach (after a failure) gets 0 for the new one.
    auto store = [p](KTFNodeValues& r, double v) {
        if (r.values.size() <= p)
            r.values.resize(p + 1, 0.0);
        r.values[p] = v;
    };
    // A record may hold fewer values than there are ids; a missing one reads as 0.
    auto element = [](const KTFNodeValues& r, int k) {
        return size_t(k) < r.values.size() ? r.values[size_t(k)] : 0.0;
    };

    BusyScope busy;
    const int nodes = int(s->nodeValues.size());
    int status = 0;
    for (int i = 0; i < nodes; ++i) {
        std::vector<KTFNodeValues>& c = s->nodeValues[size_t(i)];
        // Neighbours are the nodes before and after by index, clamped at both ends. Of a neighbour
        // only the first record is read, and a neighbour without records lends the current value.
        const std::vector<KTFNodeValues>& before = s->nodeValues[size_t(std::max(i - 1, 0))];
        const std::vector<KTFNodeValues>& after = s->nodeValues[size_t(std::min(i + 1, nodes - 1))];
        for (KTFNodeValues& r : c) {
            // After a failure nothing more is evaluated: a record without an entry at p gets 0,
            // and one that has a value keeps it.
            if (status != 0) {
                if (r.values.size() <= p)
                    store(r, 0.0);
                continue;
            }
            for (int k = 0; k < n; ++k) {
                QuantitySample& q = samples[size_t(k)];
                q.value = element(r, k);
                q.prev = before.empty() ? q.value : element(before.front(), k);
                q.next = after.empty() ? q.value : element(after.front(), k);
            }
            const double v = evaluateExpression(substitutePoint(t, samples, n, i, slot), &status);
            // The record that fails follows the same rule: an existing value survives, a missing
            // one becomes 0.
            if (status == 0 || r.values.size() <= p)
                store(r, status == 0 ? v : 0.0);
        }
    }
    return status;
}

// Type 0 selects the impurity wording and any other the graph wording. Functions are numbered from
// 1 for the user, so index 0 reads as function 1. A status without a text of its own is shown as a
// number.
QString FunctionStore::evalErrorText(int type, int index, int status)
{
    QString text = (type != 0 ? tr("Graph function %1 could not be evaluated:\n")
                              : tr("Impurity function %1 could not be evaluated:\n"))
                       .arg(index + 1);
    switch (status) {
    case -1012: text += tr("Domain error in function acos.\n"); break;
    case -1011: text += tr("Domain error in function asin.\n"); break;
    case -1010: text += tr("Square root was attempted with a negative number.\n"); break;
    case -1009: text += tr("Could not take log of non-positive number.\n"); break;
    case -1008: text += tr("A division by zero occurred.\n"); break;
    case -1002: text += tr("The expression contains a syntax error.\n"); break;
    default: text += tr("An unknown error (%1) occurred.").arg(status); break;
    }
    return text + tr("Please re-enter the function expression and try again.");
}

// Gives 1 whether or not a message was shown; the message appears only while isShown() holds. The
// active window is asked for only in a widget application, otherwise the parent is null.
int FunctionStore::reportEvalError(int type, int index, int status)
{
    if (isShown()) {
        QWidget* active = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow()
                                                                                    : nullptr;
        inform(active, tr("Function Error"), evalErrorText(type, index, status));
    }
    return 1;
}

// Falls back by what is filled in: the name when there is no definition, the definition alone
// without units, otherwise both, as in a/b (cm). A bad index gives an empty text.
QString FunctionStore::functionDisplayName(int type, int index) const
{
    const std::vector<UserFunction>& list = type != 0 ? graphFunctions : impurityFunctions;
    if (index < 0 || size_t(index) >= list.size())
        return QString();
    const UserFunction& f = list[size_t(index)];
    if (f.definition.isEmpty())
        return f.name;
    if (f.units.isEmpty())
        return f.definition;
    // Both texts go in with one arg call, so a %2 inside the definition is not taken for the place
    // of the units.
    return QStringLiteral("%1 (%2)").arg(f.definition, f.units);
}

} // namespace Zp2d
