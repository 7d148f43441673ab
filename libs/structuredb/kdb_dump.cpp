/*
 * Turns a structure into lines of text and finds the first line where two such texts differ. All
 * dumping goes through writeAll, which numbers the points once and then writes header, mesh,
 * regions, tables and small lists in that fixed order. The mesh and region writers share the
 * numbering, so a point has the same number wherever it is named. An optional reference structure
 * travels the same path and makes the region and variable writers leave out what a rewrite adds. A
 * rewrite is checked by dumping the original plainly, dumping the rewritten structure against the
 * original, and comparing the two texts line by line.
 */
#include <structuredb/kdb_dump.h>

#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_structure.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// Seventeen significant digits tell any two different doubles apart, so a change in the last bit
// shows as a differing line. The price is that 0.1 reads as 0.10000000000000001.
std::string real(double v)
{
    // The longest result, a negative number with a three-digit exponent, takes 24 characters, so
    // 40 bytes hold it with its terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Texts quoted, with the bytes that would break a line escaped.
std::string quoted(const char* text)
{
    // The missing text carries no quotes, which keeps it distinct from a real text that happens to
    // read (none).
    if (!text)
        return "(none)";
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        // Without the unsigned cast, bytes from 128 up could be negative where char is signed,
        // would pass the test for c < 32 and would be escaped as control characters. As it is,
        // they go through unchanged.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 32 || c == 127) {
            char buf[8];
            // The octal form has a fixed width of three digits, so a digit that follows in the
            // text cannot be read as part of it: a newline before 7 gives \0127.
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A string object without text comes out as (none), an empty one as a pair of quotes.
std::string quoted(const DW_String& s) { return quoted(s.text()); }

// Numbers by value, texts quoted: the value a reader of the item sees.
std::string item(const KorFileItem* it)
{
    // A missing item is told apart from an item of type None, which reads as an empty text and so
    // equals an empty String item.
    if (!it)
        return "(none)";
    using T = KorFileItemType;
    switch (it->type()) {
    case T::None: return "\"\"";
    // A String item whose text pointer is null also reads as empty, not as the (none) that
    // quoted() would give for null.
    case T::String: return quoted(it->text().text() ? it->text().text() : "");
    case T::Float32:
    case T::Float64: return real(it->asDouble());
    // Both parts are written without dividing, so 1/2 and 2/4 remain different.
    case T::Rational: return real(it->asRational().numerator) + "/" + real(it->asRational().denominator);
    // Unsigned types take the unsigned route so that a value above the signed 64-bit range is not
    // shown as negative; the remaining integer types fall to the signed default.
    case T::UInt16:
    case T::UInt32:
    case T::UInt64: return std::to_string(it->asUInt64());
    default: return std::to_string(it->asInt64());
    }
}

// A real as real() gives it, put straight into a stream: a dump writes
// millions of them.
struct Real {
    double value;
};

std::ostream& operator<<(std::ostream& out, Real r)
{
    char buf[40];
    // snprintf returns the length the full text would need, which may exceed the buffer; the limit
    // of 39 keeps write() from reading past it.
    const int n = std::snprintf(buf, sizeof buf, "%.17g", r.value);
    return out.write(buf, std::min<int>(n, int(sizeof buf) - 1));
}

// Values separated by blanks, put into a stream.
template <typename T>
struct Listed {
    // The values are borrowed, not copied, so the array has to outlive the output expression in
    // which the list is used.
    const T* values;
    int32_t n;
};

template <typename T>
std::ostream& operator<<(std::ostream& out, const Listed<T>& l)
{
    // A count of zero or less writes nothing, which leaves just the label in front of the list on
    // its line.
    for (int32_t k = 0; k < l.n; ++k) {
        if (k)
            out << ' ';
        // Floating-point elements are widened to double and written through Real, because the
        // stream's default of six digits would hide small differences. A float 0.1 therefore
        // appears as 0.10000000149011612.
        if constexpr (std::is_floating_point<T>::value)
            out << Real{double(l.values[k])};
        else
            out << l.values[k];
    }
    return out;
}

// Lets the element type be deduced from the pointer, so callers need not spell out Listed<T>.
template <typename T>
Listed<T> list(const T* values, int32_t n)
{
    return {values, n};
}

// Attribute keys by which the writer makes a file self-describing: the
// name, units and log flag the vocabulary gives a quantity (13 to 18) and the
// display name of a material (21). A rewrite adds them where a variable lacks them.
bool namingSupplement(int32_t key) { return (key >= 13 && key <= 18) || key == 21; }

// One table variable. With a reference structure (the one a rewrite came
// from), the naming supplements that the reference's variable lacks are the
// writer's additions and are left out, and so is a variable that consists of
// nothing else.
void variable(std::ostream& out, const KDBTableVariable& v, const KDBStructure* reference)
{
    // Stays null both without a reference and when the reference lacks this id; the tests below
    // check reference as well to tell the two cases apart.
    const KDBTableVariable* before = reference ? reference->variable(v.id()) : nullptr;
    std::string attributes;
    const KDBAttributeMap& a = v.attributes();
    for (uint32_t k = 0; k < a.count; ++k) {
        const int32_t key = a.at(k)->key;
        // A supplement that the reference has too is still written, so a changed value shows up.
        // For example, key 14 is skipped if the reference's variable lacks it, but written if both
        // have it; key 30 is written in either case.
        if (reference && namingSupplement(key) && !(before && before->hasAttribute(key)))
            continue;
        attributes += " " + std::to_string(key) + "=" + item(&a.at(k)->value);
    }
    // A variable known to the reference keeps its line even when nothing is left to say, because
    // the reference's own dump has that line as well. Dropping it would shift the lines that
    // follow and report a false difference.
    if (reference && !before && attributes.empty() && !v.name().text() && !v.units().text() && !v.hasValue())
        return;
    out << "variable " << v.id();
    if (v.name().text())
        out << " name=" << quoted(v.name());
    if (v.units().text())
        out << " units=" << quoted(v.units());
    if (v.hasValue())
        out << " value=" << item(&v.value());
    out << attributes << "\n";
}

// Writes the facts that belong to the structure as a whole. Lists that are empty give no line at
// all, whereas single values are written even when unset.
void header(KDBStructure& s, std::ostream& out)
{
    out << "creator " << quoted(s.creator) << "\n";
    out << "a " << quoted(s.aText) << "\n";
    out << "q " << quoted(s.qText) << "\n";
    // Contents words that the writer states from the structure itself show
    // in the lines below (dimension, tables); the others are the file's own.
    static const char* const kDerivedWords[] = {"KDB", "Coord1D", "Coord2D", "Coord3D", "Coord0D", "Tables", "WAMR", "ILAV"};
    for (uint32_t k = 0; k < s.contents.count; ++k) {
        const DW_StringMapCell* c = s.contents.at(k);
        // A word without text cannot match a derived word and is therefore written, as (none).
        bool derived = false;
        for (const char* w : kDerivedWords)
            derived = derived || (c->key.text() && std::strcmp(c->key.text(), w) == 0);
        if (!derived)
            out << "contents " << quoted(c->key) << (c->value.text() ? " = " + quoted(c->value) : std::string())
                << "\n";
    }
    out << "checksum status " << s.checksumStatus << "\n";
    out << "dimension " << s.dimension() << ", coordinates " << s.coordinateDimension() << ", coordinate type "
        << s.coordinateType() << "\n";
    out << "surface face " << s.surfaceFace << ", back face " << s.backFace << ", real faces " << s.realFaces
        << "\n";
    out << "box " << real(s.min[0]) << " " << real(s.min[1]) << " " << real(s.min[2]) << " to " << real(s.max[0])
        << " " << real(s.max[1]) << " " << real(s.max[2]) << "\n";
    out << "m " << s.mFirst << " " << real(s.mSecond) << " " << s.mThird << "\n";
    for (int32_t k = 0; k < s.keptComments.count(); ++k)
        out << "kept comment " << quoted(s.keptComments[k]) << "\n";
    // Parameter 1 restating the dimension changes nothing (the writer states
    // it for every structure); any other value is shown.
    for (int32_t k = 0; k < s.parameterCount(); ++k) {
        const int32_t id = s.parameterId(k);
        const double value = s.parameterValue(k);
        // The comparison can be exact because small integers have exact doubles: with dimension 2,
        // a parameter 1 of 2 is left out and one of 3 is written.
        if (id == 1 && value == double(s.dimension()))
            continue;
        out << "parameter " << id << " " << real(value) << "\n";
    }
    static const char kAxis[3] = {'x', 'y', 'z'};
    // An axis without grid lines is skipped, so adding the first line to an axis shows as a whole
    // new line in the dump.
    for (int a = 0; a < 3; ++a)
        if (s.gridLines[a].count())
            out << "grid " << kAxis[a] << " " << list(s.gridLines[a].data(), s.gridLines[a].count()) << "\n";
    if (s.zPlanes.count())
        out << "z-planes " << list(s.zPlanes.data(), s.zPlanes.count()) << "\n";
}

// Points are numbered in the order in which the structure writer puts them
// (grid points first, the others by z, then y, then x), and every reference
// to a point uses that number: a file and its rewrite then read the same,
// whatever order the file gave its points in.
struct PointNumbers {
    explicit PointNumbers(KDBStructure& s)
    {
        // The numbering is a snapshot: points added, removed or moved afterwards are not
        // reflected, so it has to be built after the last change and before the first line that
        // names a point.
        const int32_t n = s.pointCount();
        order.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i)
            order[size_t(i)] = i;
        // Grid points occupy the first gridCount places and keep their index order. The limit to n
        // keeps the start of the sort inside the list if gridCount is larger than the number of
        // points.
        const int32_t first = std::min(s.gridCount, n);
        // A stable sort leaves points at equal positions in index order, so the numbering does not
        // depend on how the library sorts ties.
        std::stable_sort(order.begin() + first, order.end(), [&](int32_t a, int32_t b) {
            const KDBCoordinate* p = s.points[a];
            const KDBCoordinate* q = s.points[b];
            // Empty entries go behind the real points, and two empty entries count as equal, as
            // the sort's ordering rule demands.
            if (!p || !q)
                return p && !q;
            return KDBCoordinates::before(p, q);
        });
        // Inverts the order: with order {2, 0, 1}, point 2 gets number 0, point 0 gets number 1
        // and point 1 gets number 2, so rank becomes {1, 2, 0}.
        rank.assign(size_t(n), -1);
        for (int32_t k = 0; k < n; ++k)
            rank[size_t(order[size_t(k)])] = k;
    }
    // A reference to no point keeps its raw value, marked.
    std::string operator()(int32_t point) const
    {
        // The check for a negative index has to come before the cast, which would turn -1 into a
        // huge size.
        if (point >= 0 && size_t(point) < rank.size())
            return std::to_string(rank[size_t(point)]);
        // An index of -1 reads as x-1, and index 12 in a list of 10 points as x12, so neither can
        // be mistaken for a valid number.
        return "x" + std::to_string(point);
    }
    // Gives the same text as the call operator but builds no string, which matters for the long
    // lists of points and corners. The two must be kept alike, since both forms occur in one dump.
    void write(std::ostream& out, int32_t point) const
    {
        if (point >= 0 && size_t(point) < rank.size())
            out << rank[size_t(point)];
        else
            out << 'x' << point;
    }
    // Refers to the numbering and to the caller's array without owning either; it is meant to be
    // streamed in the expression that creates it.
    struct Numbered {
        const PointNumbers& numbers;
        const int32_t* points;
        int32_t n;
    };
    Numbered list(const int32_t* points, int32_t n) const { return {*this, points, n}; }
    std::vector<int32_t> order; // point index by number
    std::vector<int32_t> rank;  // number by point index
};

std::ostream& operator<<(std::ostream& out, const PointNumbers::Numbered& l)
{
    for (int32_t k = 0; k < l.n; ++k) {
        if (k)
            out << ' ';
        l.numbers.write(out, l.points[k]);
    }
    return out;
}

// Writes the points with their nodes, then the node columns, edges, triangles, tetrahedra and
// prisms. Point references are translated by the numbering, while element, region and neighbour
// references remain plain indices.
void mesh(KDBStructure& s, const PointNumbers& number, std::ostream& out)
{
    out << "points " << s.pointCount() << "\n";
    // Walking the order list makes the printed numbers run 0, 1, 2 and so on, whatever the indices
    // are.
    for (int32_t i : number.order) {
        const KDBCoordinate* p = s.points[i];
        // An empty entry still gets a line, so the point lines agree with the count above them.
        if (!p) {
            out << "point " << number(i) << " empty\n";
            continue;
        }
        // The point kinds are left out: the topology rebuild sets them, which
        // the reader runs only for some files and the viewers run themselves.
        out << "point ";
        number.write(out, i);
        out << " (" << Real{p->x} << " " << Real{p->y} << " " << Real{p->z} << ") flags " << unsigned(p->flags) << "\n";
        for (int32_t k = 0; k < p->nodeCount(); ++k) {
            const KDBNode* n = p->nodeAt(k);
            out << "  node type " << n->type << " region " << n->regionIndex() << " material " << n->effectiveMaterial()
                << " flags " << unsigned(n->flags) << " ilav " << n->ilavFlags;
            // A node without values ends its line early, which differs from a node whose values
            // are all zero.
            if (n->values)
                out << " values " << list(n->values, n->valueCount());
            out << "\n";
        }
    }
    for (int32_t c = 0; c < s.columns.count(); ++c)
        out << "node column " << c << " quantity " << s.columns[c] << " "
            << quoted(KDBNodeQuantities::quantityName(s, s.columns[c])) << " units "
            << quoted(KDBNodeQuantities::quantityUnits(s, s.columns[c])) << " log "
            << KDBNodeQuantities::isLogQuantity(s, s.columns[c]) << "\n";
    out << "edges " << s.edgeCount() << "\n";
    // Edges store their ends by ascending point index, which the numbering can reverse. The ends
    // are therefore put in order of their printed numbers: points 3 and 7 with numbers 9 and 2
    // read 2 9. If either end is outside the point list, the stored order is kept. An edge without
    // a region shows region -1.
    for (int32_t i = 0; i < s.edgeCount(); ++i)
        if (const KDBEdge* e = s.edge(i))
            out << "edge " << i << " index " << e->index << " points "
                << (number.rank.size() > size_t(std::max(e->firstPoint, e->secondPoint)) && e->firstPoint >= 0 &&
                            e->secondPoint >= 0 && number.rank[size_t(e->secondPoint)] < number.rank[size_t(e->firstPoint)]
                        ? number(e->secondPoint) + " " + number(e->firstPoint)
                        : number(e->firstPoint) + " " + number(e->secondPoint))
                << " kind " << e->kind << " region " << (e->region ? e->region->index : -1) << "\n";
    out << "triangles " << s.triangleCount() << "\n";
    // The corners are renumbered but not reordered, so the same triangle with its corners rotated
    // counts as a difference. Empty slots are skipped, yet the printed i remains the slot's index.
    for (int32_t i = 0; i < s.triangleCount(); ++i)
        if (const KDBTriangle* t = s.triangleList[i])
            out << "triangle " << i << " region " << t->region << " points " << number.list(t->points, 3)
                << " neighbours " << list(t->neighbours, 3) << " flags " << t->flags << "\n";
    out << "tetrahedra " << s.tetrahedronCount() << "\n";
    // As with triangles, the corner order is part of what is compared.
    for (int32_t i = 0; i < s.tetrahedronCount(); ++i)
        if (const KDBTetrahedron* t = s.items[i])
            out << "tetrahedron " << i << " region " << t->region << " corners " << number.list(t->corners, 4)
                << " neighbours " << list(t->neighbours, 4) << "\n";
    out << "prisms " << s.prismCount() << "\n";
    for (int32_t i = 0; i < s.prismCount(); ++i)
        if (const KDBPrism* p = s.prism(i))
            out << "prism " << i << " index " << p->index << " triangle " << p->triangle << " region " << p->region
                << " planes " << p->lowerPlane << " " << p->upperPlane << "\n";
}

// With a reference structure (the one a rewrite came from), the value 0
// that the reader gives each electrode the writer names is left out where
// the reference's electrode has no value: the writer names every electrode
// (the regions' own electrodes too) and writes no value.
void regions(KDBStructure& s, const PointNumbers& number, const KDBStructure* reference, std::ostream& out)
{
    out << "regions " << s.regionCount() << "\n";
    for (int32_t i = 0; i < s.regionCount(); ++i) {
        const KDBRegion* r = s.regionList[i];
        // The line for an empty region keeps later regions at their own index in both dumps.
        if (!r) {
            out << "region " << i << " empty\n";
            continue;
        }
        out << "region " << i << " index " << r->index << " id " << r->id << " material " << r->material << " flags "
            << r->flags << "\n";
        // Keys lead the loop: a key without a matching entry in the value list is written with
        // (none), and surplus values are not shown.
        for (int32_t k = 0; k < r->attributeKeys.count(); ++k)
            out << "  attribute " << r->attributeKeys[k] << " "
                << item(k < r->attributeValues.count() ? r->attributeValues[k] : nullptr) << "\n";
        if (r->border.count())
            out << "  border " << list(r->border.data(), r->border.count()) << "\n";
    }
    out << "electrodes " << s.electrodeCount() << "\n";
    for (int32_t i = 0; i < s.electrodeCount(); ++i) {
        out << "electrode " << i << " " << quoted(s.electrodeNames[i]);
        // True when the reference's value list ends before this electrode. With two values in the
        // reference, electrode 2 loses a value of 0 but keeps one of 0.5, so a real change is
        // still seen.
        const bool named = reference && i >= reference->electrodeValues.count();
        if (i < s.electrodeValues.count() && !(named && s.electrodeValues[i] == 0.0))
            out << " value " << real(s.electrodeValues[i]);
        out << "\n";
        // A missing point list gives no line, while a list that exists but is empty gives the bare
        // word points.
        const KDBArray<int32_t>* points = i < s.electrodePoints.count() ? s.electrodePoints[i] : nullptr;
        if (points) {
            // The positions say more than the indices when two dumps are compared.
            out << "  points";
            for (int32_t k = 0; k < points->count(); ++k) {
                const KDBCoordinate* p = s.coordinate((*points)[k]);
                out << " " << number((*points)[k]) << "(" << real(p->x) << " " << real(p->y) << " " << real(p->z) << ")";
            }
            out << "\n";
        }
    }
}

// Data tables are written in full, with rows as wide as the table's column count. The variables
// follow, and they are the part that depends on the reference.
void tables(KDBStructure& s, const KDBStructure* reference, std::ostream& out)
{
    out << "data tables " << s.tableCount() << "\n";
    for (int32_t t = 0; t < s.tableCount(); ++t) {
        const KDBDataTable* table = s.table(t);
        out << "table " << t << " columns " << list(table->columnIds, table->columnCount) << "\n";
        for (int32_t row = 0; row < table->rowCount(); ++row)
            out << "  row " << list(table->rows[row], table->columnCount) << "\n";
    }
    for (uint32_t k = 0; k < s.variableCount(); ++k)
        variable(out, s.variableAt(k), reference);
}

// Writes the auxiliary lists one after the other. No counts are written, so an empty list leaves
// no trace, and an entry added to a list shows as one extra line.
void smallLists(KDBStructure& s, std::ostream& out)
{
    // Empty slots are skipped, but i still gives the slot, so a gap in the list is visible in the
    // numbers.
    for (int32_t i = 0; i < s.probes.count(); ++i)
        if (const KDBProbe* p = s.probes[i])
            out << "probe " << i << " index " << p->index << " " << quoted(p->name) << "\n";
    for (int32_t i = 0; i < s.elements.count(); ++i)
        out << "circuit element " << i << " " << quoted(s.elements[i]) << "\n";
    for (int32_t i = 0; i < s.extracts.count(); ++i) {
        const KDBExtract* e = s.extracts[i];
        out << "extract " << i << " keys " << list(e->ids.data(), e->ids.count()) << " values";
        // The number of values is taken from the value list itself, so it may differ from the
        // number of keys before it.
        for (int32_t k = 0; k < e->values.count(); ++k)
            out << " " << item(e->values[k]);
        out << "\n";
    }
    if (s.impurityCodes.count())
        out << "impurity codes " << list(s.impurityCodes.data(), s.impurityCodes.count()) << "\n";
    for (int32_t i = 0; i < s.impurities.count(); ++i) {
        out << "impurity " << s.impurities[i]->id;
        for (int32_t k = 0; k < s.impurities[i]->items.count(); ++k)
            out << " " << item(s.impurities[i]->items[k]);
        out << "\n";
    }
    if (s.materialFormat.count())
        out << "material format " << list(s.materialFormat.data(), s.materialFormat.count()) << "\n";
    for (int32_t i = 0; i < s.materials.count(); ++i) {
        out << "material " << s.materials[i]->id;
        for (int32_t k = 0; k < s.materials[i]->items.count(); ++k)
            out << " " << item(s.materials[i]->items[k]);
        out << "\n";
    }
    // A value without a matching id is written with 0, so it reads the same as one whose id is 0.
    for (int32_t i = 0; i < s.lValues.count(); ++i)
        out << "l " << real(s.lValues[i]) << " " << (i < s.lIds.count() ? s.lIds[i] : 0) << "\n";
    for (int32_t i = 0; i < s.recordsB.count(); ++i) {
        const KDBRecordB& b = s.recordsB[i];
        out << "B " << list(b.b, 4) << " " << b.i0 << " " << b.i1 << "\n";
    }
    for (const KDBRecordL& l : s.recordsL)
        out << "L " << l.id << " " << real(l.value) << " " << l.dimension << " points "
            << list(l.points.data(), int32_t(l.points.size())) << "\n";
    // The lengths 8, 5 and 6 and the three texts are fixed sizes of the record, so the line has
    // the same number of fields for any record.
    for (int32_t i = 0; i < s.recordsO.count(); ++i)
        if (const KDBRecordO* o = s.recordsO[i])
            out << "O " << o->index << " " << list(o->r, 8) << " " << list(o->i, 5) << " " << list(o->s, 6) << " "
                << quoted(o->texts[0]) << " " << quoted(o->texts[1]) << " " << quoted(o->texts[2]) << "\n";
    for (int32_t i = 0; i < s.recordsR.count(); ++i) {
        const KDBRecordR& r = s.recordsR[i];
        out << "R " << r.index << " " << r.i1 << " " << r.i2 << " " << list(r.d, 11) << "\n";
    }
    for (int32_t i = 0; i < s.textsA.count(); ++i)
        out << "A " << quoted(s.textsA[i]) << "\n";
}

} // namespace

namespace {

// The numbering must exist before mesh and regions run. The reference may be null, and then
// nothing is left out as a writer's addition.
void writeAll(KDBStructure& s, const KDBStructure* reference, std::ostream& out)
{
    const PointNumbers number(s);
    header(s, out);
    mesh(s, number, out);
    regions(s, number, reference, out);
    tables(s, reference, out);
    smallLists(s, out);
}

} // namespace

void KDBDump::write(KDBStructure& s, std::ostream& out) { writeAll(s, nullptr, out); }

// Holds the whole dump in memory, and returning it copies the stream's buffer; for a large mesh,
// write() to a file needs less.
std::string KDBDump::text(KDBStructure& s)
{
    std::ostringstream out;
    writeAll(s, nullptr, out);
    return out.str();
}

std::string KDBDump::firstDifference(const std::string& a, const std::string& b)
{
    // Line by line in place: the texts of a large mesh are not copied again.
    std::string_view ra(a), rb(b);
    // Cuts the next line off the front of rest and returns false once nothing is left. A final
    // newline thus starts no extra line, while an empty line in the middle is still delivered as
    // one.
    const auto next = [](std::string_view& rest, std::string_view* line) {
        if (rest.empty())
            return false;
        // Without a newline the search gives npos, and both the cut and the removal then take
        // everything that remains.
        const size_t end = rest.find('\n');
        *line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        return true;
    };
    for (int line = 1;; ++line) {
        std::string_view la, lb;
        const bool ha = next(ra, &la);
        const bool hb = next(rb, &lb);
        if (!ha && !hb)
            return "";
        // The flags are tested besides the texts, because a text that has ended leaves an empty
        // view, which would equal a real empty line in the other.
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + ": " + std::string(ha ? la : "(end)") + " | " +
                   std::string(hb ? lb : "(end)");
    }
}

std::string KDBDump::rewriteDifference(KDBStructure& original, KDBStructure& rewritten)
{
    const char* own = KDBStructure::libraryVersion();
    // Looks at the last kept comment alone, and is false when there is no version text or no
    // comment.
    auto endsWithOwn = [own](const KDBStructure& s) {
        const int32_t n = s.keptComments.count();
        return own && n > 0 && std::strcmp(s.keptComments[n - 1], own) == 0;
    };
    std::ostringstream rewrittenText;
    // The original serves as reference here but is itself dumped without one below, so omissions
    // happen on the rewritten side alone.
    writeAll(rewritten, &original, rewrittenText);
    std::string b = rewrittenText.str();
    // If the original already ends with this version, both dumps show the comment and nothing may
    // be removed.
    if (endsWithOwn(rewritten) && !endsWithOwn(original)) {
        // The line has to be built just as header() writes it, including the quoting, or the
        // search would miss it.
        const std::string line = "kept comment " + quoted(own) + "\n";
        const size_t at = b.find(line);
        if (at != std::string::npos)
            b.erase(at, line.size());
    }
    return firstDifference(text(original), b);
}
