// Structure conversion from the shell: reads a structure file into a slot
// (optionally clearing and converting it again, as the watched-file reload
// does) and prints the data set with its mesh, regions and node values.

#include <tools/zp2d-datatool/commands.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/regions.h>

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace {

// Turns structure files into slots of the global table and prints the outcome: one whole data set,
// a cut along a path, or the difference of two structures. convertInto opens a file and runs the
// loader, and convertedSlot adds the slot handling that the cut, the difference and the mesh
// arithmetic share. Conversion services are installed before the loader runs, since they supply
// the material collector. Printing reads directly from the slots, so freeing them comes after the
// last line of output.
QString num(double v)
{
    return QString::number(v, 'g', 15);
}

// The smaller of count and the list's size wins, so a count of 5 on three values prints three.
QString ints(const std::vector<int>& values, size_t count)
{
    QStringList parts;
    for (size_t k = 0; k < std::min(count, values.size()); ++k)
        parts << QString::number(values[k]);
    return parts.join(QLatin1Char(','));
}

// A list that was never created prints "none", which keeps it apart from an existing but empty
// list, printed as nothing.
QString segments(const std::unique_ptr<std::vector<KTFSegment>>& list)
{
    if (!list)
        return QStringLiteral("none");
    QStringList parts;
    for (const KTFSegment& s : *list)
        parts << QStringLiteral("(%1,%2)-(%3,%4)").arg(num(s.x0), num(s.y0), num(s.x1), num(s.y1));
    return parts.join(QLatin1Char(' '));
}

// The plot layer's material collector is not part of this library; the tool
// stands in for it: distinct materials of the regions, else of the nodes.
void collectMaterials(KTFStructure* s)
{
    std::vector<int> ids;
    // Ids keep the order of first appearance: materials 3,1,3 become 3,1. The linear search is
    // what preserves that order without a second container.
    auto note = [&ids](int id) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    // Regions take precedence; node records are consulted only when there are no regions at all.
    if (!s->regions.empty()) {
        for (const KTFRegion& r : s->regions)
            note(r.material);
    } else {
        for (const auto& records : s->nodeValues)
            for (const KTFNodeValues& n : records)
                note(n.material);
    }
    // The list and its separate count are written together and must stay in step.
    s->materialIds = ids;
    s->materialCount = int(ids.size());
}

// The first line takes the point and triangle counts from their own fields, while the lines below
// follow the actual vectors, so a disagreement between the two shows in the dump.
void dumpDetails(const KTFStructure& s)
{
    out(QStringLiteral("dimension=%1 points=%2 triangles=%3 regions=%4")
            .arg(s.dimension)
            .arg(s.pointCount)
            .arg(s.triangleCount)
            .arg(s.regions.size()));
    for (size_t i = 0; i < s.points.size(); ++i)
        out(QStringLiteral("point[%1]=%2,%3").arg(i).arg(num(s.points[i].x), num(s.points[i].y)));
    for (size_t i = 0; i < s.edges.size(); ++i)
        out(QStringLiteral("edge[%1]=%2,%3 tag=%4").arg(i).arg(s.edges[i].point0).arg(s.edges[i].point1).arg(s.edges[i].tag));
    // Shared by both triangle lists so that their lines have the same layout and can be compared
    // directly.
    auto triangle = [](const KTFTriangle& t) {
        return QStringLiteral("%1,%2,%3 neighbours=%4,%5,%6 region=%7 number=%8")
            .arg(t.point0)
            .arg(t.point1)
            .arg(t.point2)
            .arg(t.neighbour0)
            .arg(t.neighbour1)
            .arg(t.neighbour2)
            .arg(t.region)
            .arg(t.number);
    };
    for (size_t i = 0; i < s.triangles.size(); ++i)
        out(QStringLiteral("triangle[%1]=").arg(i) + triangle(s.triangles[i]));
    for (size_t i = 0; i < s.trianglesAlt.size(); ++i)
        out(QStringLiteral("triangleAlt[%1]=").arg(i) + triangle(s.trianglesAlt[i]));
    for (size_t i = 0; i < s.regions.size(); ++i) {
        const KTFRegion& r = s.regions[i];
        QStringList params;
        // Ids and parameters are parallel lists; the loop ends with the shorter one. Each entry
        // reads id:integer:text, and both value fields are printed whichever one is in use.
        for (size_t k = 0; k < r.parameterIds.size() && k < r.parameters.size(); ++k)
            params << QStringLiteral("%1:%2:%3").arg(r.parameterIds[k]).arg(r.parameters[k].intValue).arg(r.parameters[k].text);
        // Negative counts are raised to 0 before the cast. Cast directly, -1 would become a huge
        // unsigned number and ints would print the whole list instead of nothing.
        out(QStringLiteral("region[%1] index=%2 material=%3 colour=%4 closed=%5 edgeIds=%6 pointIds=%7 parameters=%8")
                .arg(i)
                .arg(r.index)
                .arg(r.material)
                .arg(r.colour)
                .arg(int(r.closed))
                .arg(ints(r.edgeIds, size_t(std::max(r.edgeIdCount, 0))))
                .arg(ints(r.pointIds, size_t(std::max(r.pointIdCount, 0))))
                .arg(params.join(QLatin1Char(';'))));
        for (size_t k = 0; k < r.outlines.size(); ++k)
            out(QStringLiteral("region[%1] loop[%2]=%3 closed=%4")
                    .arg(i)
                    .arg(k)
                    .arg(ints(r.outlines[k].points, r.outlines[k].points.size()))
                    .arg(int(r.outlines[k].closed)));
    }
    // One point may carry several records, which differ in material or region, so the same point
    // index can appear on several lines.
    for (size_t p = 0; p < s.nodeValues.size(); ++p) {
        for (const KTFNodeValues& n : s.nodeValues[p]) {
            QStringList values;
            // Value k belongs to quantityIds[k]. A record longer than the id list prints the
            // surplus values under id 0 rather than dropping them.
            for (size_t k = 0; k < n.values.size(); ++k)
                values << QStringLiteral("%1=%2").arg(k < s.quantityIds.size() ? s.quantityIds[k] : 0).arg(num(n.values[k]));
            out(QStringLiteral("node point=%1 material=%2 region=%3 %4")
                    .arg(p)
                    .arg(n.material)
                    .arg(n.region)
                    .arg(values.join(QLatin1Char(' '))));
        }
    }
    // Attributes are read by position: name, units, logarithmic flag. A short list leaves the
    // missing ones as an empty text or 0.
    for (const KTFElectrical& e : s.electricals)
        out(QStringLiteral("electrical id=%1 name=%2 units=%3 log=%4")
                .arg(e.id)
                .arg(e.attributes.size() > 0 ? e.attributes[0].text : QString())
                .arg(e.attributes.size() > 1 ? e.attributes[1].text : QString())
                .arg(e.attributes.size() > 2 ? e.attributes[2].intValue : 0));
    out(QStringLiteral("electrodeNames=") + QStringList(s.electrodeNames.begin(), s.electrodeNames.end()).join(QLatin1Char(',')));
    for (size_t t = 0; t < s.tables.size(); ++t) {
        const BiasSet& b = *s.tables[t];
        // columnCount drives the loop, so columns, columnIds, columnMin and columnMax must each
        // hold at least that many entries. Every output line is one column with its values running
        // down the rows.
        for (int c = 0; c < b.columnCount; ++c) {
            QStringList values;
            for (double v : b.columns[size_t(c)])
                values << num(v);
            out(QStringLiteral("table[%1] column[%2] id=%3 min=%4 max=%5 values=%6")
                    .arg(t)
                    .arg(c)
                    .arg(b.columnIds[size_t(c)])
                    .arg(num(b.columnMin[size_t(c)]), num(b.columnMax[size_t(c)]), values.join(QLatin1Char(','))));
        }
    }
    for (const auto& ray : s.rays)
        out(QStringLiteral("ray number=%1 order=%2 region=%3 wavelength=%4 intensity=%5 from=%6,%7 to=%8,%9")
                .arg(ray->number)
                .arg(ray->order)
                .arg(ray->region)
                .arg(num(ray->wavelength), num(ray->intensity), num(ray->x0), num(ray->y0), num(ray->x1), num(ray->y1)));
    for (const KTFCircle& c : s.circles)
        out(QStringLiteral("circle %1,%2 radius=%3 colour=%4 filled=%5")
                .arg(num(c.x), num(c.y), num(c.radius))
                .arg(c.colour)
                .arg(c.filled));
    for (const KTFLine& l : s.lines) {
        QStringList points;
        for (const KTFPoint& p : l.points)
            points << QStringLiteral("(%1,%2)").arg(num(p.x), num(p.y));
        out(QStringLiteral("line kind=%1 value=%2 points=%3").arg(l.kind).arg(num(l.value), points.join(QLatin1Char(' '))));
    }
    // Each level has three independent segment lists, and any of them may be unset; segments
    // prints such a list as "none".
    for (size_t j = 0; j < s.levelSegments.size(); ++j) {
        const KTFLevelSegments& level = s.levelSegments[j];
        out(QStringLiteral("level[%1] segments=%2").arg(j).arg(segments(level.segments)));
        out(QStringLiteral("level[%1] grid=%2").arg(j).arg(segments(level.gridSegments)));
        out(QStringLiteral("level[%1] edges=%2").arg(j).arg(segments(level.edgeSegments)));
    }
}

// Returns the loader's result, or -2 when the file does not open. Callers treat every negative
// value as failure. The message goes to standard error so that standard output holds nothing but
// key=value lines.
int convertInto(KTFStructure* s, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zp2d-datatool: cannot open %s\n", qPrintable(path));
        return -2;
    }
    return ktf_load_structure(s, &file, nullptr);
}

} // namespace

int commandConvert(const Args& args)
{
    bool reload = false;
    int functions = 0;
    QString path;
    // The bounds test precedes the access to the following word, and the extra step in k keeps the
    // number from being read as a file name. A second plain word is refused, since the command
    // takes one file.
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--reload")
            reload = true;
        else if (args[k] == "--impurity-functions" && k + 1 < args.size() && parseInt(args[k + 1], functions))
            ++k;
        else if (path.isEmpty())
            path = qs(args[k]);
        else
            return usageError("convert FILE [--reload] [--impurity-functions N]");
    }
    if (path.isEmpty())
        return usageError("convert FILE [--reload] [--impurity-functions N]");
    KTFConversionServices services;
    services.collectMaterials = collectMaterials;
    // The count is captured by value, so the callback does not refer to a local variable of this
    // function once it has returned.
    services.impurityFunctionCount = [functions] { return functions; };
    ktf_setconversionservices(services);

    const int index = ktf_newslot();
    KTFStructure* s = ktf_slot(index);
    int result = convertInto(s, path);
    // The second pass reuses the same slot after clearing it, which shows whether anything from
    // the first pass survives. It opens the file afresh and so reads from the start. Its result
    // replaces the first one, and a failed first pass is not repeated.
    if (result >= 0 && reload) {
        ktf_clear(s);
        result = convertInto(s, path);
    }
    out(QStringLiteral("result=%1").arg(result));
    if (result >= 0) {
        dumpSlot(index);
        dumpDetails(*s);
    }
    // Pushed out before the slot is released, so the dump is already written whatever happens
    // during the release.
    std::fflush(stdout);
    ktf_freeslot(index);
    return result >= 0 ? 0 : 1;
}

namespace {

// A structure file converted into a new slot (materials collected as the
// plot layer does); -1 after a message when it does not convert.
int convertedSlot(const QString& path)
{
    // Only the material collector is set here; the impurity function count keeps its default,
    // unlike in commandConvert.
    KTFConversionServices services;
    services.collectMaterials = collectMaterials;
    ktf_setconversionservices(services);
    const int index = ktf_newslot();
    if (index < 0)
        return -1;
    if (convertInto(ktf_slot(index), path) < 0) {
        // The slot is given back on failure, so a caller that receives -1 has nothing to release
        // for this file.
        ktf_freeslot(index);
        std::fprintf(stderr, "zp2d-datatool: %s does not convert\n", qPrintable(path));
        return -1;
    }
    KTFStructure* s = ktf_slot(index);
    // The loader receives only the open file, so the path and load type are recorded here.
    // ktf_getdatatype is called afterwards and its return value is not used.
    s->fileName = path;
    s->loadType = KTFLoadStructure;
    ktf_getdatatype(s);
    return index;
}

// Writes one line per record under the same head, so a point or crossing with two materials gives
// two lines that differ after the head.
void printRecords(const std::vector<KTFNodeValues>& records, const QString& head)
{
    for (const KTFNodeValues& r : records) {
        QStringList values;
        for (double v : r.values)
            values << num(v);
        out(QStringLiteral("%1 material=%2 values=%3").arg(head).arg(r.material).arg(values.join(QLatin1Char(','))));
    }
}

// Goes through the whole table, so the commands need not track which slots hold inputs and which
// hold results.
void freeAll()
{
    for (int i = 0; i < kKTFSlotCount; ++i)
        ktf_freeslot(i);
}

} // namespace

int commandCutline(const Args& args)
{
    const char* usage = "cutline FILE X0,Y0:X1,Y1[:X2,Y2...]";
    if (args.size() != 2)
        return usageError(usage);
    // The path is parsed completely before the file is converted, so a mistyped coordinate ends
    // the command while no slot is in use yet.
    std::vector<KTFPoint> path;
    for (const QString& point : qs(args[1]).split(QLatin1Char(':'))) {
        const QStringList xy = point.split(QLatin1Char(','));
        KTFPoint p;
        // The size test comes first and short-circuits, which protects the access to xy[1].
        if (xy.size() != 2 || !parseDouble(xy[0].toStdString(), p.x) || !parseDouble(xy[1].toStdString(), p.y))
            return usageError(usage);
        path.push_back(p);
    }
    // One segment needs two points; a single point would leave the start and end lists below
    // empty.
    if (path.size() < 2)
        return usageError(usage);
    const int slot = convertedSlot(qs(args[0]));
    if (slot < 0)
        return 1;
    // Consecutive segments of the path.
    std::vector<KTFPoint> starts(path.begin(), path.end() - 1);
    // Segment k runs from starts[k] to ends[k]. For a path A:B:C the starts are A,B and the ends
    // B,C. Both lists have one entry fewer than the path, so a single count describes them.
    std::vector<KTFPoint> ends(path.begin() + 1, path.end());
    std::vector<CutlineCrossing> crossings;
    // The crossings are collected once, printed, and then handed to ktf_cutline, so the printed
    // values are the ones the section is built from.
    ktf_cutlinepoints(slot, starts.data(), ends.data(), int(starts.size()), crossings);
    out(QStringLiteral("crossings=%1").arg(crossings.size()));
    for (size_t k = 0; k < crossings.size(); ++k)
        printRecords(crossings[k].values, QStringLiteral("crossing[%1] distance=%2").arg(k).arg(num(crossings[k].distance)));
    const int section = ktf_cutline(slot, crossings);
    if (section < 0) {
        freeAll();
        return 1;
    }
    // The section is a data set in a slot of its own; the structure it was cut from stays loaded
    // until freeAll.
    const KTFStructure* s = ktf_slot(section);
    out(QStringLiteral("newslot=%1 fileName=%2 dataType=%3 points=%4")
            .arg(section)
            .arg(s->fileName)
            .arg(ktf_getdatatype(ktf_slot(section)))
            .arg(s->pointCount));
    out(QStringLiteral("quantityIds=") + ints(s->quantityIds, s->quantityIds.size()) +
        QStringLiteral(" materialIds=") + ints(s->materialIds, s->materialIds.size()));
    std::fflush(stdout);
    freeAll();
    return 0;
}

int commandDiff(const Args& args)
{
    if (args.size() != 2)
        return usageError("diff FILE FILE");
    const int first = convertedSlot(qs(args[0]));
    // The second file is converted only if the first succeeded. Passing -1 along lets one test
    // cover both failures, and freeAll then releases the first slot if only the second file
    // failed.
    const int second = first < 0 ? -1 : convertedSlot(qs(args[1]));
    if (second < 0) {
        freeAll();
        return 1;
    }
    std::fflush(stdout);
    const int result = ktf_difference(first, second);
    if (result < 0) {
        freeAll();
        return 1;
    }
    // The difference is a further slot beside the two inputs, and its node values are listed by
    // point index.
    const KTFStructure* s = ktf_slot(result);
    out(QStringLiteral("newslot=%1 quantityIds=%2").arg(result).arg(ints(s->quantityIds, s->quantityIds.size())));
    for (size_t p = 0; p < s->nodeValues.size(); ++p)
        printRecords(s->nodeValues[p], QStringLiteral("point[%1]").arg(p));
    std::fflush(stdout);
    freeAll();
    return 0;
}

// Makes convertedSlot, which is local to this file, available to the other commands. The caller
// owns the returned slot and has to free it.
int convertStructureSlot(const QString& path)
{
    return convertedSlot(path);
}
