// Plot arithmetic from the shell: chains of xy curves given on the command
// line, or of node quantities of structure files, joined by + - * /, with
// the result printed as key=value lines.

#include <tools/zp2d-datatool/commands.h>

#include <zp2d/utils/cfunction.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <QStringList>

#include <algorithm>

namespace {

// Evaluates a chain such as A + B / C whose operands and operators arrive as separate shell words.
// commandArith selects the curve or the mesh form; both let splitChain sort the words into two
// lists, pass these to Zp2d::CFunction and print its status, then the resulting points if it is
// zero. Curve operands live in local vectors. Mesh operands are structure files that each occupy a
// slot of the global table, which meshes empties again after the work.
QString num(double v)
{
    return QString::number(v, 'g', 15);
}

// The letter x is a second spelling of multiplication because a shell expands an unquoted * to
// file names. Unknown words give -1, which splitChain recognises by its sign, so operator codes
// must not be negative.
int operatorCode(const std::string& word)
{
    if (word == "+")
        return Zp2d::OperatorAdd;
    if (word == "-")
        return Zp2d::OperatorSubtract;
    if (word == "*" || word == "x")
        return Zp2d::OperatorMultiply;
    if (word == "/")
        return Zp2d::OperatorDivide;
    return -1;
}

// "x,y x,y ..." into a curve; false for a malformed point.
bool parseCurve(const std::string& text, Zp2d::Curve& curve)
{
    // Empty parts are skipped, so repeated blanks between points do no harm, and a blank text
    // yields an empty curve and true.
    const QStringList points = qs(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : points) {
        const QStringList xy = p.split(QLatin1Char(','));
        bool okX = false, okY = false;
        // Checked before indexing: "1" and "1,2,3" are both refused here.
        if (xy.size() != 2)
            return false;
        const double x = xy[0].toDouble(&okX), y = xy[1].toDouble(&okY);
        if (!okX || !okY)
            return false;
        curve.emplace_back(x, y);
    }
    return true;
}

// Operands at even positions, operators between them.
bool splitChain(const Args& words, Args& operands, std::vector<int>& operators)
{
    // Operands outnumber operators by one, so a valid chain has an odd word count. "A + B" gives
    // operands A, B and one operator; a single operand passes with no operator.
    if (words.empty() || words.size() % 2 == 0)
        return false;
    for (size_t k = 0; k < words.size(); ++k) {
        if (k % 2 == 0) {
            operands.push_back(words[k]);
            continue;
        }
        const int op = operatorCode(words[k]);
        if (op < 0)
            return false;
        operators.push_back(op);
    }
    return true;
}

int curves(const Args& words)
{
    Args operands;
    std::vector<int> operators;
    if (!splitChain(words, operands, operators))
        return usageError("arith curves 'X,Y X,Y ...' OP 'X,Y ...' [OP ...]   (OP one of + - * / x)");
    // Sized in advance so that curve k is filled in place from operand k.
    std::vector<Zp2d::Curve> list(operands.size());
    for (size_t k = 0; k < operands.size(); ++k) {
        if (!parseCurve(operands[k], list[k]))
            return usageError("arith curves: a point is X,Y");
    }
    Zp2d::Curve result;
    const int status = Zp2d::CFunction().transformCurves(list, &result, operators);
    out(QStringLiteral("status=%1").arg(status));
    if (status != 0)
        return 1;
    for (const Zp2d::CurvePoint& p : result)
        out(QStringLiteral("point x=%1 y=%2").arg(num(p.first), num(p.second)));
    return 0;
}

int meshes(const Args& words)
{
    Args operands;
    std::vector<int> operators;
    if (!splitChain(words, operands, operators))
        return usageError("arith meshes FILE:QUANTITY OP FILE:QUANTITY [OP ...]   (OP one of + - * / x)");
    std::vector<int> slots, impurities;
    int status = 0;
    for (const std::string& operand : operands) {
        // The last colon separates the quantity, so a path may contain colons itself: "C:/a.str:5"
        // splits into "C:/a.str" and 5.
        const size_t colon = operand.rfind(':');
        int id = 0;
        if (colon == std::string::npos || !parseInt(operand.substr(colon + 1), id)) {
            status = usageError("arith meshes: an operand is FILE:QUANTITY (a quantity id)");
            break;
        }
        // Each operand gets a slot of its own, even when the same file is named twice.
        const int slot = convertStructureSlot(qs(operand.substr(0, colon)));
        if (slot < 0) {
            status = 1;
            // Leaves the loop instead of the function, so that the slots filled by earlier
            // operands still reach the freeing loop at the end.
            break;
        }
        slots.push_back(slot);
        impurities.push_back(id);
    }
    if (status == 0) {
        int result = -1, customId = -1;
        status = Zp2d::CFunction().transformMeshes(slots, impurities, &result, operators, &customId);
        // The id that came back from transformMeshes is looked up to obtain its name and
        // logarithmic flag, also when the status is not zero.
        ImpurityInfo info;
        info.id = customId;
        info.resolve(ById);
        out(QStringLiteral("status=%1 customId=%2 name=%3 log=%4")
                .arg(status)
                .arg(customId)
                .arg(info.name)
                .arg(info.logarithmic ? 1 : 0));
        if (status == 0) {
            const KTFStructure* s = ktf_slot(result);
            const auto it = std::find(s->quantityIds.begin(), s->quantityIds.end(), customId);
            // Position of the new quantity within each record's values: with quantityIds 5,9 and
            // customId 9 it is 1. If the id is absent it equals the list's size, and a record
            // without that many values prints "none".
            const size_t c = size_t(it - s->quantityIds.begin());
            for (size_t p = 0; p < s->nodeValues.size(); ++p) {
                QStringList values;
                for (const KTFNodeValues& r : s->nodeValues[p])
                    values << (c < r.values.size() ? num(r.values[c]) : QStringLiteral("none"));
                out(QStringLiteral("point[%1] value=%2").arg(p).arg(values.join(QLatin1Char(','))));
            }
        }
        status = status == 0 ? 0 : 1;
    }
    // Covers the whole table because the result slot is not in the list of operand slots.
    for (int i = 0; i < kKTFSlotCount; ++i)
        ktf_freeslot(i);
    return status;
}

} // namespace

int commandArith(const Args& args)
{
    if (args.empty())
        return usageError("arith curves|meshes ...");
    const Args rest(args.begin() + 1, args.end());
    if (args[0] == "curves")
        return curves(rest);
    if (args[0] == "meshes")
        return meshes(rest);
    return usageError("arith curves|meshes ...");
}
