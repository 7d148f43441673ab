// Slot-table and mesh commands, and the key=value dump of a data set.

#include <tools/zp2d-datatool/commands.h>

#include <zp2d/qtzpktf/ktffile.h>

#include <QStringList>

#include <cstdio>

namespace {

// Fills, frees and prints slots of the KTF data table, and builds a regular mesh in a slot of its
// own. dumpSlot writes a slot as key=value lines for both commands. The table outlives a command,
// so each one clears up at its normal end: commandSlots sweeps the whole table, commandRegmesh
// frees the slot it took. Numbers are printed with up to 15 significant digits.
QString num(double v)
{
    return QString::number(v, 'g', 15);
}

// Joins the values with commas, as in "4,7"; an empty list gives an empty text, so the key is
// still printed with nothing after it.
QString ints(const std::vector<int>& values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

} // namespace

// A free slot prints two lines, its number and free=1, and returns before any field is read.
void dumpSlot(int index)
{
    const KTFStructure* s = ktf_slot(index);
    out(QStringLiteral("slot=%1").arg(index));
    if (!s) {
        out(QStringLiteral("free=1"));
        return;
    }
    out(QStringLiteral("loadType=%1").arg(s->loadType));
    out(QStringLiteral("dataType=%1").arg(s->dataType));
    out(QStringLiteral("loadState=%1").arg(s->loadState));
    out(QStringLiteral("packageId=%1").arg(s->packageId));
    out(QStringLiteral("headerNumber=%1").arg(s->headerNumber));
    out(QStringLiteral("fileName=") + s->fileName);
    out(QStringLiteral("title=") + s->title);
    out(QStringLiteral("comment=") + s->comment);
    out(QStringLiteral("xLabel=") + s->xLabel);
    out(QStringLiteral("yLabel=") + s->yLabel);
    out(QStringLiteral("axisFlags=%1,%2").arg(int(s->xAxisFlag)).arg(int(s->yAxisFlag)));
    out(QStringLiteral("dimension=%1").arg(s->dimension));
    out(QStringLiteral("extent=%1,%2,%3,%4").arg(num(s->xMin), num(s->yMin), num(s->xMax), num(s->yMax)));
    // The stored count and the real size of the list are printed side by side here and in the next
    // two lines, so a mismatch between them can be seen.
    out(QStringLiteral("pointCount=%1 points=%2").arg(s->pointCount).arg(s->points.size()));
    out(QStringLiteral("edgeCount=%1 edges=%2").arg(s->edgeCount).arg(s->edges.size()));
    out(QStringLiteral("triangleCount=%1 triangles=%2").arg(s->triangleCount).arg(s->triangles.size()));
    out(QStringLiteral("regions=%1").arg(s->regions.size()));
    out(QStringLiteral("quantityIds=") + ints(s->quantityIds));
    out(QStringLiteral("nodeValues=%1").arg(s->nodeValues.size()));
    out(QStringLiteral("materialIds=") + ints(s->materialIds));
    QStringList junk;
    // Pairs each id with its value, as in "701:3", and stops at the shorter list so that neither
    // is read past its end.
    for (size_t p = 0; p < s->junkIds.size() && p < s->junkParameters.size(); ++p)
        junk << QStringLiteral("%1:%2").arg(s->junkIds[p]).arg(num(s->junkParameters[p].value));
    out(QStringLiteral("junkCount=%1 junk=%2").arg(s->junkCount).arg(junk.join(QLatin1Char(','))));
    out(QStringLiteral("electricals=%1").arg(s->electricals.size()));
    out(QStringLiteral("tables=%1").arg(s->tables.size()));
    // Null entries are skipped but keep their position: three tables with an empty middle one
    // print table[0] and table[2].
    for (size_t t = 0; t < s->tables.size(); ++t)
        if (s->tables[t])
            out(QStringLiteral("table[%1]=columns:%2 rows:%3 ids:%4")
                    .arg(t)
                    .arg(s->tables[t]->columnCount)
                    .arg(s->tables[t]->rowCount)
                    .arg(ints(s->tables[t]->columnIds)));
    out(QStringLiteral("circles=%1 lines=%2 rays=%3 statColumns=%4 levelSegments=%5")
            .arg(s->circles.size())
            .arg(s->lines.size())
            .arg(s->rays.size())
            .arg(s->statColumns.size())
            .arg(s->levelSegments.size()));
    // -1 means that there is no column set, which keeps it apart from a set with 0 columns.
    out(QStringLiteral("hrxColumns=%1").arg(s->columns && s->columns->columns ? int(s->columns->columns->size()) : -1));
}

// Options are carried out as they are read, so "--fill 2 --dump 0" dumps the table as the fill
// left it. Output of earlier options stays when a later one is refused.
int commandSlots(const Args& args)
{
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& opt = args[k];
        // Handled first because it takes no value; the options below need an integer after them.
        if (opt == "--count") {
            out(QStringLiteral("count=%1").arg(ktf_slotcount));
            continue;
        }
        int n = 0;
        if (k + 1 >= args.size() || !parseInt(args[k + 1], n))
            return usageError("slots --fill N | --free I | --dump I | --count");
        ++k;
        if (opt == "--fill") {
            // Prints what ktf_newslot returns for each request. A count of 0 or less requests
            // nothing.
            for (int i = 0; i < n; ++i)
                out(QStringLiteral("slot=%1").arg(ktf_newslot()));
        } else if (opt == "--free") {
            ktf_freeslot(n);
        } else if (opt == "--dump") {
            dumpSlot(n);
        } else {
            return usageError("slots --fill N | --free I | --dump I | --count");
        }
    }
    std::fflush(stdout);
    // The sweep also reaches slots that are already free, so ktf_freeslot has to accept those.
    for (int i = 0; i < kKTFSlotCount; ++i)
        ktf_freeslot(i);
    return 0;
}

// Stores six numbers as junk parameters in a new slot, lets the mesh builder work from them, and
// prints the points and triangles it made.
int commandRegmesh(const Args& args)
{
    double v[6] = {};
    bool dump = false;
    size_t numbers = 0;
    for (const std::string& a : args) {
        // --dump may stand anywhere. The limit is tested before v is indexed, so a seventh number
        // gives the usage error instead of a write past the array.
        if (a == "--dump")
            dump = true;
        else if (numbers < 6 && parseDouble(a, v[numbers]))
            ++numbers;
        else
            return usageError("regmesh NX NY X0 X1 Y0 Y1 [--dump]");
    }
    if (numbers != 6)
        return usageError("regmesh NX NY X0 X1 Y0 Y1 [--dump]");
    const int index = ktf_newslot();
    // A negative index means that no slot was given, so there is nothing to free.
    if (index < 0)
        return 1;
    KTFStructure* s = ktf_slots[index];
    // The ids go with the arguments by position: NX is stored under 701 and Y1 under 706. The two
    // lists must grow together, as they are read in pairs.
    const int ids[6] = {701, 702, 703, 704, 705, 706};
    for (int i = 0; i < 6; ++i) {
        s->junkIds.push_back(ids[i]);
        KTFParameter p;
        p.value = v[i];
        s->junkParameters.push_back(p);
    }
    s->junkCount = 6;
    // If the parameters do not describe a regular mesh, nothing is built and the lists below show
    // the slot as it is. The extent is set after the build, when the points are there.
    if (ktf_hasregularmesh(s)) {
        ktf_buildregularmesh(index);
        ktf_setextent(s);
    }
    QString points = QStringLiteral("points");
    for (const KTFPoint& p : s->points)
        points += QStringLiteral(" (%1,%2)").arg(QString::number(p.x, 'g', 15), QString::number(p.y, 'g', 15));
    QString triangles = QStringLiteral("triangles");
    for (int t = 0; t < s->triangleCount; ++t) {
        const KTFTriangle& tri = s->triangles[size_t(t)];
        triangles += QStringLiteral(" (%1,%2,%3)").arg(tri.point0).arg(tri.point1).arg(tri.point2);
    }
    out(points);
    out(triangles);
    // The dump has to come before the slot is freed.
    if (dump)
        dumpSlot(index);
    ktf_freeslot(index);
    return 0;
}
