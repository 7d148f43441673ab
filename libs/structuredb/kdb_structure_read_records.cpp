// The structure file reader's records: the table of record kinds and what
// each record, read item by item or as a run of like records, adds to the
// structure.
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_quantityids.h>
#include <structuredb/kdb_structure_read_p.h>
#include <structuredb/kdb_warnings.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// Turns the records of a structure file into the contents of the structure s. record() checks a
// keyword against the kinds table and reads the record's items in file order; readRuns() takes
// like numeric records from an ASCII input in batches and sends them through the same index checks
// and add methods. Much of the meaning lies in state left by earlier records: 'j' names the values
// of 'k', 's' lays out the 'n' records, and 'r', 'g' and 'p' choose the region, electrode or table
// that later records fill. Bad indexes mostly skip one record with a warning, while broken element
// order throws FormatError.
const std::vector<KDBRecordKind>& kdbRecordKinds()
{
    // The kinds with a text are exactly those whose case in record() reads a count.
    static const std::vector<KDBRecordKind> kinds = {
        {'v', nullptr}, {'V', nullptr}, {'#', nullptr}, {'a', nullptr}, {'q', nullptr},
        {'j', "parameter ids"}, {'k', nullptr}, {'m', nullptr}, {'M', nullptr}, {'c', nullptr},
        {'s', "node columns"}, {'n', nullptr}, {'e', nullptr}, {'t', nullptr}, {'T', nullptr},
        {'P', nullptr}, {'Z', nullptr}, {'r', nullptr}, {'x', "attributes"}, {'w', nullptr},
        {'b', nullptr}, {'f', "electrodes"}, {'g', nullptr}, {'h', nullptr}, {'o', nullptr},
        {'X', nullptr}, {'y', "extract keys"}, {'z', nullptr}, {'p', "table columns"}, {'d', nullptr},
        {'Q', nullptr}, {'H', "variables"}, {'I', nullptr}, {'J', nullptr}, {'D', "impurity codes"},
        {'E', nullptr}, {'F', "material codes"}, {'G', nullptr}, {'l', nullptr}, {'B', nullptr},
        {'L', "polyline points"}, {'O', nullptr}, {'R', nullptr}, {'A', nullptr},
    };
    return kinds;
}

namespace KDBRead {

namespace {

// The record kind of a keyword character, or null.
const KDBRecordKind* recordKind(char keyword)
{
    // Built once, on the first call. The stored pointers stay valid because the static table they
    // point into is never changed afterwards.
    static const std::vector<const KDBRecordKind*> byKeyword = [] {
        std::vector<const KDBRecordKind*> index(256, nullptr);
        // The cast to unsigned char keeps characters above 127 from becoming negative indexes; the
        // lookup below needs it too.
        for (const KDBRecordKind& kind : kdbRecordKinds())
            index[static_cast<unsigned char>(kind.keyword)] = &kind;
        return index;
    }();
    return byKeyword[static_cast<unsigned char>(keyword)];
}

// Columns of a node or data table row (every later row of the table
// allocates that many values).
constexpr int32_t kMaxColumns = 10000;
// Nodes one point may carry: the point counts its nodes in 16 bits, and each
// added node is sorted into the point's list.
constexpr int32_t kMaxNodesPerPoint = 1024;

} // namespace

// Handles one record. Items are consumed by the calls i(), r(), t(), v() and count(), so the order
// of these calls is the file format and must not be changed. A read can end by exception, which is
// why many cases collect values in locals first and touch the structure only when the record is
// complete.
void Reader::record(const char* keyword)
{
    // Only one-character keywords name a record kind; empty and longer ones are settled here,
    // either as comments or as unknown fields.
    if (!keyword[0] || keyword[1]) {
        const size_t length = std::strlen(keyword);
        if (keyword[0] == '#') {
            const char* text = keyword + 1;
            if (*text == ' ')
                ++text;
            // The search covers the keyword, not text, so that the space after '#' can serve as
            // the marker's leading space: "# libKDB 1" matches and is kept as "libKDB 1".
            if (std::strstr(keyword, " libKDB "))
                s.keptComments.append(KDBCopyText(text));
            return;
        }
        if (length == 0 && item()->type() == KorFileItemType::None) {
            // Comment lines of the ASCII encoding: the writer puts the kept
            // comments there, so they are kept here too.
            const char* comment = in->recordComment();
            if (comment && std::strstr(comment, " libKDB "))
                s.keptComments.append(KDBCopyText(comment[0] == ' ' ? comment + 1 : comment));
            return;
        }
        kdbWarn() << "Warning: Unrecognized field '" << kdbWord(keyword) << "' ignored.\n";
        return;
    }
    kind = recordKind(keyword[0]);
    if (!kind) {
        kdbWarn() << "Unrecognized field '" << kdbWord(keyword) << "' ignored.\n";
        return;
    }
    switch (keyword[0]) {
    case '#': {
        DW_String text = t();
        if (text.text() && *text.text() && std::strstr(text.text(), " libKDB "))
            s.keptComments.append(KDBCopyText(text.text()));
        return;
    }
    // The items of this kind are not read, the record is only counted.
    case 'A': ++legacyCount; return;
    case 'a': s.aText = t(); return;
    case 'q': s.qText = t(); return;
    case 'v':
    case 'V': s.setCreator(t()); return;
    // The ids wait in pendingIds for the 'k' records. The list is cleared first and filled by a
    // swap at the end, so a bad count or a failed read leaves it empty instead of half filled.
    case 'j': {
        pendingIds.clear();
        const int32_t n = count();
        if (!countOk(n, "parameter"))
            return;
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < n; ++k)
            ids.push_back(i());
        pendingIds.swap(ids);
        return;
    }
    // One real per pending id, in the order of the 'j' record. The ids are kept, so a further 'k'
    // record gives new values to the same parameters.
    case 'k': {
        for (int32_t id : pendingIds) {
            double value = r();
            // Told of the value as the file gives it, before the capping below changes it.
            noteDeclared(id, value);
            countsDeclared = true;
            // Counts only size the lists ahead: never beyond what the file can hold.
            if (id == 3 || id == 4 || id == 10 || id == 15 || id == 16)
                value = std::min(value, double(budget.indices));
            else if (id == 9)
                value = std::min(value, double(budget.regions));
            s.setParameter(id, value);
        }
        {
            // The grid is held to its own bound (generateGridFromParameters
            // refuses one beyond it before making a line), not to the file's
            // size: a few numbers rightly make a million points.
            const MadeBeyondRecords made(*this);
            // The sum of the points that grids have made; pointIndex() uses it to shift point
            // numbers that would collide with them.
            announced += s.generateGridFromParameters();
        }
        // Checked once the grid is made: its elements are the grid's, not
        // the records'.
        checkDeclaredFits();
        // Measured from gridLinesBefore, so the lines of repeated 'k' records add up instead of
        // each record starting afresh.
        if (s.gridLinesMade - gridLinesBefore > budget.gridLines)
            throw BeyondItsSize{"The file's parameter records up to " + in->position() +
                                " make its grid lines again more often than its " + std::to_string(budget.bytes) +
                                " bytes allow (" + std::to_string(budget.gridLines) + " lines)"};
        double form = 0.0;
        // Parameter 19 is taken out of the structure and kept as the form of the node records:
        // with 0, or when absent, their second item is a material, otherwise a region. The run
        // layout depends on it and is marked stale.
        nodeForm = s.find(19, &form) ? KDBTruncate(s.remove(19)) : 0;
        nodeLayoutStale = true;
        return;
    }
    case 'm':
    case 'M': {
        // Read completely before the three fields are set, so they change together or not at all.
        const int32_t first = i();
        const double second = r();
        const int32_t third = i();
        s.mFirst = first;
        s.mSecond = second;
        s.mThird = third;
        return;
    }
    case 'c': {
        int64_t p = 0;
        if (!pointIndex(i("point"), &p))
            return;
        // Declarators are evaluated from left to right, which keeps x, y, z in file order. As
        // arguments of addPoint() the three reads would have no fixed order.
        const double x = r(), y = r(), z = r();
        addPoint(p, x, y, z);
        return;
    }
    case 's': {
        // The nodes already read were given under the earlier columns; this is only a warning, and
        // the new columns are still taken.
        if (s.nodeCount() != 0)
            kdbWarn() << "Warning: Node do not all contain the same information.\n"
                      << "This file may give strange results." << std::endl;
        int32_t n = count();
        // Columns add up over several 's' records, so the sum is held to the limit as well. It is
        // formed only after n has passed the first test. A refused count goes on as an empty
        // column list.
        if (!countOk(n, "column", kMaxColumns) || !countOk(s.columnCount() + n, "column", kMaxColumns))
            n = 0;
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < n; ++k)
            ids.push_back(i());
        // New columns widen the value array of every node read so far.
        if (!takeCells(int64_t(s.nodeCount()) * n))
            return;
        // columnIds describes only the items of the node records that follow, while buffer below
        // spans all columns of the structure. columnMap links the two: entry k is the buffer
        // position of item k, and -1 means the item has no place in the row.
        columnIds.swap(ids);
        columnMap.assign(columnIds.size(), -1);
        if (n < 1)
            s.setValueColumns(0, nullptr);
        else
            s.addValueColumns(n, columnIds.data(), columnMap.data(), nullptr, nullptr);
        s.rebuildDefaultRow();
        buffer.assign(size_t(s.columnCount()), 0.0);
        s.columnsChanged = 1;
        nodeLayoutStale = true;
        return;
    }
    case 'n': nodeRecord(); return;
    case 'e': {
        const int32_t d = less1(i("edge"));
        if (!indexOk(d)) {
            kdbWarn() << "Warning: Bad edge index " << int64_t(d) + 1 << " detected\n";
            return;
        }
        // This kind is the edge's own last item and hides the reader's member of the same name.
        const int32_t a = i("point"), b = i("point"), kind = i();
        if (d != s.edgeCount())
            edgesInOrder = false;
        // Edge ends are shifted by the same offset as the points: with offset 100, point 5 becomes
        // 105 before less1(). The sum is made in unsigned arithmetic because a corrupt index could
        // overflow a signed one, which is undefined.
        s.setEdge(d, less1(int32_t(uint32_t(offset) + uint32_t(a))), less1(int32_t(uint32_t(offset) + uint32_t(b))), kind);
        return;
    }
    case 't': {
        if (!triangleIndex(i("triangle")))
            return;
        // Same order as the triangle records of a run, so addTriangle() serves both ways of
        // reading.
        int32_t v[7];
        v[0] = i("region");
        for (int k = 1; k < 4; ++k)
            v[k] = i("point");
        for (int k = 4; k < 7; ++k)
            v[k] = i("triangle");
        addTriangle(v);
        return;
    }
    case 'T': {
        if (!tetrahedronIndex(i("tetrahedron")))
            return;
        // Region, four corners, four neighbours: the order addTetrahedron() expects, also from a
        // run.
        int32_t v[9];
        v[0] = i("region");
        for (int k = 1; k < 5; ++k)
            v[k] = i("point");
        for (int k = 5; k < 9; ++k)
            v[k] = i("tetrahedron");
        addTetrahedron(v);
        return;
    }
    case 'P': {
        const int32_t d = less1(i("prism"));
        if (!indexOk(d)) {
            kdbWarn() << "Warning: Bad prism index " << int64_t(d) + 1 << " detected\n";
            return;
        }
        const int32_t a = i("triangle"), b = i("region"), c = i("zplane"), e = i("zplane");
        // The prism is stored at its own index in any case; the flag only records that the file
        // did not give the prisms one after the other.
        if (d != s.prismCount())
            prismsInOrder = false;
        s.setPrism(d, less1(a), less1(b), less1(c), less1(e));
        return;
    }
    case 'Z': {
        const int32_t index = i("zplane");
        if (index < 1) {
            kdbWarn() << "Warning: Bad zplane index " << index << " detected\n";
            return;
        }
        // With two planes stored only index 3 is accepted; a gap or a repeat ends the reading.
        if (index - 1 != s.zPlanes.count())
            throw FormatError{"Zplanes are not sorted\n"};
        const double z = r();
        s.zPlanes.append(z);
        if (!s.fixed)
            s.extendZRange(z);
        return;
    }
    case 'r': {
        const int32_t b = less1(i("region"));
        if (!regionIndexOk(b)) {
            kdbWarn() << "Warning: Bad region index " << int64_t(b) + 1 << " detected\n";
            return;
        }
        const int32_t material = i();
        if (b != s.regionCount())
            regionsInOrder = false;
        // Becomes the target of the 'x', 'w' and 'b' records that follow, until the next 'r'
        // record with a good index.
        currentRegion = s.regionById(b, material);
        // A region first met in a node record has no material yet; its own record gives it.
        if (currentRegion && !currentRegion->isPlaceholder() && currentRegion->material == -1)
            currentRegion->material = material;
        return;
    }
    case 'x':
    case 'w':
    case 'b': {
        // A placeholder is no region to fill, so it is treated like having none.
        if (!currentRegion || currentRegion->isPlaceholder()) {
            kdbWarn() << "Warning: No current region found\n";
            return;
        }
        KDBRegion* g = currentRegion;
        if (keyword[0] == 'x') {
            const int32_t n = count();
            if (!countOk(n, "attribute"))
                return;
            // All keys are read before the old attributes go, so a failed read leaves the region's
            // attributes as they were.
            std::vector<int32_t> keys;
            for (int32_t k = 0; k < n; ++k)
                keys.push_back(i());
            for (int32_t k = 0; k < g->attributeValues.count(); ++k)
                delete g->attributeValues[k];
            g->attributeValues.clear();
            g->attributeKeys.clear();
            // Each key gets an empty item at the same index. The two lists must stay equally long,
            // because 'w' walks the keys and replaces the value at each key's index.
            for (int32_t key : keys) {
                g->attributeKeys.append(key);
                g->attributeValues.append(new KorFileItem);
            }
        } else if (keyword[0] == 'w') {
            for (int32_t k = 0; k < g->attributeKeys.count(); ++k) {
                // Read before the old value goes: a read may end the file's reading.
                KorFileItem* value = v();
                delete g->attributeValues[k];
                g->attributeValues[k] = value;
            }
        } else {
            g->addBorderElement(less1(i("edge")));
        }
        return;
    }
    case 'f': {
        const int32_t n = count();
        if (!countOk(n, "electrode"))
            return;
        // Names and values grow together, one 0.0 per name, so one electrode index serves both
        // lists.
        for (int32_t k = 0; k < n; ++k) {
            DW_String name = t();
            s.electrodeNames.append(KDBCopyText(name.text()));
            s.electrodeValues.append(0.0);
        }
        return;
    }
    case 'g': {
        const int32_t index = i("electrode");
        // Electrodes count from 1 in the file and from 0 here. They must have been named by an 'f'
        // record before; a bad index leaves the current electrode unchanged.
        if (index >= 1 && index <= s.electrodeNames.count())
            currentElectrode = index - 1;
        else
            kdbWarn() << "Warning: Bad electrode index " << index << " detected\n";
        return;
    }
    case 'h': {
        if (currentElectrode < 0)
            return;
        // A node index; it becomes the node's point once every node is read.
        const int32_t node = less1(i("electrode node"));
        // Lists are made only for electrodes that get nodes. If the first node is for electrode 2
        // (the third), the array grows to three entries and the first two stay null.
        if (s.electrodePoints.count() <= currentElectrode)
            s.electrodePoints.growFilled(currentElectrode + 1, nullptr);
        if (!s.electrodePoints[currentElectrode])
            s.electrodePoints[currentElectrode] = new KDBArray<int32_t>(100);
        s.electrodePoints[currentElectrode]->append(node);
        return;
    }
    case 'o': {
        const int32_t d = less1(i("probe"));
        if (!indexOk(d)) {
            kdbWarn() << "Warning: Bad probe index " << int64_t(d) + 1 << " detected\n";
            return;
        }
        const std::string text = words();
        // Probes may come in any order: the indexes passed over stay null, and a second record for
        // the same probe only replaces its name.
        if (s.probes.count() <= d)
            s.probes.growFilled(d + 1, nullptr);
        if (!s.probes[d])
            s.probes[d] = new KDBProbe(d, DW_String::fromCString(text.c_str()));
        else
            s.probes[d]->name = DW_String::fromCString(text.c_str());
        return;
    }
    case 'X': {
        const int32_t index = i("circuit element");
        if (index < 1) {
            kdbWarn() << "Warning: Bad circuit element index " << index << " detected\n";
            return;
        }
        if (index - 1 != s.elements.count())
            throw FormatError{"Circuit elements are not sorted in increasing order\n"};
        s.elements.append(KDBCopyText(words().c_str()));
        return;
    }
    case 'y':
        // Two ways of writing extracts are told apart by extractState. It starts the first key
        // list at 0; at 1, a further 'y' holds the values. Once a 'z' has been met the state is 2:
        // from then on 'y' gives keys and 'z' gives values, so y z y z makes two extracts.
        if (extractState == 1) {
            extractValues();
            return;
        }
        {
            const int32_t n = count();
            if (!countOk(n, "extract"))
                return;
            // Read before the extract is made, so a failed read adds no extract with missing keys.
            std::vector<int32_t> keys;
            for (int32_t k = 0; k < n; ++k)
                keys.push_back(i());
            auto* e = new KDBExtract;
            s.extracts.append(e);
            for (int32_t key : keys)
                e->ids.append(key);
            if (extractState == 0)
                extractState = 1;
        }
        return;
    case 'z':
        extractState = 2;
        extractValues();
        return;
    case 'p': {
        const int32_t n = count();
        // Without a current table the 'd' records that follow are refused with a warning, rather
        // than landing in the table before. A table of no columns is allowed.
        if (n < 0 || !countOk(n, "column", kMaxColumns)) {
            currentTable = nullptr;
            return;
        }
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < n; ++k)
            ids.push_back(upgradeQuantityId(s.idsAreCurrent, i()));
        currentTable = s.addTable(n);
        for (int32_t k = 0; k < n; ++k)
            currentTable->columnIds[k] = ids[size_t(k)];
        return;
    }
    case 'd': {
        if (!currentTable) {
            kdbWarn() << "Warning: No current bias set found\n";
            return;
        }
        // The row's values are charged to the budget before addRow() allocates them.
        if (!takeCells(currentTable->columnCount))
            return;
        double* row = currentTable->addRow();
        // A short row reads its missing values as 0.
        for (int32_t k = 0; k < currentTable->columnCount; ++k)
            row[k] = r();
        return;
    }
    case 'Q': quantityRecord(); return;
    // Three records describe the same variables: names in 'H', values in 'I', units in 'J'. Only
    // 'H' carries the count, which olderCount keeps for the other two. The position gives the id,
    // so the third item of each belongs to variable 10002.
    case 'H':
    case 'I':
    case 'J': {
        if (keyword[0] == 'H') {
            olderCount = count();
            if (!countOk(olderCount, "variable"))
                olderCount = 0;
        }
        for (int32_t k = 0; k < olderCount; ++k) {
            // A name, value or units left out describes nothing: an empty
            // item is no name, no value and no units.
            KorFileItem* it = present();
            if (!it || it->type() == KorFileItemType::None)
                break;
            // A quantity record ('Q') takes precedence: once one was read these items are still
            // consumed but add nothing.
            if (quantitiesSeen)
                continue;
            KDBTableVariable var(10000 + k);
            if (keyword[0] == 'H')
                var.setName(it->asString());
            else if (keyword[0] == 'I')
                var.setValue(*it);
            else
                var.setUnits(it->asString());
            s.addVariable(var);
        }
        return;
    }
    case 'D':
        codeList(s.impurityCodes, "impurity code", "We allow only one entry for user defined impurities\n");
        return;
    case 'E': {
        const KDBImpurities* imp =
            codedRecord(s.impurities, s.impurityCodes, "Warning: No user defined impurities specified\n");
        if (!imp)
            return;
        // The items of codes 1 to 3 describe the impurity's variable; one
        // the record leaves out describes nothing.
        KDBTableVariable var(imp->id);
        bool described = false;
        for (int32_t k = 0; k < imp->items.count(); ++k) {
            // Items and codes share the index k, since codedRecord() reads one item per code.
            const int32_t code = s.impurityCodes[k];
            if (code >= 1 && code <= 3 && imp->items[k]->type() != KorFileItemType::None) {
                // Code 2, for example, sets attribute 23.
                var.putAttribute(21 + code, *imp->items[k]);
                described = true;
            }
        }
        if (described)
            s.addVariable(var);
        return;
    }
    case 'F':
        codeList(s.materialFormat, "material code", "We allow only one entry for user defined materials\n");
        return;
    case 'G':
        codedRecord(s.materials, s.materialFormat, "Warning: No user defined materials format specified\n");
        return;
    case 'l': {
        // Value and id are both read before either is appended, which keeps the two lists equally
        // long if the second read fails.
        const double value = r();
        const int32_t id = i();
        s.lValues.append(value);
        s.lIds.append(id);
        return;
    }
    case 'B': {
        // The fields are not filled in index order: the third real goes to b[3], and b[2] comes
        // last, after the two integers.
        KDBRecordB b;
        b.b[0] = r();
        b.b[1] = r();
        b.b[3] = r();
        b.i0 = i();
        b.i1 = i();
        b.b[2] = r();
        s.recordsB.append(b);
        return;
    }
    case 'L': {
        KDBRecordL l;
        l.id = i();
        l.value = r();
        const int32_t n = count(2);
        if (n < 0 || !countOk(n, "polyline point"))
            return;
        // Each point takes two reals from the file but three places in the flat list, with z set
        // to 0: three points make nine values.
        for (int32_t k = 0; k < n; ++k) {
            const double x = r();
            const double y = r();
            l.points.insert(l.points.end(), {x, y, 0.0});
        }
        s.recordsL.push_back(std::move(l));
        return;
    }
    case 'O': {
        // Held by the unique_ptr while the items are read, since any read may throw; release()
        // hands it over to the list at the end.
        std::unique_ptr<KDBRecordO> o(new KDBRecordO);
        o->index = less1(i());
        for (double& x : o->r)
            x = r();
        for (int32_t& x : o->i)
            x = i();
        for (double& x : o->s)
            x = r();
        for (DW_String& x : o->texts)
            x = t();
        s.recordsO.append(o.release());
        return;
    }
    case 'R': {
        KDBRecordR ray;
        ray.index = less1(i());
        ray.i1 = i();
        ray.i2 = i();
        // File order of the eleven reals against the fields d0 ... d10.
        static const int kField[11] = {0, 1, 2, 3, 5, 6, 9, 8, 10, 4, 7};
        // The seventh real (k = 6) goes to d[9], the tenth (k = 9) to d[4].
        for (int k = 0; k < 11; ++k)
            ray.d[kField[k]] = r();
        s.addRecordR(ray);
        return;
    }
    // Reached only when a keyword is in the table of kdbRecordKinds() but has no case above: a new
    // kind needs both.
    default: assert(!"a record kind without its case"); return;
    }
}

// Reads a counted list of codes that gives the meaning of the items in later coded records. A list
// that already holds codes may not be given again, as records read under it rely on its order.
void Reader::codeList(KDBArray<int32_t>& codes, const char* what, const char* givenTwice)
{
    if (codes.count() != 0)
        throw FormatError{givenTwice};
    const int32_t n = count();
    if (!countOk(n, what))
        return;
    // Kept only when every code is an integer: a corrupt one leaves no list.
    std::vector<int32_t> read;
    for (int32_t k = 0; k < n; ++k)
        read.push_back(i());
    for (int32_t code : read)
        codes.append(code);
}

// Reads an id and then one item per code, so item k belongs to codes[k]. Returns the entry, which
// stays in records, or null when no codes were given; the caller must not delete it.
template <class Record>
Record* Reader::codedRecord(KDBArray<Record*>& records, const KDBArray<int32_t>& codes, const char* noCodes)
{
    if (codes.count() == 0) {
        kdbWarn() << noCodes;
        return nullptr;
    }
    // The id first: a corrupt one ends the record before anything is made.
    const int32_t id = i();
    auto* entry = new Record;
    entry->id = id;
    // Appended before its items are read, so that it is not lost if one of those reads throws.
    records.append(entry);
    for (int32_t k = 0; k < codes.count(); ++k)
        entry->items.append(v());
    return entry;
}

// Converts a point number of the file to a zero-based index. If the grid made 100 points and the
// file starts again at 1, then 0 < 100 sets the offset to 100 and the point gets index 100. If the
// file goes on with 101, the offset stays 0 and the index is again 100. Once set, the offset
// applies to every later point. *p is written even when false is returned.
bool Reader::pointIndex(int32_t index, int64_t* p)
{
    if (int64_t(index) - 1 < announced) {
        offset = announced;
        s.fixed = 0;
    }
    *p = int64_t(index) - 1 + offset;
    if (!pointIndexOk(*p)) {
        kdbWarn() << "Warning: Bad point index " << *p + 1 << " detected\n";
        return false;
    }
    return true;
}

// p must have passed pointIndex(), which makes the narrowing to 32 bits harmless. The structure is
// passed to the constructor and no pointer is kept here. The order is tested first, while
// pointCount() does not yet include the new point.
void Reader::addPoint(int64_t p, double x, double y, double z)
{
    if (p != s.pointCount())
        pointsInOrder = false;
    new KDBCoordinate(int32_t(p), x, y, z, &s);
}

// Returns false for an index below 1, so that the caller skips the record. Any other index must be
// the next free one, because addTriangle() appends and takes no index of its own.
bool Reader::triangleIndex(int32_t index)
{
    if (index < 1) {
        kdbWarn() << "Warning: Bad triangle index " << index << " detected\n";
        return false;
    }
    if (index - 1 != s.triangleCount())
        throw FormatError{"Trianles are not sorted in increasing order\n"};
    return true;
}

// v: region, three corners, three neighbours, as written in the file.
void Reader::addTriangle(const int32_t* v)
{
    // Before the triangle is added, triangleCount() is the index it will get.
    noteCorners(false, s.triangleCount(), v + 1, 3);
    KDBTriangle* tr = s.addTriangleByIndex(less1(v[1]), less1(v[2]), less1(v[3]), less1(v[0]));
    for (int k = 0; k < 3; ++k) {
        const int32_t nb = v[4 + k];
        // The two codes -1022 and -1024 are mapped explicitly to -1023 and -1025; other values go
        // through less1(). Neighbours are kept as numbers, since a neighbour may stand later in
        // the file and not exist yet.
        tr->neighbours[k] = nb == -1022 ? -1023 : nb == -1024 ? -1025 : less1(nb);
    }
}

// The same rule as for triangles: below 1 is skipped, anything but the next index throws.
bool Reader::tetrahedronIndex(int32_t index)
{
    if (index < 1) {
        kdbWarn() << "Warning: Bad tetrahedron index " << index << " detected\n";
        return false;
    }
    if (index - 1 != s.tetrahedronCount())
        throw FormatError{"Tetrahedra are not sorted in increasing order\n"};
    return true;
}

// v: region, four corners, four neighbours, as written in the file.
void Reader::addTetrahedron(const int32_t* v)
{
    noteCorners(true, s.tetrahedronCount(), v + 1, 4);
    // The region comes first in the record but last in this call.
    KDBTetrahedron* te = KDBTetrahedra::createTetrahedron(&s, less1(v[1]), less1(v[2]), less1(v[3]), less1(v[4]), less1(v[0]));
    for (int k = 0; k < 4; ++k) {
        const int32_t nb = v[5 + k];
        te->neighbours[k] = nb == -1022 ? -1023 : nb == -1024 ? -1025 : less1(nb);
    }
}

// Remembers an element with a corner outside the points read so far. The element is still added by
// the caller, since its points may follow later in the file.
void Reader::noteCorners(bool tetrahedron, int32_t index, const int32_t* corners, int n)
{
    // Enough to show where the bad ones are; the warnings are cut well before.
    constexpr size_t kMaxNoted = 1000;
    // Corners are still 1-based here. The first bad one ends the loop, so an element is noted at
    // most once.
    for (int k = 0; k < n; ++k)
        if (corners[k] < 1 || corners[k] > s.pointCount()) {
            // Inside a run the input already stands behind the last record, so elementRun()
            // supplies the number through runRecord; -1 means the input's own number is right.
            if (farCorners.size() < kMaxNoted)
                farCorners.push_back({tetrahedron, index, runRecord >= 0 ? runRecord : in->recordNumber()});
            return;
        }
}

// Takes as many records of one kind as the ASCII input can deliver in bulk; for another encoding
// it does nothing. A layout has one letter per item after the keyword, 'i' for an integer and 'r'
// for a real.
void Reader::readRuns(char key)
{
    if (!ascii)
        return;
    const char* layout = nullptr;
    if (key == 'c') {
        layout = "irrr";
    } else if (key == 't') {
        // Index, region, three corners and three neighbours; a tetrahedron has four of each and so
        // ten items.
        layout = "iiiiiiii";
    } else if (key == 'T') {
        layout = "iiiiiiiiii";
    } else {
        // Node records come one by one when a run ends at once (short
        // records): the layout is worked out once per column layout.
        if (nodeLayoutStale)
            nodeLayoutOk = nodeRunLayout(&nodeLayout);
        nodeLayoutStale = false;
        if (!nodeLayoutOk)
            return;
        layout = nodeLayout.c_str();
    }
    // Repeats while runs come back. Records that do not fit the layout are left to record().
    while (ascii->readNumberRun(key, layout, &numberRun) > 0) {
        if (key == 'c')
            pointRun(numberRun);
        else if (key == 't')
            triangleRun(numberRun);
        else if (key == 'T')
            tetrahedronRun(numberRun);
        else
            nodeRun(numberRun);
    }
}

void Reader::pointRun(const KorFileNumberRun& run)
{
    // Counts what reading item by item would have consumed: one item for a refused index, four for
    // a point that is taken.
    int64_t items = 0;
    for (int32_t k = 0; k < run.records; ++k) {
        int64_t p = 0;
        ++items;
        if (!pointIndex(run.ints[size_t(k)], &p))
            continue;
        items += 3;
        // Integers and reals lie in separate arrays, here one integer and three reals per record.
        // The position follows from k, so a skipped record does not shift the next ones.
        const double* xyz = run.reals + 3 * size_t(k);
        addPoint(p, xyz[0], xyz[1], xyz[2]);
    }
    ascii->noteItems(items);
}

// Records of integers, the element's index first: the rest of a record
// counts as read only when its index is taken, as in the item reading.
template <typename IndexOk, typename Add>
void Reader::elementRun(const KorFileNumberRun& run, int32_t itemsPerRecord, IndexOk indexOk, Add add)
{
    int64_t items = 0;
    // The input stands after the run's last record.
    const int64_t firstRecord = ascii->recordNumber() - run.records;
    for (int32_t k = 0; k < run.records; ++k) {
        // The parameter indexOk is a pointer to the member function that checks the index, add the
        // one that takes the rest of the record.
        const int32_t* v = run.ints + size_t(itemsPerRecord) * size_t(k);
        ++items;
        if (!(this->*indexOk)(v[0]))
            continue;
        items += itemsPerRecord - 1;
        runRecord = firstRecord + k;
        (this->*add)(v + 1);
    }
    runRecord = -1;
    ascii->noteItems(items);
}

void Reader::triangleRun(const KorFileNumberRun& run)
{
    // The 8 must equal the length of the 't' layout in readRuns(), or the records are cut at the
    // wrong places.
    elementRun(run, 8, &Reader::triangleIndex, &Reader::addTriangle);
}

void Reader::tetrahedronRun(const KorFileNumberRun& run)
{
    // Ten integers per record, as in the 'T' layout.
    elementRun(run, 10, &Reader::tetrahedronIndex, &Reader::addTetrahedron);
}

// The node records' items as a run's layout: the point, the material or
// region, then one per column that takes an item. A region column takes an
// item or not depending on the region read before it: only one region
// column, after a material, is left to runs.
bool Reader::nodeRunLayout(std::string* layout) const
{
    *layout = "ii";
    int regionColumns = 0;
    for (size_t k = 0; k < columnIds.size(); ++k) {
        const int32_t id = columnIds[k];
        const int32_t column = columnMap[k];
        // When nodeForm is not 0 the region already stands in second place, and nodeRecord() then
        // normally takes no item for a region column. A second region column has the same
        // uncertainty.
        if (id == 513 && (nodeForm != 0 || ++regionColumns > 1))
            return false;
        // These tests must keep the order of those in nodeRun(), which reads back by them. Three
        // columns of which only the middle one, id 601, has no place in the row give "iirir".
        if (column >= 0 && size_t(column) < buffer.size())
            *layout += 'r';
        else if (id == 513 || id == 601)
            *layout += 'i';
        else
            *layout += 'r';
    }
    return true;
}

// The records as nodeRecord reads them when every item is present.
void Reader::nodeRun(const KorFileNumberRun& run)
{
    const size_t columns = columnIds.size();
    // Two cursors, one per array, move on by exactly the items that nodeRunLayout() wrote down;
    // one step too few or too many would shift all later nodes of the run.
    size_t nextInt = 0, nextReal = 0;
    for (int32_t k = 0; k < run.records; ++k) {
        const int32_t p = run.ints[nextInt++];
        const int32_t second = run.ints[nextInt++];
        // In the region form the record has no material, so the last one read is carried on.
        const int32_t material = nodeForm == 0 ? second : lastMaterial;
        int32_t region = nodeForm == 0 ? -1 : less1(second);
        // Columns that this record does not give, such as those of an earlier 's' record, must
        // read as 0 and not keep the previous node's values.
        std::fill(buffer.begin(), buffer.end(), 0.0);
        int32_t nodeFlag = 0;
        for (size_t c = 0; c < columns; ++c) {
            const int32_t id = columnIds[c];
            const int32_t column = columnMap[c];
            if (column >= 0 && size_t(column) < buffer.size()) {
                buffer[size_t(column)] = run.reals[nextReal++];
            } else if (id == 513) {
                region = less1(run.ints[nextInt++]);
                // Region 0 in the file becomes -1, meaning none; together with material 0 it
                // stands for the ambient region.
                if (region == -1 && material == 0)
                    region = KDBRegions::Ambient;
            } else if (id == 601) {
                nodeFlag = run.ints[nextInt++];
            } else {
                // A real without a place in the row is dropped, but the cursor must still pass it.
                ++nextReal;
            }
        }
        lastMaterial = material;
        addNode(p, material, region, nodeFlag);
    }
    ascii->noteItems(int64_t(run.records) * int64_t(2 + columns));
}

// Reads one node item by item and copes with short records, which nodeRun() never sees. Both must
// give the same node for a complete record, so a change to one belongs in the other.
void Reader::nodeRecord()
{
    // Used as it stands, without less1(): addNode() takes it as a zero-based index, so 0 is the
    // first point.
    const int32_t p = i("point");
    int32_t material = lastMaterial;
    int32_t region = -1;
    if (nodeForm == 0)
        material = i();
    else
        region = less1(i("region"));
    std::fill(buffer.begin(), buffer.end(), 0.0);
    int32_t nodeFlag = 0;
    // Items run out at the end of a short record: what is left reads as 0
    // (a region column as region 0). A record that gives none of its values
    // is a node without values, as the writer writes one.
    bool valuesGiven = false;
    for (size_t k = 0; k < columnIds.size(); ++k) {
        const int32_t id = columnIds[k];
        const int32_t column = columnMap[k];
        if (id == 513 && region != -1)
            continue; // the region is known: the column consumes no item
        // Called for columns without a place in the row as well, so that their items are consumed
        // and the next column gets its own.
        KorFileItem* it = present();
        if (column >= 0 && size_t(column) < buffer.size()) {
            if (it)
                buffer[size_t(column)] = it->asDouble();
            // Only values stored in the row count; a region or flag alone still makes a node
            // without values.
            valuesGiven = valuesGiven || it;
        } else if (id == 513) {
            region = it ? less1(asInt(it, "region")) : -1;
            if (region == -1 && material == 0)
                region = KDBRegions::Ambient;
        } else if (id == 601) {
            nodeFlag = it ? asInt(it) : 0;
        }
    }
    lastMaterial = material;
    addNode(p, material, region, nodeFlag, valuesGiven);
}

// Adds the node described by buffer and the arguments to its point. The checks that can refuse the
// node all come before a missing point is created, so a refused node leaves no empty point behind.
// buffer is changed in place for the z-plane column, so callers must refill it for each node.
void Reader::addNode(int32_t p, int32_t material, int32_t region, int32_t nodeFlag, bool withValues)
{
    // The z-plane index column is 1-based in the file.
    if (s.zColumn >= 0 && size_t(s.zColumn) < buffer.size())
        buffer[size_t(s.zColumn)] -= 1.0;
    if (!pointIndexOk(p)) {
        kdbWarn() << "Warning: Bad point index " << int64_t(p) + 1 << " detected\n";
        return;
    }
    // The node is kept although its region is bad. The value -2 differs from -1, no region given,
    // which alone sets nodesWithoutRegion at the end.
    if (region >= 0 && !regionIndexOk(region)) {
        kdbWarn() << "Warning: Bad region index " << int64_t(region) + 1 << " detected\n";
        region = -2;
    }
    // A node without values takes nothing from the budget.
    if (!withValues || buffer.empty()) {
        withValues = false;
    } else if (!takeCells(int64_t(buffer.size()))) {
        return;
    }
    // A node may come before its point's own record or without one; the point is then created
    // below without coordinates.
    KDBCoordinate* point = s.points.contains(p) ? s.points[p] : nullptr;
    if (point && point->nodeCount() >= kMaxNodesPerPoint) {
        if (!nodesPerPointWarned)
            kdbWarn() << "Warning: Bad node count on point " << int64_t(p) + 1 << " detected\n";
        // Set so that the warning appears once, however many nodes are refused.
        nodesPerPointWarned = true;
        return;
    }
    if (!point)
        point = new KDBCoordinate(p, &s);
    const double* values = withValues ? buffer.data() : nullptr;
    KDBRegion* g = region >= 0 || region == KDBRegions::Ambient ? s.regionById(region, material) : nullptr;
    // A missing or retired region and the default region take no nodes of their own here; such
    // nodes go on as dummy nodes.
    if (g && !g->isRetired() && g != s.defaultRegion) {
        KDBNode* node = point->addRegionNode(g, values);
        if (nodeFlag != 0)
            node->setIlavFlags(nodeFlag);
        return;
    }
    // A node given by its material (or whose region is none of the file's):
    // a dummy node that gives its values to the nodes of its material on the
    // point once the structure is complete.
    point->addDummyNode(material, nodeFlag, values);
    dummyNodes = true;
    if (region == -1)
        nodesWithoutRegion = true;
}

// Gives the values to the extract added last, one per id and in the order of its ids. Values
// already present are not replaced.
void Reader::extractValues()
{
    if (s.extracts.count() == 0) {
        kdbWarn() << "Warning: No current extract found\n";
        return;
    }
    KDBExtract* e = s.extracts[s.extracts.count() - 1];
    if (e->values.count() != 0) {
        kdbWarn() << "Warning: Found more than one set of extract values\n";
        return;
    }
    for (int32_t k = 0; k < e->ids.count(); ++k)
        e->values.append(v());
}

// Reads pairs of key and item until key 0. If the id has been upgraded, two variables are built: a
// under the current id and b under the written one. With 7 upgraded to 40, key 1 names 40 and key
// 2 sets the value of 7, while keys 5 to 8, 11 and 12 reach both, each through its own item()
// call.
void Reader::quantityRecord()
{
    // From here on the 'H', 'I' and 'J' records no longer add variables.
    quantitiesSeen = true;
    const int32_t written = i();
    const int32_t current = upgradeQuantityId(s.idsAreCurrent, written);
    KDBTableVariable a(current);
    KDBTableVariable b(written);
    const bool two = current != written;
    // With equal ids everything goes to a, and b is never added.
    KDBTableVariable& target = two ? b : a;
    for (int32_t key = i(); key != 0; key = i()) {
        switch (key) {
        case 1: a.setName(t()); break;
        case 2: target.setValue(*item()); break;
        case 3: a.setUnits(t()); break;
        case 4: a.setLogScale(uint32_t(i())); break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
        case 12:
            a.putAttribute(key, *item());
            if (two)
                target.putAttribute(key, *item());
            break;
        case 13:
        case 14:
        case 15: a.putAttribute(key, *item()); break;
        default: target.putAttribute(key, *item()); break;
        }
    }
    s.addVariable(a);
    if (two)
        s.addVariable(b);
}

} // namespace KDBRead
