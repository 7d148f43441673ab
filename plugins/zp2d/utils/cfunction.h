#pragma once
// Plot arithmetic: chains of xy curves or of 2D mesh quantities joined by
// +, -, * and /, evaluated with the usual precedence. The arithmetic dialogs
// build one CFunction on the stack per evaluation and turn the result (a
// curve, or a new data slot holding a custom impurity) into a new plot.

#include <utility>
#include <vector>

namespace Zp2d {

// Operator codes of a chain; operator k stands between operands k and k + 1.
enum TransformOperator : int { OperatorAdd = 0, OperatorSubtract = 1, OperatorMultiply = 2, OperatorDivide = 3 };

// Results of a combination.
enum TransformStatus : int {
    TransformOk = 0,
    // The data layer found no free slot for a result (and reported it).
    TransformNoFreeSlot = 1,
    TransformDivideByZero = 2,
    TransformMeshesDiffer = 3,
};

using CurvePoint = std::pair<double, double>; // (x, y)
using Curve = std::vector<CurvePoint>;

// Mesh results are kept under the first unregistered id of this range; when
// every one is taken, kLastCustomQuantityId + 1 serves.
constexpr int kFirstCustomQuantityId = 1000;
constexpr int kLastCustomQuantityId = 1300;

class CFunction {
public:
    CFunction() = default;
    virtual ~CFunction();

    // Both chains consume their lists: on return they hold what is left of
    // the chain (on success one operand and no operator). Lists that do not
    // make a chain (n operands, n - 1 operators) give TransformMeshesDiffer.
    //
    // Mesh operands are (slot, impurity id) pairs given as parallel lists.
    // The custom quantity id is written before the first combination, so the
    // caller has it even when the chain fails. The result slot is new unless
    // there is no operator (then it is the caller's first slot); every other
    // slot the chain made is freed, all of them when it fails.
    int transformMeshes(std::vector<int>& meshSlots, std::vector<int>& impurities, int* resultSlot,
                        std::vector<int>& operators, int* customId);
    int transformCurves(std::vector<Curve>& curves, Curve* result, std::vector<int>& operators);

    // A deep copy of slot A in a new slot holding "A op B" under the custom
    // id, node record by node record. The new slot is freed on failure.
    int combineMeshes(int slotA, int impurityA, int slotB, int impurityB, int* newSlot, int customId, int op,
                      bool logarithmic);
    // A with the points of B at x values A lacks, sorted by x, then each y
    // combined with B at that x (read where B has it, else interpolated).
    int combineCurves(const Curve& a, const Curve& b, Curve* result, int op);

    // The first unregistered id of the custom range (kLastCustomQuantityId + 1
    // when all are taken).
    static int customQuantityId();
};

// Linear in the curve's segment holding x, continuing the first or last
// segment outside the curve. A single point gives its y, an empty curve 0,
// and a segment of zero width its left y.
double interpolateCurve(const Curve& curve, double x);
// The first point whose x equals x exactly; (0, 0) when there is none.
CurvePoint curvePointAtX(const Curve& curve, double x);

} // namespace Zp2d
