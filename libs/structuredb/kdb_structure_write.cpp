// The structure file writer: the whole structure as an ASCII record file
// that reads back with the structure file reader. Beyond copying the lists
// it states the structure's own facts as parameters, recognises uniform grid
// axes, writes other axes as extra data tables, puts the points in canonical
// order and describes every quantity it uses.
#include <structuredb/kdb_material.h>
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_quantityids.h>
#include <structuredb/kdb_structure.h>

#include <version/dw_version.h>
#include <recordfile/korfile_stream.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Holds the plan for one run over one structure. The axes are planned first, because the number of
// grid points decides which points may be sorted. Both results must be ready before records()
// writes anything. While the records go out, the rules collect descriptions in the catalogue,
// which is written last. Nothing is reset between runs, so a Writer serves for a single run().
class Writer {
public:
    // Both the structure and the output are borrowed and must outlive the Writer, which frees
    // neither.
    Writer(KDBStructure& s, KorFileOutput* out) : s(s), out(out) {}
    void run();

private:
    // An axis without lines keeps these defaults: it counts as uniform, gets no table and states
    // no line count.
    struct Axis {
        int32_t lines = 0;
        bool uniform = true;
        int32_t table = 0; // 1-based number of the axis table, 0 = none
    };

    KDBTableVariable& entry(int32_t id);
    void ruleA(int32_t id);
    void ruleB(int32_t id);
    void ruleC(KDBRegion* region);
    void planAxes();
    // The reader takes one blank after the "#" away: the text reads back as written.
    void commentLine(const char* text)
    {
        out->beginRecord("");
        out->writeComment((std::string(" ") + text).c_str());
    }
    // The node's values, its own or those it shares: a node without values
    // is written without them and reads back without them, not with those
    // of another node of its point.
    static const double* valuesOf(const KDBNode* n) { return n->values; }
    void orderPoints();
    int32_t electrodeNode(int32_t electrode, int32_t point) const;
    void records();
    void axisTables();
    void quantities();
    // Turns a point index of the structure into its 0-based place in the file. An index out of
    // range comes back unchanged, so -1 stays -1 and the callers' "+ 1" makes it 0 in the record.
    int32_t pos(int32_t point) const { return point >= 0 && point < int32_t(position.size()) ? position[size_t(point)] : point; }
    // The node's own material counts when its type says Material or Surface. Otherwise the region
    // decides, and a node without a region falls back on its own value.
    int32_t material(const KDBNode* n) const
    {
        if (n->type & (KDBNode::Material | KDBNode::Surface))
            return n->material;
        return n->region ? n->region->material : n->material;
    }

    KDBStructure& s;
    KorFileOutput* out;
    // Both flags add a column to the node records as a whole: one node that needs it is enough.
    // They must be settled before the "s" record, which states the column count.
    bool regionColumn = false;
    bool flagColumn = false;
    Axis axis[3];
    // Number of leading points that the reader rebuilds from the axes. They get no "c" record and
    // keep their places in the order.
    int32_t gridPoints = 0;
    // Triangles the reader's grid makes again (the first ones), not written.
    int32_t gridTriangles = 0;
    // order[k] is the point index written at place k, and position is its inverse, with the place
    // for a point index.
    std::vector<int32_t> order;
    std::vector<int32_t> position;
    // Per point index, the file's number (0-based) of its first "n" record; -1 without one.
    std::vector<int32_t> firstNode;
    std::set<int32_t> impurityCodes;
    std::map<int32_t, KDBTableVariable> catalogue;
    // Ids with both a name and a value, collected while the "Q" records are written and repeated
    // afterwards in the "H", "I" and "J" records.
    std::vector<int32_t> olderForm;
};

// Finds the catalogue entry or makes one from the structure's variable, or a bare one when the
// structure has none. The returned reference stays good while further entries are added, since a
// std::map does not move its elements.
KDBTableVariable& Writer::entry(int32_t id)
{
    auto it = catalogue.find(id);
    if (it != catalogue.end())
        return it->second;
    const KDBTableVariable* known = s.variable(id);
    KDBTableVariable v = known ? *known : KDBTableVariable(id);
    // The entry must carry the id it is filed under, whichever id the variable found for it had.
    v.setId(id);
    return catalogue.emplace(id, v).first->second;
}

// Completes the description of a node value column with name, units and logarithmic flag. The id's
// range chooses the attribute keys: 13, 14 and 15 in the table range, 16, 17 and 18 elsewhere. A
// key already present from the tested group suppresses the addition, so what the structure states
// itself wins over the derived text.
void Writer::ruleA(int32_t id)
{
    KDBTableVariable& v = entry(id);
    // For example, 9000 and 1021999 are inside the range, while 1022000 up to and including
    // 1050000 are outside it.
    const bool tableRange = (id >= 9000 && id <= 1021999) || id > 1050000;
    auto has = [&](std::initializer_list<int32_t> keys) {
        for (int32_t k : keys)
            if (v.hasAttribute(k))
                return true;
        return false;
    };
    const bool noName = !v.name().length(), noUnits = !v.units().length();
    if (tableRange) {
        if (noName && !has({1, 22, 13, 16}))
            v.putAttribute(13, KorFileItem(KDBNodeQuantities::quantityName(s, id)));
        if (noUnits && !has({3, 23, 14, 17}))
            v.putAttribute(14, KorFileItem(KDBNodeQuantities::quantityUnits(s, id)));
        if (!has({4, 24, 15, 18})) {
            KorFileItem log;
            log.setInt64(KDBNodeQuantities::isLogQuantity(s, id));
            v.putAttribute(15, log);
        }
    } else {
        // Unlike the branch above, this one does not look at the variable's own name or units: a
        // named variable still gets key 16 unless 22 or 16 is there.
        if (!has({22, 16}))
            v.putAttribute(16, KorFileItem(KDBNodeQuantities::quantityName(s, id)));
        if (!has({23, 17}))
            v.putAttribute(17, KorFileItem(KDBNodeQuantities::quantityUnits(s, id)));
        if (!has({24, 18})) {
            KorFileItem log;
            log.setInt64(KDBNodeQuantities::isLogQuantity(s, id));
            v.putAttribute(18, log);
        }
    }
}

// The counterpart of ruleA for data table columns: it asks the structure itself for the name and
// units, uses keys 13 and 14 for any id and adds no logarithmic flag. Node columns are handled
// earlier, so a key 13 or 14 that ruleA has put there is kept.
void Writer::ruleB(int32_t id)
{
    KDBTableVariable& v = entry(id);
    if (!v.name().length() && !v.hasAttribute(1) && !v.hasAttribute(13))
        v.putAttribute(13, KorFileItem(s.quantityName(id)));
    if (!v.units().length() && !v.hasAttribute(3) && !v.hasAttribute(14))
        v.putAttribute(14, KorFileItem(s.quantityUnits(id)));
}

// Records the name of a region's material under the material's id as attribute 21. A name stated
// on the region comes before the vocabulary's. As an existing 21 is kept, the first region to set
// one decides for later regions of the same material. Without a name, no catalogue entry is made.
void Writer::ruleC(KDBRegion* region)
{
    const int32_t m = region->material;
    DW_String name = region->hasAttribute(KDBRegion::MaterialNameKey) ? region->attribute(KDBRegion::MaterialNameKey)->text()
                                                                       : KDBMaterialVocabulary::materialName(s, m);
    if (!name.length())
        return;
    KDBTableVariable& v = entry(m);
    if (v.hasAttribute(21))
        return;
    // The name is added only where it differs from the one the entry already has, which is the
    // variable's name for ids from 1000 on and text attribute 29 below that.
    const DW_String current = m >= 1000 ? v.name() : v.textAttribute(29);
    if (current.compare(name) != 0)
        v.putAttribute(21, KorFileItem(name));
}

// Decides for each axis whether its lines follow from the box or need a table, then how many
// points and triangles the reader can rebuild by itself. orderPoints(), records() and axisTables()
// rely on the results.
void Writer::planAxes()
{
    // Axis tables are written right after the structure's own tables, so their numbers go on from
    // there: with two own tables the first axis table is number 3.
    int32_t next = s.tableCount();
    for (int a = 0; a < 3; ++a) {
        Axis& x = axis[a];
        const KDBArray<double>& lines = s.gridLines[a];
        x.lines = lines.count();
        const int32_t n = x.lines;
        // The reader makes a uniform axis's lines from the box's limits (0
        // where the box has no extent on the axis, whose limits are then not
        // written): one or two lines are uniform only when they are those
        // limits (a single line the lower one), else they go to a table like
        // any others.
        const bool boxed = s.max[a] >= s.min[a];
        const double lo = boxed ? s.min[a] : 0.0, hi = boxed ? s.max[a] : 0.0;
        if (n == 1)
            x.uniform = lines[0] == lo;
        for (int32_t i = n - 1; n > 1 && i >= 0 && x.uniform; --i)
            x.uniform = lines[i] == (double(n - 1 - i) * lo + double(i) * hi) / double(n - 1);
        if (x.uniform)
            continue;
        // Axes that need a table and have equally many lines share one, as columns side by side.
        // With no own tables and 5, 8 and 5 non-uniform lines, axes 0 and 2 use table 1 and axis 1
        // uses table 2. A uniform axis has table 0 and so is not a partner.
        if (a == 1 && axis[0].table && axis[0].lines == n)
            x.table = axis[0].table;
        else if (a == 2 && axis[0].table && axis[0].lines == n)
            x.table = axis[0].table;
        else if (a == 2 && axis[1].table && axis[1].lines == n)
            x.table = axis[1].table;
        else
            x.table = ++next;
    }
    // Axes without lines are left out of the product: 10, 5 and 0 lines give 50 points, and no
    // lines at all give 0. The 64-bit value is cut down to the structure's own counts before it is
    // narrowed.
    int64_t product = 0;
    for (const Axis& x : axis)
        if (x.lines)
            product = (product ? product : 1) * x.lines;
    // Only points the grid really built are left to the axis description:
    // an axis table without grid points must not swallow the mesh points.
    gridPoints = int32_t(std::min<int64_t>(std::min<int64_t>(product, s.gridCount), s.pointCount()));
    // A grid of two axes makes two triangles a cell as the reader makes its
    // points, before any triangle record: those are the structure's first.
    const int32_t nx = axis[0].lines, ny = axis[1].lines, nz = axis[2].lines;
    // Four by three lines make 3 * 2 = 6 cells and so 12 triangles. When the structure has fewer
    // triangles than that, gridTriangles stays 0 and they are all written out.
    const int64_t cells = int64_t(nx - 1) * (ny - 1);
    if (gridPoints > 0 && nx > 1 && ny > 1 && nz <= 1 && 2 * cells <= s.triangleCount())
        gridTriangles = int32_t(2 * cells);
}

// Puts the points behind the grid in canonical order. The grid's points must not move, as the
// reader numbers them from the axes.
void Writer::orderPoints()
{
    const int32_t n = s.pointCount();
    order.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        order[size_t(i)] = i;
    auto less = [&](int32_t a, int32_t b) {
        KDBCoordinate* p = s.points[a];
        KDBCoordinate* q = s.points[b];
        // Missing points sort behind the existing ones, and two missing points count as equal,
        // which keeps this a valid ordering for the sort.
        if (!p || !q)
            return p && !q;
        return KDBCoordinates::before(p, q);
    };
    // Points that compare equal keep their order from the structure, so the same structure gives
    // the same file.
    if (!std::is_sorted(order.begin() + gridPoints, order.end(), less))
        std::stable_sort(order.begin() + gridPoints, order.end(), less);
    // An order of {2, 0, 1} gives the positions {1, 2, 0}: point 2 is written first.
    position.assign(size_t(n), -1);
    for (int32_t k = 0; k < n; ++k)
        position[size_t(order[size_t(k)])] = k;
}

// Chooses the node that stands for an electrode at a point and returns its 0-based number in the
// file, or -1 when the point has no written node. The electrode index is 0-based. firstNode must
// be filled, so the node records have to be written before the electrode lists.
int32_t Writer::electrodeNode(int32_t electrode, int32_t point) const
{
    if (point < 0 || size_t(point) >= firstNode.size() || firstNode[size_t(point)] < 0)
        return -1;
    const KDBCoordinate* p = s.points[point];
    const char* name = electrode < s.electrodeNames.count() ? s.electrodeNames[electrode] : nullptr;
    // Best: a region of this electrode; then any electrode region; then the first node.
    int32_t best = -1, bestScore = -1, number = firstNode[size_t(point)];
    for (int32_t j = 0; j < p->nodeCount(); ++j) {
        const KDBNode* n = p->nodeAt(j);
        // Retired nodes are passed over without counting, just as when the nodes are written;
        // otherwise the numbers would drift apart. With firstNode 7 and a retired node in front,
        // the next node is 7 and the one after it 8. If all are retired, the result stays -1.
        if (!n || n->isRetired())
            continue;
        int32_t score = 0;
        if (const KDBRegion* r = n->region; r && !r->isPlaceholder() && r->integerAttribute42() != 0) {
            const char* own = r->textAttribute43();
            // A region belongs to the electrode by its 1-based number in attribute 46 or by an
            // equal name in attribute 43.
            const bool mine = r->integerAttribute46() == electrode + 1 || (own && name && std::strcmp(own, name) == 0);
            score = mine ? 2 : 1;
        }
        // The strict comparison keeps the first of equally good nodes, and the start value -1 lets
        // even a node with score 0 be taken.
        if (score > bestScore) {
            best = number;
            bestScore = score;
        }
        ++number;
    }
    return best;
}

// Sets up the output, gathers what must be known before the first record, states the contents and
// then writes the records.
void Writer::run()
{
    // Status 0 or 1 leaves out both banner and checksum, 2 or 3 the checksum alone; other values
    // leave the output's settings as they are.
    const int32_t status = s.checksumStatus;
    if (status == 0 || status == 1)
        out->omitBanner = out->omitChecksum = 1;
    else if (status == 2 || status == 3)
        out->omitChecksum = 1;

    for (int32_t i = s.nodeCount(); i > 0 && !(regionColumn && flagColumn); --i) {
        const KDBNode* n = s.node(i - 1);
        if (!n)
            continue;
        if (!(n->type & (KDBNode::Material | KDBNode::Dummy)))
            regionColumn = true;
        if (n->ilavFlags)
            flagColumn = true;
    }
    planAxes();
    orderPoints();

    out->addContents("KDB", nullptr);
    if (s.pointCount()) {
        char word[16];
        std::snprintf(word, sizeof word, "Coord%dD", s.dimension());
        out->addContents(word, nullptr);
    }
    if (s.tableCount()) {
        char value[16];
        std::snprintf(value, sizeof value, "%d", s.tableCount());
        out->addContents("Tables", value);
    }
    // One table with a column 5600 is enough, and the word is added once.
    for (int32_t t = 0; t < s.tableCount(); ++t)
        if (s.table(t)->columnOf(5600) >= 0) {
            out->addContents("WAMR", nullptr);
            break;
        }
    if (flagColumn && axis[0].lines > 1 && axis[1].lines > 1 && axis[2].lines > 1)
        out->addContents("ILAV", nullptr);

    // Each variable of the structure enters the catalogue here, so it gets a "Q" record even when
    // no column uses it.
    for (uint32_t i = 0; i < s.variableCount(); ++i) {
        const KDBTableVariable& v = s.variableAt(i);
        entry(v.id());
        // Codes 1 to 3 stand for attributes 22 to 24. The set must be complete before records()
        // writes the "D" record.
        for (int32_t code = 1; code <= 3; ++code)
            if (v.hasAttribute(21 + code))
                impurityCodes.insert(code);
    }
    records();
}

// Writes the records in file order. Some steps depend on earlier ones: "h" records need the
// numbers given to the nodes, axis tables must follow the own tables, and quantities() comes last
// because the region, node and table steps still add to the catalogue.
void Writer::records()
{
    if (s.creator.text()) {
        out->beginRecord("v");
        out->writeString(s.creator.text());
    }
    for (int32_t i = 0; i < s.keptComments.count(); ++i)
        commentLine(s.keptComments[i]);
    const char* app = DW_versionRecordText(DW_findApplicationRecord(nullptr));
    if (app && *app)
        commentLine(app);
    // A file that this library wrote last already ends with its line: a
    // rewrite does not repeat it.
    const char* lib = KDBStructure::libraryVersion();
    const int32_t kept = s.keptComments.count();
    const bool stated = kept > 0 && lib && std::strcmp(s.keptComments[kept - 1], lib) == 0;
    if (lib && *lib && (!app || std::strcmp(app, lib) != 0) && !stated)
        commentLine(lib);
    if (s.aText.text()) {
        out->beginRecord("a");
        out->writeString(s.aText.text());
    }
    if (s.qText.text()) {
        out->beginRecord("q");
        out->writeString(s.qText.text());
    }

    // Parameters: ids, then their values in the same order.
    struct Param {
        int32_t id;
        double value;
        bool integer;
    };
    // Facts counted from the structure come first and its own parameters follow. Ids and values
    // are matched by position alone, so both records are written from this one list.
    std::vector<Param> params;
    if (!s.contains(1) && s.dimension() != 0)
        params.push_back({1, double(s.dimension()), true});
    if (s.pointCount())
        params.push_back({4, double(s.pointCount()), true});
    if (s.nodeCount())
        params.push_back({3, double(s.nodeCount()), true});
    if (s.edgeCount())
        params.push_back({10, double(s.edgeCount()), true});
    if (s.regionCount())
        params.push_back({9, double(s.regionCount()), true});
    if (s.triangleCount())
        params.push_back({5, double(s.triangleCount()), true});
    if (s.prismCount())
        params.push_back({16, double(s.prismCount()), true});
    if (s.tetrahedronCount())
        params.push_back({15, double(s.tetrahedronCount()), true});
    // Lower and upper limit ids for each axis. The test on the limits is the same as in
    // planAxes(), which takes 0 for an axis whose limits are not written here.
    const int32_t boundIds[3][2] = {{703, 704}, {705, 706}, {711, 712}};
    for (int a = 0; a < 3; ++a)
        if (s.max[a] >= s.min[a]) {
            params.push_back({boundIds[a][0], s.min[a], false});
            params.push_back({boundIds[a][1], s.max[a], false});
        }
    // States which table holds the axis lines, as 605, 606 or 607.
    for (int a = 0; a < 3; ++a)
        if (axis[a].table)
            params.push_back({605 + a, double(axis[a].table), true});
    // The id of the line count tells how the axis is given: 701, 702 or 710 for a uniform axis,
    // 608, 609 or 610 for one with a table.
    const int32_t uniformIds[3] = {701, 702, 710};
    for (int a = 0; a < 3; ++a)
        if (axis[a].lines)
            params.push_back({axis[a].uniform ? uniformIds[a] : 608 + a, double(axis[a].lines), true});
    for (int32_t i = 0; i < s.parameterCount(); ++i)
        params.push_back({s.parameterId(i), s.parameterValue(i), false});
    if (!params.empty()) {
        out->beginRecord("j");
        out->writeInt(int64_t(params.size()));
        for (const Param& p : params)
            out->writeInt(p.id);
        out->beginRecord("k");
        // Counts travel in the list as doubles, which hold any 32-bit integer exactly, and are
        // turned back so that they are written as integers.
        for (const Param& p : params)
            if (p.integer)
                out->writeInt(int64_t(p.value));
            else
                out->writeDouble(p.value);
    }

    if (s.mFirst != 0 || s.mSecond != 0.0) {
        out->beginRecord("m");
        out->writeInt(s.mFirst);
        // The fields are told apart by position, so a zero second value is still written when a
        // third one follows it.
        if (s.mSecond != 0.0 || s.mThird != 0)
            out->writeDouble(s.mSecond);
        if (s.mThird != 0)
            out->writeInt(s.mThird);
    }

    // The number written is the place in the order, not a running count. A skipped point leaves a
    // gap, and references made through pos() still hold.
    for (size_t k = size_t(gridPoints); k < order.size(); ++k) {
        const KDBCoordinate* p = s.points[order[k]];
        if (!p || !p->isDefined() || p->isRetired())
            continue;
        out->beginRecord("c");
        out->writeInt(int64_t(k) + 1);
        out->writeDouble(p->x);
        out->writeDouble(p->y);
        out->writeDouble(p->z);
    }
    for (int32_t i = 0; i < s.lValues.count(); ++i) {
        out->beginRecord("l");
        out->writeDouble(s.lValues[i]);
        if (i < s.lIds.count() && s.lIds[i] != 0)
            out->writeInt(s.lIds[i]);
    }
    for (int32_t i = 0; i < s.edgeCount(); ++i) {
        const KDBEdge* e = s.edge(i);
        if (!e)
            continue;
        out->beginRecord("e");
        out->writeInt(int64_t(e->index) + 1);
        out->writeInt(int64_t(pos(e->firstPoint)) + 1);
        out->writeInt(int64_t(pos(e->secondPoint)) + 1);
        out->writeInt(e->kind);
    }
    // Every element the grid does not make again: its triangles are the
    // first ones (numbered on after them), and it makes no tetrahedra.
    {
        // With 12 triangles made by the grid, the first one written here is number 13.
        int32_t number = gridTriangles;
        for (int32_t i = gridTriangles; i < s.triangleCount(); ++i) {
            const KDBTriangle* t = s.triangleList[i];
            if (!t)
                continue;
            out->beginRecord("t");
            out->writeInt(++number);
            out->writeInt(int64_t(t->region) + 1);
            for (int32_t p : t->points)
                out->writeInt(int64_t(pos(p)) + 1);
            // Neighbours are written as a group of three when at least one is known. An unknown
            // one then becomes 0, and the back side has its own code, which the shift by one must
            // not touch.
            if (t->neighbours[0] != -1 || t->neighbours[1] != -1 || t->neighbours[2] != -1)
                for (int32_t nb : t->neighbours)
                    out->writeInt(nb == KDBRegions::BackSide ? -1024 : int64_t(nb) + 1);
        }
        number = 0;
        for (int32_t i = 0; i < s.tetrahedronCount(); ++i) {
            const KDBTetrahedron* t = s.items[i];
            if (!t)
                continue;
            out->beginRecord("T");
            out->writeInt(++number);
            out->writeInt(int64_t(t->region) + 1);
            for (int32_t p : t->corners)
                out->writeInt(int64_t(pos(p)) + 1);
            // Here the rule is stricter than for triangles: a single -1 leaves all four neighbours
            // out.
            if (std::none_of(t->neighbours, t->neighbours + 4, [](int32_t nb) { return nb == -1; }))
                for (int32_t nb : t->neighbours)
                    out->writeInt(int64_t(nb) + 1);
        }
    }
    for (int32_t i = 0; i < s.zPlanes.count(); ++i) {
        out->beginRecord("Z");
        out->writeInt(i + 1);
        out->writeDouble(s.zPlanes[i]);
    }
    for (int32_t i = 0; i < s.prismCount(); ++i) {
        const KDBPrism* p = s.prism(i);
        if (!p)
            continue;
        out->beginRecord("P");
        out->writeInt(int64_t(p->index) + 1);
        out->writeInt(int64_t(p->triangle) + 1);
        out->writeInt(int64_t(p->region) + 1);
        out->writeInt(int64_t(p->lowerPlane) + 1);
        out->writeInt(int64_t(p->upperPlane) + 1);
    }
    for (int32_t i = 0; i < s.regionCount(); ++i) {
        KDBRegion* g = s.regionList[i];
        // Regions keep the number from their index, so leaving out a retired one does not renumber
        // those after it.
        if (!g || g->isRetired())
            continue;
        ruleC(g);
        out->beginRecord("r");
        out->writeInt(int64_t(g->index) + 1);
        out->writeInt(g->material);
        if (g->attributeKeys.count()) {
            out->beginRecord("x");
            out->writeInt(g->attributeKeys.count());
            for (int32_t k = 0; k < g->attributeKeys.count(); ++k)
                out->writeInt(g->attributeKeys[k]);
            out->beginRecord("w");
            // A missing value is filled with an empty item, so that the values stay in step with
            // the keys of the "x" record.
            for (int32_t k = 0; k < g->attributeKeys.count(); ++k)
                out->writeItem(k < g->attributeValues.count() && g->attributeValues[k] ? g->attributeValues[k]
                                                                                     : KorFileItem_none());
        }
        // A "b" record does not name its region, so these must stay between this region's records
        // and the next "r".
        for (int32_t k = 0; k < g->border.count(); ++k) {
            out->beginRecord("b");
            out->writeInt(int64_t(g->border[k]) + 1);
        }
    }
    if (s.materials.count() && s.materialFormat.count()) {
        out->beginRecord("F");
        out->writeInt(s.materialFormat.count());
        for (int32_t k = 0; k < s.materialFormat.count(); ++k)
            out->writeInt(s.materialFormat[k]);
        for (int32_t i = 0; i < s.materials.count(); ++i) {
            KDBMaterials* m = s.materials[i];
            out->beginRecord("G");
            out->writeInt(m->id);
            // Each material gets exactly as many items as the format has columns: missing ones are
            // filled in and any beyond the format are not written.
            for (int32_t k = 0; k < s.materialFormat.count(); ++k)
                out->writeItem(k < m->items.count() ? m->items[k] : KorFileItem_none());
        }
    }
    if (!impurityCodes.empty()) {
        commentLine("D/E lines are obsoleted by Q lines.");
        out->beginRecord("D");
        out->writeInt(int64_t(impurityCodes.size()));
        for (int32_t c : impurityCodes)
            out->writeInt(c);
        for (auto& [id, v] : catalogue) {
            if (!v.hasAttribute(22) && !v.hasAttribute(23) && !v.hasAttribute(24))
                continue;
            out->beginRecord("E");
            out->writeInt(id);
            // The values follow the order of the codes in the "D" record, so both loops run over
            // the same set.
            for (int32_t c : impurityCodes) {
                KorFileItem value = v.attribute(21 + c);
                out->writeItem(&value);
            }
        }
    }
    // Nodes without value columns are written too: they carry the regions
    // of their points, which a rewrite must not lose; and so are value
    // columns without nodes (a grid whose nodes are still to come).
    if (s.nodeCount() || s.columnCount()) {
        out->beginRecord("s");
        // The count includes the two optional columns: five value columns with regions but no
        // flags give 6. Their order, 513, then 601, then the values, must match the fields of the
        // "n" records below.
        out->writeInt(s.columnCount() + (regionColumn ? 1 : 0) + (flagColumn ? 1 : 0));
        if (regionColumn)
            out->writeInt(513);
        if (flagColumn)
            out->writeInt(601);
        for (int32_t c = 0; c < s.columnCount(); ++c) {
            out->writeInt(s.columns[c]);
            ruleA(s.columns[c]);
        }
        int32_t written = 0;
        firstNode.assign(order.size(), -1);
        // This loop starts at 0 and not at gridPoints: the reader rebuilds the grid's points, but
        // their nodes still have to be written.
        for (int32_t k = 0; k < int32_t(order.size()); ++k) {
            const KDBCoordinate* p = s.points[order[size_t(k)]];
            if (!p || p->isRetired() || p->nodeCount() == 0)
                continue;
            // Filed under the structure's point index, not the place k, because electrodeNode()
            // looks it up with the indices of the electrode lists.
            firstNode[size_t(order[size_t(k)])] = written;
            for (int32_t j = 0; j < p->nodeCount(); ++j) {
                const KDBNode* n = p->nodeAt(j);
                if (!n || n->isRetired())
                    continue;
                ++written;
                out->beginRecord("n");
                // The point is counted from 0 here, whereas the "c" records count from 1.
                out->writeInt(k);
                out->writeInt(material(n));
                if (regionColumn)
                    out->writeInt(int64_t(n->regionIndex()) + 1);
                if (flagColumn)
                    out->writeInt(n->ilavFlags);
                if (const double* values = valuesOf(n))
                    for (int32_t c = 0; c < s.columnCount(); ++c)
                        out->writeDouble(c == s.zColumn ? values[c] + 1.0 : values[c]); // z-plane index 1-based
            }
        }
    }
    for (int32_t i = 0; i < s.extracts.count(); ++i) {
        KDBExtract* e = s.extracts[i];
        if (!e || !e->ids.count())
            continue;
        out->beginRecord("y");
        out->writeInt(e->ids.count());
        for (int32_t k = 0; k < e->ids.count(); ++k)
            out->writeInt(e->ids[k]);
        // Values are written only when there is one for each id; otherwise the ids stand alone.
        if (e->values.count() == e->ids.count()) {
            out->beginRecord("z");
            for (int32_t k = 0; k < e->values.count(); ++k)
                out->writeItem(e->values[k]);
        }
    }
    if (s.electrodeNames.count()) {
        out->beginRecord("f");
        out->writeInt(s.electrodeNames.count());
        // A missing name is written as an empty string, so that later electrodes keep their
        // numbers.
        for (int32_t i = 0; i < s.electrodeNames.count(); ++i)
            out->writeString(s.electrodeNames[i] ? s.electrodeNames[i] : "");
        for (int32_t i = 0; i < s.electrodePoints.count(); ++i) {
            KDBArray<int32_t>* list = s.electrodePoints[i];
            if (!list)
                continue;
            out->beginRecord("g");
            out->writeInt(i + 1);
            // The records name nodes: the file's number of a node on each
            // point, the node of the electrode's region where there is one.
            for (int32_t k = 0; k < list->count(); ++k) {
                const int32_t node = electrodeNode(i, (*list)[k]);
                if (node < 0)
                    continue; // a point without a written node cannot be named
                out->beginRecord("h");
                out->writeInt(int64_t(node) + 1);
            }
        }
    }
    for (int32_t i = 0; i < s.probes.count(); ++i) {
        const KDBProbe* p = s.probes[i];
        if (!p)
            continue;
        out->beginRecord("o");
        out->writeInt(i + 1);
        if (p->name.text())
            out->writeString(p->name.text());
    }
    for (int32_t i = 0; i < s.elements.count(); ++i) {
        out->beginRecord("X");
        out->writeInt(i + 1);
        out->writeString(s.elements[i] ? s.elements[i] : "");
    }
    // The tables carry no number in the file. Their order gives it, and the axis table numbers
    // from planAxes() count on it.
    for (int32_t t = 0; t < s.tableCount(); ++t) {
        const KDBDataTable* table = s.table(t);
        out->beginRecord("p");
        out->writeInt(table->columnCount);
        for (int32_t c = 0; c < table->columnCount; ++c) {
            // The description is filed under the id as written, so that the "Q" record matches the
            // column in the file.
            const int32_t id = downgradeQuantityId(0, table->columnIds[c]);
            out->writeInt(id);
            ruleB(id);
        }
        for (int32_t row = 0; row < table->rowCount(); ++row) {
            out->beginRecord("d");
            for (int32_t c = 0; c < table->columnCount; ++c)
                out->writeDouble(table->value(c, row));
        }
    }
    axisTables();
    for (int32_t i = 0; i < s.recordsB.count(); ++i) {
        const KDBRecordB& b = s.recordsB[i];
        out->beginRecord("B");
        // The file order differs from the array: b[3] comes before the two integers and b[2]
        // closes the record.
        out->writeDouble(b.b[0]);
        out->writeDouble(b.b[1]);
        out->writeDouble(b.b[3]);
        out->writeInt(b.i0);
        out->writeInt(b.i1);
        out->writeDouble(b.b[2]);
    }
    for (int32_t i = 0; i < s.textsA.count(); ++i) {
        out->beginRecord("A");
        out->writeString(s.textsA[i] ? s.textsA[i] : "");
    }
    for (const KDBRecordL& l : s.recordsL) {
        out->beginRecord("L");
        out->writeInt(l.id);
        out->writeDouble(l.value);
        // The points are kept in groups of three values, of which the first two are written. The
        // count is that of whole groups, so seven values give 2.
        out->writeInt(int64_t(l.points.size() / 3));
        for (size_t k = 0; k + 2 < l.points.size(); k += 3) {
            out->writeDouble(l.points[k]);
            out->writeDouble(l.points[k + 1]);
        }
    }
    for (int32_t i = 0; i < s.recordsO.count(); ++i) {
        const KDBRecordO* o = s.recordsO[i];
        if (!o)
            continue;
        out->beginRecord("O");
        out->writeInt(int64_t(o->index) + 1);
        for (double x : o->r)
            out->writeDouble(x);
        for (int32_t x : o->i)
            out->writeInt(x);
        for (double x : o->s)
            out->writeDouble(x);
        for (const DW_String& x : o->texts)
            out->writeString(x.text() ? x.text() : "");
    }
    for (int32_t i = 0; i < s.recordsR.count(); ++i) {
        const KDBRecordR& ray = s.recordsR[i];
        out->beginRecord("R");
        out->writeInt(int64_t(ray.index) + 1);
        out->writeInt(ray.i1);
        out->writeInt(ray.i2);
        // Gives the array index for each place in the record: the fifth value comes from d[5],
        // while d[4] comes tenth and d[7] last. Each of the 11 entries appears once.
        static const int kField[11] = {0, 1, 2, 3, 5, 6, 9, 8, 10, 4, 7};
        for (int k = 0; k < 11; ++k)
            out->writeDouble(ray.d[kField[k]]);
    }
    quantities();
}

// Writes one table for each number given out in planAxes(), in the same ascending order, at the
// first axis that uses it. If axes 0 and 2 share a table, it is written with two columns at axis 0
// and passed over at axis 2.
void Writer::axisTables()
{
    for (int a = 0; a < 3; ++a) {
        if (!axis[a].table)
            continue;
        bool earlier = false;
        for (int b = 0; b < a; ++b)
            earlier |= axis[b].table == axis[a].table;
        if (earlier)
            continue;
        std::vector<int> members;
        for (int b = a; b < 3; ++b)
            if (axis[b].table == axis[a].table)
                members.push_back(b);
        out->beginRecord("p");
        out->writeInt(int64_t(members.size()));
        for (int b : members)
            out->writeInt(s.axisQuantity(b));
        // Axes share a table only with equal line counts, so the count of the first one fits every
        // column.
        for (int32_t line = 0; line < axis[a].lines; ++line) {
            out->beginRecord("d");
            for (int b : members)
                out->writeDouble(s.gridLines[b][line]);
        }
    }
}

// Writes a "Q" record for each catalogue entry, in ascending order of id, as pairs of key and
// value: 1 for the name, 2 for the value, 3 for the units, then the attributes under their own
// keys.
void Writer::quantities()
{
    for (auto& [id, v] : catalogue) {
        out->beginRecord("Q");
        out->writeInt(id);
        // An id that the upgrade would change belongs to the old numbering, which matters for the
        // doubled values below.
        const bool old = upgradeQuantityId(0, id) != id;
        if (v.name().length()) {
            out->writeInt(1);
            out->writeString(v.name().text());
        }
        if (v.hasValue()) {
            out->writeInt(2);
            KorFileItem value = v.value();
            out->writeItem(&value);
            if (v.name().length())
                olderForm.push_back(id);
        }
        if (v.units().length()) {
            out->writeInt(3);
            out->writeString(v.units().text());
        }
        const KDBAttributeMap& attributes = v.attributes();
        for (uint32_t k = 0; k < attributes.count; ++k) {
            KDBAttributeCell* cell = attributes.at(k);
            out->writeInt(cell->key);
            out->writeItem(&cell->value);
            // The reader takes a second value of these keys for an id of the
            // old numbering (one for each numbering): give it the same one.
            if (old && (cell->key == 5 || cell->key == 6 || cell->key == 7 || cell->key == 8 || cell->key == 11 ||
                        cell->key == 12))
                out->writeItem(&cell->value);
        }
    }
    // Names, values and units go out as three lists matched by position. The ids were taken from
    // the catalogue, so the lookups with [] add no entries.
    if (olderForm.empty())
        return;
    out->beginRecord("H");
    out->writeInt(int64_t(olderForm.size()));
    for (int32_t id : olderForm)
        out->writeString(catalogue[id].name().text());
    out->beginRecord("I");
    for (int32_t id : olderForm) {
        KorFileItem value = catalogue[id].value();
        out->writeItem(&value);
    }
    out->beginRecord("J");
    for (int32_t id : olderForm) {
        const DW_String& units = catalogue[id].units();
        // Missing units are written as a dot, which keeps the list in step with the names.
        out->writeString(units.length() ? units.text() : ".");
    }
}

} // namespace

// Without an output nothing happens. Each call uses a new Writer, so no plan or catalogue carries
// over from an earlier one.
void KDBStructure::write(KorFileOutput* output)
{
    if (!output)
        return;
    Writer(*this, output).run();
}

// Returns whether finish() succeeded. The error text is set on failure alone and otherwise left as
// the caller had it.
bool KDBStructure::writeFile(const char* path, std::string* error)
{
    std::unique_ptr<KorFileAsciiOfstream> stream(new KorFileAsciiOfstream(path));
    write(stream->writer());
    // The stream must be finished before its error text is read, since the result of finish()
    // decides whether there is anything to report.
    const bool written = stream->finish();
    if (!written && error) {
        const std::string& cause = stream->writer()->buffer()->errorText();
        *error = cause.empty() ? std::string(path ? path : "") + ": the file could not be written" : cause;
    }
    return written;
}
