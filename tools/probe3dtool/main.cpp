// probe3dtool: probing, the probe cursor and ray traces from the shell.
//   probe3dtool fixture --cells N [--size S] [--rays "beam:wl_um:x,y,z:x,y,z;..."] --out FILE
//                       writes a cube of side S (1) of N x N x N cells of six tetrahedra (quantities
//                       Boron and Potential = x) with the ray segments as a structure file
//   probe3dtool probe FILE|tetcube|cube2|prism2|surfcube --quantity NAME --at X,Y,Z
//                       the element or face found at the point, its nodes with their values
//                       and the value interpolated at the point (tetrahedra)
//   probe3dtool cursor --size S --at X,Y,Z
//                       the probe cursor's chunks and its X axis (run under an X server)
//   probe3dtool rays FILE [--tubes] [--thickness T]
//                       the ray traces in list order with their colours and segments; with
//                       --tubes the tube vertices and their largest distance from the axis

#include <zp3d/render/line_set.h>
#include <zp3d/render/ray_traces.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/probe_cell.h>
#include <zp3d/scene/scene.h>

#include <zp3d/geometry/barycentric.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>
#include <platform/dw_gldriver.h>

#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QStringList>

#include <string>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace Zp3d;

namespace {

// Results go to stdout as UTF-8 while error messages go to stderr, so the two can be redirected
// apart.
void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

// Returns 2 so that a command can end with "return usage()". A run that fails after its arguments
// were accepted returns 1.
int usage()
{
    std::fprintf(stderr, "usage: probe3dtool fixture --cells N [--size S] [--rays SPEC] --out FILE\n"
                         "       probe3dtool probe FILE|FIXTURE --quantity NAME --at X,Y,Z\n"
                         "       probe3dtool cursor --size S --at X,Y,Z\n"
                         "       probe3dtool rays FILE [--tubes] [--thickness T]\n");
    return 2;
}

// The result points into args and is valid only as long as that list lives and stays unchanged. It
// is null when the option is absent or is the last argument; otherwise the next argument is taken
// as it stands, from the first occurrence of the option.
const QString* optionValue(const QStringList& args, const char* option)
{
    const int i = args.indexOf(QLatin1String(option));
    return i >= 0 && i + 1 < args.size() ? &args[i + 1] : nullptr;
}

// Needs exactly three numbers, so "1,2" is refused. When a part is not a number, p has already
// been overwritten, so callers must not use it after a false result.
bool parsePoint(const QString& text, Point3d& p)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    bool ok[3];
    p = {parts[0].toDouble(&ok[0]), parts[1].toDouble(&ok[1]), parts[2].toDouble(&ok[2])};
    return ok[0] && ok[1] && ok[2];
}

// Fifteen significant digits keep rounding noise out of the output: 0.1 prints as 0.1, not
// 0.10000000000000001.
QString number(double v) { return QString::number(v, 'g', 15); }

// The view a scene needs: a journal, nothing else.
class ToolHost : public SceneHost {
public:
    // The accessor is const but has to hand out a writable journal, hence the cast. The journal
    // lives inside the host, so the pointer is good only while the host exists.
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }
    Zp5d::Journal::CJournal mJournal;
};

// Fixture names are tried first, so a file with the same name as a fixture has to be given with a
// path. On failure the message is already printed, and callers only need to test for null.
std::unique_ptr<KDBStructure> readStructure(const QString& source)
{
    std::unique_ptr<KDBStructure> s = Fixtures::byName(source.toStdString());
    if (s)
        return s;
    const QByteArray name = QFile::encodeName(source);
    s = std::make_unique<KDBStructure>();
    if (!QFile::exists(source) || !s->readFile(name.constData())) {
        std::fprintf(stderr, "probe3dtool: %s: not a readable structure file\n", name.constData());
        return nullptr;
    }
    return s;
}

// Rays in micrometres, as a structure file stores them.
bool addRays(KDBStructure& s, const QString& spec)
{
    // Empty parts are skipped, so a trailing semicolon is harmless. A bad ray stops the loop with
    // the earlier rays already appended; the caller then drops the whole structure.
    for (const QString& ray : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = ray.split(QLatin1Char(':'));
        Point3d a, b;
        bool beamOk = false, wavelengthOk = false;
        KDBRecordR r;
        if (f.size() != 4 || !parsePoint(f[2], a) || !parsePoint(f[3], b))
            return false;
        // For "1:0.5:0,0,0:2,0,0" the record gets index 1, d[0] = 0.5, the start point 0,0,0 in
        // d[2] to d[4] and the end point 2,0,0 in d[5] to d[7].
        r.index = f[0].toInt(&beamOk);
        r.d[0] = f[1].toDouble(&wavelengthOk);
        if (!beamOk || !wavelengthOk)
            return false;
        // Taken before the append, so it equals the record's own position in the list.
        r.i2 = s.recordsR.count();
        r.d[2] = a.x;
        r.d[3] = a.y;
        r.d[4] = a.z;
        r.d[5] = b.x;
        r.d[6] = b.y;
        r.d[7] = b.z;
        s.recordsR.append(r);
    }
    return true;
}

int commandFixture(const QStringList& args)
{
    const QString* cells = optionValue(args, "--cells");
    const QString* out = optionValue(args, "--out");
    // A missing or non-numeric count becomes 0 and is refused by the range check below.
    const int n = cells ? cells->toInt() : 0;
    // Enough for every check; larger cubes belong to the benchmarks.
    constexpr int kMaxCells = 64;
    if (!out || n < 1 || n > kMaxCells)
        return usage();
    const QString* size = optionValue(args, "--size");
    const double side = size ? size->toDouble() : 1.0;
    // Written as a negated comparison so that NaN is refused too; text that is not a number
    // arrives here as 0.
    if (!(side > 0.0))
        return usage();
    // The last argument is the edge of one cell, not of the cube: --size 2 with --cells 4 gives
    // 0.5.
    std::unique_ptr<KDBStructure> s = Fixtures::tetcube(n, true, side / n);
    // The rays go in before the structure is written, so a bad specification leaves no output file
    // behind.
    if (const QString* rays = optionValue(args, "--rays"); rays && !addRays(*s, *rays)) {
        std::fprintf(stderr, "probe3dtool: bad --rays\n");
        return 2;
    }
    const QByteArray name = QFile::encodeName(*out);
    std::string cause;
    if (!s->writeFile(name.constData(), &cause)) {
        std::fprintf(stderr, "probe3dtool: %s\n", cause.c_str());
        return 1;
    }
    print(QStringLiteral("wrote %1\n").arg(*out));
    return 0;
}

// The scene holds a pointer to the host. Members are destroyed in reverse order, so the host must
// stay declared before the scene. The structure pointer is borrowed from the scene and must not be
// deleted.
struct LoadedScene {
    ToolHost host;
    std::unique_ptr<Scene> scene;
    CObjectStruct* structure = nullptr;
};

bool loadScene(LoadedScene& loaded, const QString& source)
{
    std::unique_ptr<KDBStructure> s = readStructure(source);
    if (!s)
        return false;
    loaded.scene = std::make_unique<Scene>(&loaded.host);
    // The structure just read is freed when this function returns, so callers use only what the
    // scene offers, never the source. A load that yields no structure object counts as a failure
    // as well.
    if (!loaded.scene->loadStructure(source, s.get(), nullptr) || !loaded.scene->structureObject()) {
        std::fprintf(stderr, "probe3dtool: %s: no 3D structure\n", QFile::encodeName(source).constData());
        return false;
    }
    loaded.structure = loaded.scene->structureObject();
    return true;
}

template <class Item>
void printNodes(const GDBStructure& g, const Item& item, int32_t region, int q)
{
    // Node numbers and values are printed in the same order, so the nth value belongs to the nth
    // node.
    print(QStringLiteral("nodes"));
    for (int i = 0; i < item.nodeCount(); ++i)
        print(QStringLiteral(" %1").arg(item.node(i)));
    print(QStringLiteral("\nvalues"));
    for (int i = 0; i < item.nodeCount(); ++i) {
        // A node keeps its values per region, and one on a region border can have several sets.
        // The item's own region picks the right one; a node without a set for it prints 0.
        const GDBValueSet* set = g.nodes[size_t(item.node(i))]->valueSet(region);
        print(QStringLiteral(" ") + number(set ? set->value(q) : 0.0));
    }
    print(QStringLiteral("\n"));
}

int commandProbe(const QStringList& args)
{
    const QString* quantity = optionValue(args, "--quantity");
    const QString* at = optionValue(args, "--at");
    Point3d p;
    if (args.size() < 2 || !quantity || !at || !parsePoint(*at, p))
        return usage();
    LoadedScene loaded;
    if (!loadScene(loaded, args[1]))
        return 1;
    const GDBStructure& g = *loaded.structure->geometry();
    const int q = g.impurityIndex(*quantity, false);
    // An unknown quantity must stop here, because q is later passed to value() as an index.
    if (q < 0) {
        std::fprintf(stderr, "probe3dtool: no quantity %s\n", quantity->toUtf8().constData());
        return 1;
    }
    // The same walk as the view's probe: elements first, then boundary faces.
    for (const CObjectMaterial* material : loaded.structure->materials())
        for (const CObjectRegion* region : material->regions())
            for (int32_t id : region->geometryRegion()->elementIds) {
                const GDBElement& e = *g.elements[size_t(id)];
                // Only kind 0 goes on, since the code below reads exactly four nodes and treats
                // them as a tetrahedron.
                if (e.kind() != 0)
                    continue;
                const Point3d* P[4];
                for (int i = 0; i < 4; ++i)
                    P[i] = &g.nodes[size_t(e.node(i))]->position;
                double w[4];
                // The weights are used only after a true result. The first element accepted ends
                // the command, so for a point shared by several elements the order of materials,
                // regions and ids decides which is reported.
                if (!tetrahedronBarycentric(w, *P[0], *P[1], *P[2], *P[3], p))
                    continue;
                print(QStringLiteral("element %1 region %2\n").arg(e.id()).arg(region->name()));
                printNodes(g, e, e.region(), q);
                // Each node's value counts by its barycentric weight: weights of 0.25 each with
                // values 0, 0, 1 and 1 give 0.5. A missing value set adds 0, as in printNodes().
                double sum = 0.0;
                for (int i = 0; i < 4; ++i) {
                    const GDBValueSet* set = g.nodes[size_t(e.node(i))]->valueSet(e.region());
                    sum += w[i] * (set ? set->value(q) : 0.0);
                }
                print(QStringLiteral("interpolated %1\n").arg(number(sum)));
                return 0;
            }
    // Reached only when no tetrahedron accepted the point. A hit here prints the face and its node
    // values but no interpolated line.
    for (const CObjectMaterial* material : loaded.structure->materials())
        for (const CObjectRegion* region : material->regions())
            for (int32_t id : region->geometryRegion()->faceIds) {
                const GDBFace& f = *g.faces[size_t(id)];
                double w[3];
                const Point3d& a = g.nodes[size_t(f.node(0))]->position;
                const Point3d& b = g.nodes[size_t(f.node(1))]->position;
                const Point3d& c = g.nodes[size_t(f.node(2))]->position;
                // A face of kind 1 has a fourth node and is tested as two triangles, a-b-c and
                // a-c-node 3. The kind is checked first, so node 3 is never read for other faces.
                if (!triangleBarycentricSigned(w, a, b, c, p) &&
                    !(f.kind() == 1 &&
                      triangleBarycentricSigned(w, a, c, g.nodes[size_t(f.node(3))]->position, p)))
                    continue;
                print(QStringLiteral("face %1 region %2\n").arg(f.id()).arg(region->name()));
                printNodes(g, f, f.region(), q);
                return 0;
            }
    // A point outside everything is a valid answer, so the exit code stays 0.
    print(QStringLiteral("nothing found\n"));
    return 0;
}

// The surface is declared before the context so that the context, destroyed first, never outlives
// the surface it was made current on. The function table belongs to Qt and is not deleted here.
struct GLScope {
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_2_0* gl = nullptr;

    bool make()
    {
        // The compatibility profile is requested because the 2.0 function set includes the fixed
        // pipeline calls that a core profile drops. Surface and context share the format so that
        // they can be used together.
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 0);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        if (!context.create() || !context.makeCurrent(&surface))
            return false;
        gl = context.versionFunctions<QOpenGLFunctions_2_0>();
        // The table is null when the context cannot provide version 2.0, so it is tested before it
        // is initialised.
        return gl && gl->initializeOpenGLFunctions();
    }
};

int commandCursor(const QStringList& args)
{
    const QString* size = optionValue(args, "--size");
    const QString* at = optionValue(args, "--at");
    Point3d p;
    if (!size || !at || !parsePoint(*at, p))
        return usage();
    // Has to exist and be current before the line set is built, because the set creates its
    // buffers through scope.gl.
    GLScope scope;
    if (!scope.make()) {
        std::fprintf(stderr, "probe3dtool: no OpenGL 2.0 context (run under an X server)\n");
        return 1;
    }
    ProbeMarker marker;
    marker.x = p.x;
    marker.y = p.y;
    marker.z = p.z;
    marker.size = size->toDouble();
    marker.valid = true;
    {
        // The inner block destroys the set before doneCurrent(), while the context that owns its
        // buffers is still current.
        CRenderLineSet set(scope.gl);
        set.BuildProbeCursor(marker);
        print(QStringLiteral("chunks %1:").arg(set.chunks.size()));
        for (auto& chunk : set.chunks)
            print(QStringLiteral(" %1").arg(chunk->vertexCount));
        print(QStringLiteral("\n"));
        // The second chunk is read as the X axis only when the cursor has its four chunks; with
        // another count just the vertex counts are printed.
        if (set.chunks.size() == 4) {
            std::vector<float> x(6);
            // glGetBufferSubData() reads whichever buffer is bound to GL_ARRAY_BUFFER, so the
            // chunk's buffer must be bound first. Six floats are two points of x, y and z.
            set.chunks[1]->vertexBuffer.bind();
            scope.gl->glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(6 * sizeof(float)), x.data());
            set.chunks[1]->vertexBuffer.release();
            print(QStringLiteral("X (%1,%2,%3)-(%4,%5,%6)\n")
                      .arg(double(x[0]))
                      .arg(double(x[1]))
                      .arg(double(x[2]))
                      .arg(double(x[3]))
                      .arg(double(x[4]))
                      .arg(double(x[5])));
        }
    }
    scope.context.doneCurrent();
    return 0;
}

int commandRays(const QStringList& args)
{
    if (args.size() < 2)
        return usage();
    // Copies the current factories and replaces only the one for rays, leaving the others as they
    // were. It has to happen before loadScene(), and the cast of the ray container below relies on
    // this factory having made it.
    NeighbourFactories factories = neighbourFactories();
    factories.rayContainer = &makeRayContainer;
    setNeighbourFactories(factories);
    LoadedScene loaded;
    if (!loadScene(loaded, args[1]))
        return 1;
    auto* rays = static_cast<CRayContainerObject*>(loaded.structure->rayContainer());
    // A structure without rays is a normal result, not an error.
    if (!rays) {
        print(QStringLiteral("no ray traces\n"));
        return 0;
    }
    const QString* thickness = optionValue(args, "--thickness");
    const int t = thickness ? thickness->toInt() : 1;
    // The tube radius depends on the scene's bounding box as well as the thickness, so the same
    // --thickness can give different radii for different files.
    const float radius = rayTubeRadius(loaded.scene->structureBoundingBox(), t);
    const GDBStructure& g = *loaded.structure->geometry();
    for (size_t i = 0; i < rays->traces().size(); ++i) {
        CRayTraceObject* r = rays->rayAt(i);
        // HexArgb puts the alpha first, so opaque red prints as #ffff0000.
        print(QStringLiteral("%1: beam %2 wavelength %3 colour %4 segments")
                  .arg(r->name())
                  .arg(r->beam())
                  .arg(number(r->wavelength()))
                  .arg(r->colour().name(QColor::HexArgb)));
        for (uint32_t s : r->segments())
            print(QStringLiteral(" %1").arg(s));
        print(QStringLiteral("\n"));
    }
    if (!args.contains(QStringLiteral("--tubes")))
        return 0;
    double largest = 0.0;
    size_t vertices = 0, segments = 0;
    for (size_t i = 0; i < rays->traces().size(); ++i) {
        CRayTraceObject* r = rays->rayAt(i);
        std::vector<VertexPN> tube;
        r->BuildTubeVertices(tube, radius);
        vertices += tube.size();
        // k runs on through the whole tube while j restarts for each segment. The vertices are
        // taken as blocks of 360 in segment order, so the third segment drawn starts at k = 720.
        size_t k = 0;
        for (uint32_t s : r->segments()) {
            const GDBRaySegment& seg = *g.raySegments[s];
            Point3d d = Point3d::subtract(seg.end, seg.start);
            const double length = std::sqrt(Point3d::dot(d, d));
            // The length is tested as a float, so one that vanishes in single precision is skipped
            // too. k does not move for it, which assumes that the tube holds no vertices for such
            // a segment.
            if (!(float(length) > 0.0f))
                continue;
            ++segments;
            d = Point3d::scale(d, 1.0 / length);
            for (size_t j = 0; j < 360 && k < tube.size(); ++j, ++k) {
                const Point3d q = Point3d::subtract({tube[k].x, tube[k].y, tube[k].z}, seg.start);
                // Removes the part of q along the axis and leaves the distance from it. With d =
                // (1,0,0), the start at the origin and a vertex at (5,0,0.1), the dot product is 5
                // and the rest (0,0,0.1), a distance of 0.1.
                const Point3d radial = Point3d::subtract(q, Point3d::scale(d, Point3d::dot(q, d)));
                largest = std::max(largest, std::sqrt(Point3d::dot(radial, radial)));
            }
        }
    }
    print(QStringLiteral("radius %1 for thickness %2\n").arg(number(radius)).arg(t));
    // Whole-number division over all traces: 720 vertices on 2 segments print 360. Without a drawn
    // segment it prints 0 instead of dividing by zero.
    print(QStringLiteral("vertices %1 per segment\n").arg(segments ? vertices / segments : 0));
    print(QStringLiteral("max radial distance %1\n").arg(number(largest)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come first: the offscreen surface needs a running application, and the post routine
    // registered next is called when this object is destroyed.
    QGuiApplication app(argc, argv);
    // Its windows and contexts load the GL driver: kept to the exit.
    qAddPostRoutine(DW_keepGLDriverLoaded);
    Zp5d::Settings::createAll();
    // Drops the program name, so args[0] is the command and args[1] the file or fixture. Qt has
    // already taken out its own options, such as -platform.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString& command = args[0];
    if (command == QLatin1String("fixture"))
        return commandFixture(args);
    if (command == QLatin1String("probe"))
        return commandProbe(args);
    if (command == QLatin1String("cursor"))
        return commandCursor(args);
    if (command == QLatin1String("rays"))
        return commandRays(args);
    return usage();
}
