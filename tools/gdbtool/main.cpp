// gdbtool: the 3D plug-in's geometry database from the shell.
//   gdbtool FILE [--resolution-style N]            builds the geometry of a structure file and
//                                                  prints its counts, regions, materials and quantities
//   gdbtool FILE --faces                           face and edge counts, per region too
//   gdbtool FILE --info parameters|bias|regions|impurities|vectors
//                                                  one information document as rows of cells
//   gdbtool FILE --save-surface OUT                writes the geometry's surface as a structure file
//   gdbtool FILE --cut A,B,C,D [--axes UX,UY,UZ:VX,VY,VZ] [--project-vectors] [--export OUT]
//                                                  cuts the geometry with the plane A x + B y + C z + D = 0
//                                                  (unit normal) and prints the planar structure's counts,
//                                                  regions, outline loops and quantity ranges; without
//                                                  --axes the in-plane axes follow the coordinate axes;
//                                                  --export writes it as a 2D structure file
//   gdbtool FILE --slice A,B,C,D [--axes ...] [--project-vectors] [--components XY|XZ|YZ] [--swap]
//                [--export OUT]                    the slice of that plane as a scene makes it, through a
//                                                  stand-in cut-plane tool whose rectangle spans the axes:
//                                                  its parts with colours and names, its 2D box and value
//                                                  ranges; --export writes it through the slice
//   gdbtool --kdb-summary FILE                     a structure file's counts as the database reads it
//   gdbtool fixture NAME OUT [--gas] [--nan] [--cubes N] [--size S]
//                                                  writes a test structure (cube2, prism2, surfcube,
//                                                  flat2d, tetcube, band2d) with the structure
//                                                  writer; a tetcube of side S has cells of S / N
//   gdbtool --decode-units TEXT                    the units text with its "~" codes decoded
//   gdbtool --is-concentration ID [--net-doping-option N]
//                                                  whether a quantity id is a concentration
//   gdbtool demo                                   the above on the cube2 fixture

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/geometry/plane_helpers.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/slice/slice.h>
#include <zp3d/slice/slice_vector_field.h>

#include <structuredb/kdb_structure.h>

#include <framework/shell/commandline.h>
#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>

#include <QFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Zp3d;

namespace {

// Sends the text as UTF-8 whatever the locale is, and adds no newline. fputs rather than printf
// means a percent sign in a name from the file is printed as it stands.
void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

int usage()
{
    std::fprintf(stderr, "usage: gdbtool FILE [--resolution-style N] [--faces] [--info DOCUMENT] [--save-surface OUT]\n"
                         "       gdbtool FILE --cut A,B,C,D [--axes UX,UY,UZ:VX,VY,VZ] [--project-vectors] [--export OUT]\n"
                         "       gdbtool FILE --slice A,B,C,D [--axes ...] [--project-vectors] [--components XY|XZ|YZ]\n"
                         "               [--swap] [--export OUT]\n"
                         "       gdbtool --kdb-summary FILE\n"
                         "       gdbtool fixture NAME OUT [--gas] [--nan] [--cubes N] [--size S]\n"
                         "       gdbtool --decode-units TEXT\n"
                         "       gdbtool --is-concentration ID [--net-doping-option N]\n"
                         "       gdbtool demo\n");
    return 2;
}

// The value after an option, or null.
const QString* optionValue(const QStringList& args, const char* option)
{
    // The first occurrence counts. The word after it is returned as it is, even with a leading
    // dash, which lets negative numbers through. The pointer leads into args and is good as long
    // as that list lives unchanged.
    const int i = args.indexOf(QLatin1String(option));
    return i >= 0 && i + 1 < args.size() ? &args[i + 1] : nullptr;
}

// An absent option is fine and leaves *out at the caller's default. An option that ends the line
// without a value fails without a message, and text that is no integer fails with one; toInt has
// then set *out to 0, so callers must stop on false.
bool integerOption(const QStringList& args, const char* option, int* out)
{
    const QString* text = optionValue(args, option);
    if (!text)
        return !args.contains(QLatin1String(option));
    bool ok = false;
    *out = text->toInt(&ok);
    if (!ok)
        std::fprintf(stderr, "gdbtool: %s needs an integer\n", option);
    return ok;
}

// Six significant digits: 0.123456789 prints as 0.123457 and 1234567 as 1.23457e+06.
QString number(double v) { return QString::number(v, 'g', 6); }

// A structure file read by the structure database; null (reported) when it cannot be.
std::unique_ptr<KDBStructure> readStructure(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Opening the file once by hand tells a path that cannot be opened from a file whose contents
    // the database cannot read, so the two get different messages.
    if (std::FILE* f = std::fopen(name.constData(), "rb")) {
        std::fclose(f);
    } else {
        std::fprintf(stderr, "gdbtool: %s: cannot be opened\n", name.constData());
        return nullptr;
    }
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    if (!s->readFile(name.constData())) {
        std::fprintf(stderr, "gdbtool: %s: not a readable structure file\n", name.constData());
        return nullptr;
    }
    return s;
}

void printSummary(const GDBStructure& g)
{
    // Kind 0 is a tetrahedron; the rest of the elements are counted as prisms.
    int tetrahedra = 0;
    for (const GDBElement* e : g.elements)
        tetrahedra += e->kind() == 0;
    print(QString("file %1\n").arg(g.filePath));
    print(QString("creator %1\n").arg(g.creator));
    // Both texts are filled in by one arg call, which makes a single pass, so a %2 inside the
    // title is not mistaken for the place of the subtitle.
    if (!g.title.isEmpty() || !g.subtitle.isEmpty())
        print(QString("title %1 / %2\n").arg(g.title, g.subtitle));
    print(QString("coordinate type %1\n").arg(g.coordinateType));
    print(QString("nodes %1\n").arg(g.nodeCount));
    print(QString("elements %1 (tetrahedra %2, prisms %3)\n")
              .arg(g.elements.size())
              .arg(tetrahedra)
              .arg(int(g.elements.size()) - tetrahedra));
    print(QString("regions %1\n").arg(g.regions.size()));
    // Counts elements per region in one pass over them. An element whose region lies outside the
    // region list is left out here, though it is still in the total above.
    std::vector<int> elementsOf(g.regions.size(), 0);
    for (const GDBElement* e : g.elements)
        if (e->region() >= 0 && size_t(e->region()) < elementsOf.size())
            ++elementsOf[size_t(e->region())];
    // The count is looked up by region id without a check, so ids must run from 0 to one less than
    // the number of regions. A material code with no entry prints as (null).
    for (const GDBRegion* r : g.regions) {
        const GDBMaterial* m = g.materialByCode(r->materialCode);
        print(QString("  %1 %2: material %3 %4, %5 elements%6\n")
                  .arg(r->id)
                  .arg(r->name.isEmpty() ? QString("(unnamed)") : r->name)
                  .arg(r->materialCode)
                  .arg(m ? m->name : QString("(null)"))
                  .arg(elementsOf[size_t(r->id)])
                  .arg(r->electrode ? QString(", electrode %1").arg(r->electrodeNumber) : QString()));
    }
    print(QString("materials %1\n").arg(g.materials.size()));
    for (const GDBMaterial* m : g.materials) {
        QStringList ids;
        for (int32_t id : m->regionIds)
            ids << QString::number(id);
        print(QString("  %1 (code %2, %3): regions %4\n")
                  .arg(m->name)
                  .arg(m->materialCode)
                  .arg(m->colour.name())
                  .arg(ids.join(' ')));
    }
    print(QString("impurities %1\n").arg(g.impurities.size()));
    for (const GDBImpurity* i : g.impurities)
        print(QString("  %1 %2 %3 (index %4, id %5, %6%7)\n")
                  .arg(i->name, number(i->minimum), number(i->maximum))
                  .arg(i->index)
                  .arg(i->quantityId)
                  .arg(i->logarithmic ? "log" : "linear")
                  .arg(i->units.isEmpty() ? QString() : ", " + i->units));
    QStringList vectors;
    for (const GDBVectorImpurity* v : g.vectorImpurities)
        vectors << v->name;
    print(QString("vector impurities: %1\n").arg(vectors.join(", ")));
    for (const GDBJunkParameter& p : g.junkParameters)
        print(QString("parameter %1 = %2\n").arg(p.id).arg(number(p.value)));
    for (const GDBBiasText& b : g.biasTexts)
        print(QString("bias %1 = %2\n").arg(b.name, b.value));
    print(QString("ray segments %1, refinement boxes %2, refinement lines %3\n")
              .arg(g.raySegments.size())
              .arg(g.cuboids.size())
              .arg(g.resolutionSegments.size()));
}

void printFaces(const GDBStructure& g)
{
    int quads = 0, feature = 0;
    for (const GDBFace* f : g.faces)
        quads += f->kind() == 1;
    for (const GDBEdge* e : g.edges)
        feature += e->feature;
    print(QString("faces %1 (triangles %2, quads %3) edges %4 feature %5\n")
              .arg(g.faces.size())
              .arg(int(g.faces.size()) - quads)
              .arg(quads)
              .arg(g.edges.size())
              .arg(feature));
    for (const GDBRegion* r : g.regions)
        print(QString("  region %1: faceIds %2 edgeIds %3 elementEdges %4\n")
                  .arg(r->id)
                  .arg(r->faceIds.size())
                  .arg(r->edgeIds.size())
                  .arg(g.elementEdges(*r).size()));
}

// A document's table as rows of " | "-separated cells (a merged cell once).
void printDocument(QTextDocument* document)
{
    QTextTable* table = nullptr;
    // The search covers the frames directly under the root, and the first table wins. A failed
    // cast sets table back to null, so after a loop without a match it is null and the plain text
    // is printed.
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame)))
            break;
    if (!table) {
        print(document->toPlainText() + "\n");
        return;
    }
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns the same merged cell for each position it covers, and column() is its
            // leftmost one. A cell over columns 0 to 2 is thus printed at c = 0 and skipped at 1
            // and 2; one that spans rows shows up again in each row.
            if (cell.column() != c)
                continue;
            // The selection runs from the cell's first to its last position. selectedText puts
            // U+2029 where a paragraph ends, so a cell of several paragraphs brings no newline
            // into the row.
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells << cursor.selectedText();
        }
        print(cells.join(" | ") + "\n");
    }
}

// Comma-separated numbers; false unless there are exactly count of them.
bool parseNumbers(const QString& text, int count, double* out)
{
    // Empty parts are kept by split, so 1,,3 has three parts and then fails at the empty one. On
    // false, out may already hold the numbers before the bad part.
    const QStringList parts = text.split(',');
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// The plane of --cut (its normal made unit length) and the axes of --axes,
// or else the coordinate axes beside the normal's largest component, made
// perpendicular to it.
bool cutOptions(const QStringList& args, double plane[4], Point3d& u, Point3d& v)
{
    const char* option = args.contains("--slice") ? "--slice" : "--cut";
    const QString* planeText = optionValue(args, option);
    if (!planeText || !parseNumbers(*planeText, 4, plane)) {
        std::fprintf(stderr, "gdbtool: %s takes A,B,C,D\n", option);
        return false;
    }
    const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length > 0)) {
        std::fprintf(stderr, "gdbtool: the plane's normal is zero\n");
        return false;
    }
    // D is divided along with the normal, which leaves the plane where it was: 0,0,2,-1 becomes
    // 0,0,1,-0.5, and both mean z = 0.5.
    for (int i = 0; i < 4; ++i)
        plane[i] /= length;
    const Point3d n{plane[0], plane[1], plane[2]};
    if (const QString* axesText = optionValue(args, "--axes")) {
        const QStringList both = axesText->split(':');
        double a[3], b[3];
        if (both.size() != 2 || !parseNumbers(both[0], 3, a) || !parseNumbers(both[1], 3, b)) {
            std::fprintf(stderr, "gdbtool: --axes takes UX,UY,UZ:VX,VY,VZ\n");
            return false;
        }
        // Axes from the command line are brought to unit length and otherwise used as given; they
        // are not turned into the plane or made perpendicular to each other.
        u = {a[0], a[1], a[2]};
        v = {b[0], b[1], b[2]};
        Point3d::normalize(u);
        Point3d::normalize(v);
        return true;
    }
    const double m[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
    // k is the index of the normal's largest component, a tie going to the lower one: (1,1,0)
    // gives 0. The two remaining coordinate axes, in x, y, z order, become u and v, so a normal
    // along y gives x and z.
    const int k = m[0] >= m[1] && m[0] >= m[2] ? 0 : m[1] >= m[2] ? 1 : 2;
    const Point3d axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    u = axis[k == 0 ? 1 : 0];
    v = axis[k == 2 ? 1 : 2];
    // Taking away the part along n leaves u in the plane. u's axis is not the one of the largest
    // component, so its share of n is at most about 0.71 and the rest cannot shrink to nothing.
    // For n = (0.6, 0, 0.8), u goes from (1, 0, 0) to (0.64, 0, -0.48) and then to (0.8, 0, -0.6).
    u = Point3d::subtract(u, Point3d::scale(n, Point3d::dot(u, n)));
    Point3d::normalize(u);
    // v loses its parts along both n and u. This works only with u already at unit length, so the
    // order of the two axes matters.
    v = Point3d::subtract(v, Point3d::add(Point3d::scale(n, Point3d::dot(v, n)), Point3d::scale(u, Point3d::dot(v, u))));
    Point3d::normalize(v);
    return true;
}

// Works for both sorts of planar structure. Kind 0 is the surface mesh, whose outlines are reached
// by a static_cast that rests on that kind test alone; otherwise the triangles are counted.
void printPlanar(GDBPlanarStruct& p)
{
    int boundary = 0;
    for (const GDBPlanarEdge* e : p.edges)
        boundary += e->boundary;
    if (p.kind() == 0) {
        QStringList loops;
        for (const auto& region : static_cast<GDBPlanarStructSurfaceMesh&>(p).outlines)
            for (const auto& loop : region)
                loops << QString::number(loop.size());
        print(QString("kind 0 points %1 edges %2 boundary %3 regions %4 loops [%5]\n")
                  .arg(p.points.size())
                  .arg(p.edges.size())
                  .arg(boundary)
                  .arg(p.regions.size())
                  .arg(loops.join(',')));
    } else {
        print(QString("kind 1 points %1 triangles %2 regions %3 boundary %4\n")
                  .arg(p.points.size())
                  .arg(p.triangles.size())
                  .arg(p.regions.size())
                  .arg(boundary));
    }
    print(QString("axes u (%1, %2, %3) v (%4, %5, %6)\n")
              .arg(number(p.axisU.x), number(p.axisU.y), number(p.axisU.z), number(p.axisV.x), number(p.axisV.y),
                   number(p.axisV.z)));
    for (size_t r = 0; r < p.regions.size(); ++r) {
        GDBPlanarRegion& region = *p.regions[r];
        const BoundingBox2D box = region.bounds();
        QString loops;
        if (p.kind() == 0) {
            QStringList sizes;
            // outlines runs parallel to regions, so outlines[r] has to exist for each region of a
            // kind 0 structure.
            for (const auto& loop : static_cast<GDBPlanarStructSurfaceMesh&>(p).outlines[r])
                sizes << QString::number(loop.size());
            loops = QString(", loops [%1]").arg(sizes.join(','));
        }
        print(QString("  region %1 %2 (from %3, material %4%5): triangles %6 edges %7 box (%8,%9)-(%10,%11)%12\n")
                  .arg(region.index)
                  .arg(region.name.isEmpty() ? QString("(unnamed)") : region.name)
                  .arg(region.sourceRegion)
                  .arg(region.materialCode)
                  .arg(region.electrode ? QString(", electrode %1").arg(region.electrodeNumber) : QString())
                  .arg(region.triangleIndices.size())
                  .arg(region.edgeIndices.size())
                  .arg(number(box.minU), number(box.minV), number(box.maxU), number(box.maxV))
                  .arg(loops));
    }
    for (const GDBPlanarMaterial* m : p.materials) {
        QStringList ids;
        for (int32_t id : m->regionIndices)
            ids << QString::number(id);
        print(QString("  material %1 (code %2): regions %3\n").arg(m->name).arg(m->materialCode).arg(ids.join(' ')));
    }
    for (const GDBImpurity* q : p.quantities)
        print(QString("  range %1 %2 %3\n").arg(q->name, number(q->minimum), number(q->maximum)));
}

// Returns 2 for bad plane or axes options, 1 for a plane that yields no structure or an export
// that fails, and 0 otherwise. The planar structure is owned here and freed on return.
int commandCut(GDBStructure& g, const QStringList& args)
{
    double plane[4];
    Point3d u{0, 0, 0}, v{0, 0, 0};
    if (!cutOptions(args, plane, u, v))
        return 2;
    std::unique_ptr<GDBPlanarStruct> planar(g.cutByPlane(plane, u, v, args.contains("--project-vectors")));
    if (!planar) {
        print("empty cut\n");
        return 1;
    }
    printPlanar(*planar);
    if (const QString* out = optionValue(args, "--export")) {
        const QKor::Error::Status written = writePlanarStructure(*planar, *out);
        if (written.isError()) {
            print(QString("%1\n").arg(written.title()));
            std::fputs(Zp5d::consoleEntry(written).constData(), stderr);
            return 1;
        }
        print(QString("wrote %1\n").arg(*out));
    }
    return 0;
}

// The view a scene needs, with a journal that never records.
class ToolView : public SceneHost {
public:
    // journal() is const but must hand out a pointer that can be written through, hence the cast.
    // That is allowed as long as the ToolView itself is not declared const; commandSlice makes a
    // plain local one.
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }
    Zp5d::Journal::CJournal mJournal;
};

// A cut-plane tool that holds a given plane and a rectangle whose sides are
// the two axes, from the point of the plane nearest the origin.
class ToolCutplane : public CObjectCutplaneTool {
public:
    ToolCutplane(const double p[4], const Point3d& u, const Point3d& v, const CutplaneSettings& s) : mSettings(s)
    {
        // The plane is copied first because the projection on the next line reads mPlane.
        std::copy(p, p + 4, mPlane);
        const Point3d o = PlaneProjectPoint(mPlane, {0, 0, 0});
        // The corners go round the rectangle, so 0 to 1 is u and 0 to 3 is v. For the plane
        // 1,0,0,-0.5 with u = (0,1,0) and v = (0,0,1) they are (0.5,0,0), (0.5,1,0), (0.5,1,1) and
        // (0.5,0,1).
        mCorners[0] = o;
        mCorners[1] = Point3d::add(o, u);
        mCorners[2] = Point3d::add(mCorners[1], v);
        mCorners[3] = Point3d::add(o, v);
    }
    int type() const override { return ObjectCutplaneTool; }
    QString name() const override { return QStringLiteral("Cutplane"); }
    const QPixmap* icon() const override { return nullptr; }
    void setHidden(bool) override {}
    bool isSelected() const override { return false; }
    void setSelected(bool) override {}
    bool isShownInBrowser() const override { return false; }
    void setBoundsAndSettings(const BoundingBox&, const CutplaneSettings& s) override { mSettings = s; }
    const CutplaneSettings& settings() const override { return mSettings; }
    void Update() override {}
    BoundingBox rectangleBoundingBox() const override { return BoundingBox(); }
    // Nothing changes the plane after construction, so neither it nor the rectangle goes stale and
    // the recompute and update calls have nothing to do.
    bool planeStale() const override { return false; }
    void recomputePlane() override {}
    bool rectangleStale() const override { return false; }
    void plane(double out[4]) const override { std::copy(mPlane, mPlane + 4, out); }
    // The mask wraps the index, so corner(4) is corner(0) again and an outline can be walked past
    // its end.
    Point3d corner(int i) const override { return mCorners[i & 3]; }

private:
    CutplaneSettings mSettings;
    double mPlane[4];
    Point3d mCorners[4];
};

int commandSlice(const QStringList& args)
{
    double plane[4];
    Point3d u{0, 0, 0}, v{0, 0, 0};
    if (!cutOptions(args, plane, u, v))
        return 2;
    CutplaneSettings settings;
    settings.projectVectors = args.contains("--project-vectors");
    settings.swapXY = args.contains("--swap");
    if (const QString* components = optionValue(args, "--components"))
        settings.vectorComponents = QStringList({"XY", "XZ", "YZ"}).indexOf(*components);
    std::unique_ptr<KDBStructure> s = readStructure(args[0]);
    if (!s)
        return 1;
    // The locals are declared in the order they depend on each other and go away in reverse: the
    // slice, held by owned below, is freed before the tool, the scene and the view it was made
    // from.
    ToolView view;
    Scene scene(&view);
    if (!scene.loadStructure(args[0], s.get(), nullptr))
        return 1;
    ToolCutplane tool(plane, u, v, settings);
    Slice* slice = nullptr;
    const QKor::Error::Status status =
        Slice::create(&scene, scene.structureObject(), &tool, &slice, settings.projectVectors);
    if (status.kind() != 8) {
        print(QString("%1\n").arg(status.title()));
        return 1;
    }
    std::unique_ptr<Slice> owned(slice);
    for (const SliceMaterialPart* part : slice->materialParts) {
        // A region shows as hidden when either it or its whole material part is.
        for (const SliceRegionPart* region : part->regionParts)
            print(QString("%1: %2 %3 hidden=%4\n")
                      .arg(part->group->name, region->name, region->colour.name())
                      .arg(part->hidden || region->hidden ? 1 : 0));
        if (!part->contoured)
            print(QString("  %1 is not contoured\n").arg(part->group->name));
    }
    const BoundingBox2D box = slice->bounds2D();
    print(box.empty ? QString("bounds2D empty\n")
                    : QString("bounds2D (%1,%2)-(%3,%4)\n")
                          .arg(number(box.minU), number(box.minV), number(box.maxU), number(box.maxV)));
    for (size_t q = 0; q < slice->planar->quantities.size(); ++q) {
        const std::pair<double, double> range = slice->valueRange(int(q));
        print(QString("valueRange %1 %2 %3\n")
                  .arg(slice->planar->quantities[q]->name, number(range.first), number(range.second)));
    }
    if (slice->vectorField)
        print(QString("vectors %1: %2 in the plane, %3 in the volume\n")
                  .arg(slice->vectorField->name)
                  .arg(slice->vectorField->planeSamples.glyphs.size())
                  .arg(slice->vectorField->volumeSamples.glyphs.size()));
    if (const QString* out = optionValue(args, "--export")) {
        const QKor::Error::Status written = slice->exportStructure(*out);
        if (written.isError()) {
            print(QString("%1\n").arg(written.title()));
            std::fputs(Zp5d::consoleEntry(written).constData(), stderr);
            return 1;
        }
        print(QString("wrote %1\n").arg(*out));
    }
    return 0;
}

int commandKdbSummary(const QString& path)
{
    std::unique_ptr<KDBStructure> s = readStructure(path);
    if (!s)
        return 1;
    print(QString("dimension %1 points %2 triangles %3 regions %4\n")
              .arg(s->dimension())
              .arg(s->pointCount())
              .arg(s->triangleCount())
              .arg(s->regionCount()));
    print(QString("triangles %1 tetrahedra %2 regions %3\n")
              .arg(s->triangleCount())
              .arg(s->tetrahedronCount())
              .arg(s->regionCount()));
    // The KDBNodes:: prefix picks that base's own nodeCount and columnCount, whatever KDBStructure
    // or its other bases declare under those names.
    print(QString("points %1 nodes %2 prisms %3 quantities %4\n")
              .arg(s->pointCount())
              .arg(s->KDBNodes::nodeCount())
              .arg(s->prismCount())
              .arg(s->KDBNodes::columnCount()));
    // A null slot of the list is passed over; i still counts it, so the printed region numbers can
    // have gaps.
    for (int32_t i = 0; i < s->regionCount(); ++i)
        if (const KDBRegion* r = s->regionList[i])
            print(QString("  region %1: %2 border elements\n").arg(i).arg(r->border.count()));
    return 0;
}

int commandFile(const QStringList& args)
{
    int style = 0;
    if (!integerOption(args, "--resolution-style", &style))
        return 2;
    std::unique_ptr<KDBStructure> s = readStructure(args[0]);
    if (!s)
        return 1;
    Zp5d::CommandLineRequest options;
    options.file = args[0];
    options.resolutionStyle = style;
    GDBStructure* built = nullptr;
    // The options reach the builder only when --resolution-style was given, so an explicit 0 is
    // not the same call as leaving the option out. The unique_ptr takes the result at once, and a
    // null one, not the status, is what counts as failure.
    const QKor::Error::Status status = GDBStructure::createFromStructure(
        args[0], *s, args.contains("--resolution-style") ? &options : nullptr, &built);
    std::unique_ptr<GDBStructure> g(built);
    if (!g) {
        Zp5d::reportError(status);
        return 1;
    }
    // A cut takes over the whole command: --info, --faces and --save-surface beside it are not
    // looked at.
    if (args.contains("--cut"))
        return commandCut(*g, args);
    const QString* document = optionValue(args, "--info");
    const QString* surface = optionValue(args, "--save-surface");
    // The summary is the default and appears when none of the three other outputs is asked for;
    // those can be combined and come in the order faces, document, surface.
    if (!args.contains("--faces") && !document && !surface) {
        printSummary(*g);
        return 0;
    }
    if (args.contains("--faces"))
        printFaces(*g);
    if (document) {
        QTextDocument* d = *document == "parameters" ? g->parameterInfo()
                           : *document == "bias"     ? g->biasInfo()
                           : *document == "regions"  ? g->meshInfo()
                           : *document == "impurities" ? g->impurityInfo()
                           : *document == "vectors"  ? g->vectorImpurityInfo()
                                                     : nullptr;
        if (!d) {
            std::fprintf(stderr, "gdbtool: --info takes parameters, bias, regions, impurities or vectors\n");
            return 2;
        }
        printDocument(d);
    }
    if (surface) {
        const QKor::Error::Status saved = g->saveStructure(*surface);
        if (saved.isError()) {
            Zp5d::reportError(saved);
            return 1;
        }
        print(QString("saved the surface to %1\n").arg(*surface));
    }
    return 0;
}

int commandFixture(const QStringList& args)
{
    if (args.size() < 3)
        return usage();
    Fixtures::Cube2Options options;
    options.gas = args.contains("--gas");
    options.nan = args.contains("--nan");
    int cubes = 4;
    if (!integerOption(args, "--cubes", &cubes))
        return 2;
    std::unique_ptr<KDBStructure> s;
    // --size takes effect with tetcube alone; for another name it is passed over. cubes is checked
    // before the division, and the negated comparison refuses NaN. With --size 2 and the default 4
    // cubes, a cell measures 2 / 4 = 0.5.
    if (const QString* size = optionValue(args, "--size"); size && args[1] == "tetcube") {
        bool ok = false;
        const double side = size->toDouble(&ok);
        if (!ok || !(side > 0.0) || cubes < 1)
            return usage();
        s = Fixtures::tetcube(cubes, true, side / cubes);
    } else {
        s = Fixtures::byName(args[1].toStdString(), options, cubes);
    }
    if (!s) {
        std::fprintf(stderr, "gdbtool: unknown fixture %s\n", args[1].toUtf8().constData());
        return 2;
    }
    const QByteArray out = QFile::encodeName(args[2]);
    std::string cause;
    if (!s->writeFile(out.constData(), &cause)) {
        std::fprintf(stderr, "gdbtool: %s\n", cause.c_str());
        return 1;
    }
    print(QString("wrote %1\n").arg(args[2]));
    return 0;
}

int commandIsConcentration(const QStringList& args)
{
    int option = 1;
    bool ok = false;
    // The option's value is used without a null test because main calls this after finding one;
    // another caller must make the same check.
    const int id = optionValue(args, "--is-concentration")->toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "gdbtool: --is-concentration needs an integer\n");
        return 2;
    }
    if (!integerOption(args, "--net-doping-option", &option))
        return 2;
    // isConcentrationId takes the id alone, so the option has to reach it through the shared
    // settings and be set before the call. Without --net-doping-option the value set is 1.
    Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(option);
    print(GDBImpurity::isConcentrationId(id) ? "true\n" : "false\n");
    return 0;
}

// Runs the commands with argument lists like those main passes on, and stops at the first one that
// returns non-zero. The files live in a temporary directory that is removed when the function
// returns, whichever return that is.
int commandDemo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cube2.str");
    print("--- the cube2 fixture, written and read back\n");
    if (const int rc = commandFixture({"fixture", "cube2", path}))
        return rc;
    if (const int rc = commandFile({path}))
        return rc;
    // surface.str written here is read back further down, so this step must come before that one.
    if (const int rc = commandFile({path, "--faces", "--info", "regions", "--save-surface", dir.filePath("surface.str")}))
        return rc;
    print("--- a cut at x = 0.5, written as a 2D structure file and read back\n");
    // The plane is x - 0.5 = 0, with u along y and v along z; cutOptions would pick the same axes
    // for this normal by itself.
    if (const int rc = commandFile({path, "--cut", "1,0,0,-0.5", "--axes", "0,1,0:0,0,1", "--export",
                                    dir.filePath("slice.str")}))
        return rc;
    if (const int rc = commandKdbSummary(dir.filePath("slice.str")))
        return rc;
    print("--- its surface, read back by the structure database\n");
    if (const int rc = commandKdbSummary(dir.filePath("surface.str")))
        return rc;
    for (const char* units : {"cm~!~@", "cm~(-3~)", "~mm", "~VC"})
        print(QString("decode-units %1 -> %2\n").arg(units, decodeUnitsEscapes(units)));
    // The setting is shared and keeps the last value, 1, after the loop.
    for (int option : {0, 1}) {
        Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(option);
        print(QString("net doping option %1: quantity 115 is %2a concentration, 5 is %3a concentration\n")
                  .arg(option)
                  .arg(GDBImpurity::isConcentrationId(115) ? "" : "not ")
                  .arg(GDBImpurity::isConcentrationId(5) ? "" : "not "));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen while QGuiApplication is constructed, so the variable has to
    // be set before it. offscreen lets the tool run without a display, and a value the user has
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    QStringList args = QCoreApplication::arguments();
    // The program name goes, so args[0] is FILE or the command word in all that follows.
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    if (args[0] == "demo")
        return commandDemo();
    if (args[0] == "fixture")
        return commandFixture(args);
    // This option and the next two are found anywhere in the line. Given without a value they
    // yield null, fall through and, as the first word, end in the usage text below.
    if (const QString* text = optionValue(args, "--decode-units")) {
        print(decodeUnitsEscapes(*text) + "\n");
        return 0;
    }
    if (const QString* path = optionValue(args, "--kdb-summary"))
        return commandKdbSummary(*path);
    if (optionValue(args, "--is-concentration"))
        return commandIsConcentration(args);
    // FILE has to come first, so a leading dash that was not handled above is an error. This test
    // must stay below the --decode-units, --kdb-summary and --is-concentration cases, which begin
    // with a dash themselves.
    if (args[0].startsWith('-'))
        return usage();
    if (args.contains("--slice"))
        return commandSlice(args);
    return commandFile(args);
}
