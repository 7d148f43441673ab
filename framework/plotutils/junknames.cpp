/*
 * Looks up parameter names by binary search in a generated table, and rewrites the beam suffix of
 * quantity names with a regular expression.
 */
#include <framework/plotutils/junknames.h>

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace Zp5d {

namespace {

struct Entry {
    int id;
    const char* name;
};

// Transcribed from the parameter reference by tests/gen_junknames.py.
constexpr Entry kNames[] = {
#include <framework/plotutils/junknames_table.inc>
};

constexpr bool sortedById()
{
    // Compares neighbours strictly, so a repeated id stops the build just as a misplaced one does.
    for (size_t i = 1; i < std::size(kNames); ++i)
        if (!(kNames[i - 1].id < kNames[i].id))
            return false;
    return true;
}
static_assert(sortedById(), "the lookup needs the table sorted by id without duplicates");

const QRegularExpression& beamPattern()
{
    // Built on the first call and reused by later ones.
    static const QRegularExpression re = [] {
        // The first group is greedy, so only the last suffix is split off: "A (Beam #1) (Beam #2)"
        // becomes "A (Beam #1), beam 2".
        QRegularExpression r(QStringLiteral("^(.*)\\s+\\(Beam #(\\d+)\\)$"));
        r.optimize();
        return r;
    }();
    return re;
}

} // namespace

QString junkParameterName(int id)
{
    const auto end = std::end(kNames);
    const auto it = std::lower_bound(std::begin(kNames), end, id,
                                     [](const Entry& e, int key) { return e.id < key; });
    // The search stops at the first id not below the key, which for a gap is a larger one, hence
    // the equality test.
    if (it != end && it->id == id)
        return QString::fromLatin1(it->name);
    return QStringLiteral("(unknown junkparam %1)").arg(id);
}

QString beamDisplayName(const QString& name)
{
    const QRegularExpressionMatch m = beamPattern().match(name);
    if (!m.hasMatch())
        return name;
    // Both parts in one arg() call, so a "%2" inside the name stays literal.
    return QStringLiteral("%1, beam %2").arg(m.captured(1), m.captured(2));
}

} // namespace Zp5d
