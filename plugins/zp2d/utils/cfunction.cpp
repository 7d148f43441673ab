// Plot arithmetic on curves and mesh quantities. Every pass is linear in the
// data (plus a sort of the x values), so chains of large meshes and long
// curves stay cheap; x values and divisors are compared exactly, as the
// dialogs promise their users.

#include <zp2d/utils/cfunction.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <QCoreApplication>

#include <algorithm>

namespace Zp2d {

namespace {

bool isMultiplicative(int op)
{
    return op == OperatorMultiply || op == OperatorDivide;
}

// y op b with the operand order of the arithmetic: b + y, y - b, b * y, y / b.
// An unknown operator leaves y as it is. False for a zero divisor.
bool apply(int op, double y, double b, double* out)
{
    switch (op) {
    case OperatorAdd:
        *out = b + y;
        return true;
    case OperatorSubtract:
        *out = y - b;
        return true;
    case OperatorMultiply:
        *out = b * y;
        return true;
    case OperatorDivide:
        if (b == 0.0)
            return false;
        *out = y / b;
        return true;
    default:
        *out = y;
        return true;
    }
}

bool sortedByX(const Curve& curve)
{
    return std::is_sorted(curve.begin(), curve.end(),
                          [](const CurvePoint& l, const CurvePoint& r) { return l.first < r.first; });
}

// The left point of the segment that interpolates x (n >= 2). On a sorted
// curve the search is a bisection; an unsorted one is scanned, with the same
// answer the scan gives.
size_t segmentOf(const Curve& c, double x, bool sorted)
{
    const size_t n = c.size();
    if (x >= c[n - 2].first)
        return n - 2;
    if (x <= c[1].first)
        return 0;
    if (sorted) {
        const auto it = std::lower_bound(c.begin() + 2, c.end(), x,
                                         [](const CurvePoint& p, double v) { return p.first < v; });
        return size_t(it - c.begin()) - 1;
    }
    for (size_t j = 2; j < n; ++j) {
        if (c[j].first >= x)
            return j - 1;
    }
    return n - 2;
}

double interpolateOn(const Curve& c, double x, bool sorted)
{
    if (c.empty())
        return 0.0;
    if (c.size() == 1)
        return c[0].second;
    const size_t i = segmentOf(c, x, sorted);
    const double dx = c[i + 1].first - c[i].first;
    if (dx == 0.0)
        return c[i].second;
    return c[i].second + (c[i + 1].second - c[i].second) / dx * (x - c[i].first);
}

// The x values of a curve with the index of their first point, sorted by x;
// answers "which point first has exactly this x" by bisection.
class FirstPointIndex {
public:
    explicit FirstPointIndex(const Curve& curve)
    {
        m_entries.reserve(curve.size());
        for (size_t i = 0; i < curve.size(); ++i)
            m_entries.emplace_back(curve[i].first, i);
        std::sort(m_entries.begin(), m_entries.end());
    }
    // The index of the first point with this x, or -1.
    long find(double x) const
    {
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(x, size_t(0)));
        if (it == m_entries.end() || it->first != x)
            return -1;
        return long(it->second);
    }

private:
    std::vector<std::pair<double, size_t>> m_entries;
};

long positionOf(const std::vector<int>& ids, int id)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : long(it - ids.begin());
}

bool isRegisteredImpurity(int id)
{
    ImpurityInfo info;
    info.id = id;
    info.resolve(ById);
    return info.id != -1;
}

bool isLogarithmicImpurity(int id)
{
    ImpurityInfo info;
    info.id = id;
    info.resolve(ById);
    return info.id != -1 && info.logarithmic;
}

// Multiplications and divisions first, from the left, then additions and
// subtractions from the left. combine(j) replaces operands j and j + 1 by
// their combination under operator j; the lists shrink as the chain goes.
template <class Combine, class Erase>
int evaluateChain(std::vector<int>& operators, Combine combine, Erase eraseOperand)
{
    if (std::any_of(operators.begin(), operators.end(), isMultiplicative)) {
        size_t j = 0;
        while (j < operators.size()) {
            if (!isMultiplicative(operators[j])) {
                ++j;
                continue;
            }
            const int status = combine(j);
            if (status != TransformOk)
                return status;
            eraseOperand(j + 1);
            operators.erase(operators.begin() + long(j));
        }
    }
    while (!operators.empty()) {
        const int status = combine(0);
        if (status != TransformOk)
            return status;
        eraseOperand(1);
        operators.erase(operators.begin());
    }
    return TransformOk;
}

} // namespace

CFunction::~CFunction() = default;

int CFunction::customQuantityId()
{
    for (int id = kFirstCustomQuantityId; id <= kLastCustomQuantityId; ++id) {
        if (!isRegisteredImpurity(id))
            return id;
    }
    return kLastCustomQuantityId + 1;
}

int CFunction::transformMeshes(std::vector<int>& meshSlots, std::vector<int>& impurities, int* resultSlot,
                               std::vector<int>& operators, int* customId)
{
    const int id = customQuantityId();
    if (customId)
        *customId = id;
    // A chain whose lists do not fit together has no meaning; nothing is made.
    if (meshSlots.empty() || impurities.size() != meshSlots.size() || operators.size() + 1 != meshSlots.size())
        return TransformMeshesDiffer;
    const bool logarithmic = std::all_of(impurities.begin(), impurities.end(), isLogarithmicImpurity);

    std::vector<int> made;
    auto combine = [&](size_t j) {
        int slot = -1;
        const int status =
            combineMeshes(meshSlots[j], impurities[j], meshSlots[j + 1], impurities[j + 1], &slot, id, operators[j], logarithmic);
        if (status != TransformOk)
            return status;
        made.push_back(slot);
        meshSlots[j] = slot;
        impurities[j] = id;
        return int(TransformOk);
    };
    auto erase = [&](size_t k) {
        meshSlots.erase(meshSlots.begin() + long(k));
        impurities.erase(impurities.begin() + long(k));
    };
    const int status = evaluateChain(operators, combine, erase);
    const int result = status == TransformOk ? meshSlots[0] : -1;
    for (int slot : made) {
        if (slot != result)
            ktf_freeslot(slot);
    }
    if (status != TransformOk)
        return status;
    if (resultSlot)
        *resultSlot = result;
    return TransformOk;
}

int CFunction::transformCurves(std::vector<Curve>& curves, Curve* result, std::vector<int>& operators)
{
    if (curves.empty() || operators.size() + 1 != curves.size())
        return TransformMeshesDiffer;
    auto combine = [&](size_t j) {
        Curve combined;
        const int status = combineCurves(curves[j], curves[j + 1], &combined, operators[j]);
        if (status != TransformOk)
            return status;
        curves[j] = std::move(combined);
        return int(TransformOk);
    };
    auto erase = [&](size_t k) { curves.erase(curves.begin() + long(k)); };
    const int status = evaluateChain(operators, combine, erase);
    if (status != TransformOk)
        return status;
    if (result)
        *result = curves[0];
    return TransformOk;
}

int CFunction::combineMeshes(int slotA, int impurityA, int slotB, int impurityB, int* newSlot, int customId, int op,
                             bool logarithmic)
{
    const KTFStructure* a = ktf_slot(slotA);
    const KTFStructure* b = ktf_slot(slotB);
    if (!a)
        return TransformMeshesDiffer;
    const int slot = ktf_copy(slotA);
    if (slot < 0)
        return TransformNoFreeSlot;
    if (newSlot)
        *newSlot = slot;
    auto fail = [&](int status) {
        ktf_freeslot(slot);
        if (newSlot)
            *newSlot = -1;
        return status;
    };

    if (!isRegisteredImpurity(customId)) {
        ImpurityInfo::add(customId,
                          QCoreApplication::translate("Function", "Custom Quantity #%1").arg(customId - 999),
                          QString(), logarithmic, -1);
    }
    KTFStructure* result = ktf_slot(slot);
    long c = positionOf(result->quantityIds, customId);
    if (c < 0) {
        result->quantityIds.push_back(customId);
        c = long(result->quantityIds.size()) - 1;
    }
    // An operand quantity its data set does not hold cannot be combined: the
    // data sets do not fit together.
    const long pa = positionOf(a->quantityIds, impurityA);
    const long pb = b ? positionOf(b->quantityIds, impurityB) : -1;
    if (pa < 0 || pb < 0)
        return fail(TransformMeshesDiffer);

    for (size_t w = 0; w < a->nodeValues.size(); ++w) {
        const std::vector<KTFNodeValues>& recordsA = a->nodeValues[w];
        std::vector<KTFNodeValues>& recordsR = result->nodeValues[w];
        for (size_t r = 0; r < recordsA.size(); ++r) {
            if (w >= b->nodeValues.size() || r >= b->nodeValues[w].size())
                return fail(TransformMeshesDiffer);
            const std::vector<double>& valuesA = recordsA[r].values;
            const std::vector<double>& valuesB = b->nodeValues[w][r].values;
            if (size_t(pa) >= valuesA.size() || size_t(pb) >= valuesB.size())
                return fail(TransformMeshesDiffer);
            double value = 0.0;
            if (!apply(op, valuesA[size_t(pa)], valuesB[size_t(pb)], &value))
                return fail(TransformDivideByZero);
            std::vector<double>& target = recordsR[r].values;
            if (size_t(c) < target.size())
                target[size_t(c)] = value;
            else
                target.push_back(value);
        }
    }
    return TransformOk;
}

int CFunction::combineCurves(const Curve& a, const Curve& b, Curve* result, int op)
{
    Curve r = a;
    const bool aSorted = sortedByX(a);
    const bool bSorted = sortedByX(b);
    {
        const FirstPointIndex inA(a);
        Curve added;
        for (const CurvePoint& p : b) {
            if (inA.find(p.first) < 0)
                added.emplace_back(p.first, interpolateOn(a, p.first, aSorted));
        }
        r.insert(r.end(), added.begin(), added.end());
    }
    std::sort(r.begin(), r.end());

    const FirstPointIndex inB(b);
    for (CurvePoint& p : r) {
        const long k = inB.find(p.first);
        const double divisor = k >= 0 ? b[size_t(k)].second : interpolateOn(b, p.first, bSorted);
        if (!apply(op, p.second, divisor, &p.second))
            return TransformDivideByZero;
    }
    if (result)
        *result = std::move(r);
    return TransformOk;
}

double interpolateCurve(const Curve& curve, double x)
{
    return interpolateOn(curve, x, sortedByX(curve));
}

CurvePoint curvePointAtX(const Curve& curve, double x)
{
    for (const CurvePoint& p : curve) {
        if (p.first == x)
            return p;
    }
    return CurvePoint(0.0, 0.0);
}

} // namespace Zp2d
