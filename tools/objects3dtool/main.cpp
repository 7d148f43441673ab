// objects3dtool: the 3D scene's derived objects from the shell, on meshed
// boxes with analytic fields (expressions in x, y, z with + - * / ^ and
// parentheses).
//   objects3dtool iso --mesh cube-tet|cube-prism --cells N --scalar "NAME=EXPR" [--log]
//                     --value V [--size A,B,C]
//       extracts the isosurface of NAME at V (for --log, V is a base-10
//       exponent) and prints its triangles, vertices and area, the largest
//       |f - V| at the vertices, the open interior edges, whether it is a
//       junction and how many outline vertices lie off the box boundary
//   objects3dtool vectors --cells N [--size A,B,C] --vector "NAME=(EX,EY,EZ)" --grid NX,NY,NZ
//                     [--draw lines|cylinders --radius R --length L]
//       samples the vector set and prints every sample, the cell, and with
//       --draw the vertex count of every arrow; messages go to standard error

#include <zp3d/objects/object_isosurface.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/render/render_vector_set.h>
#include <zp3d/scene/scene.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/settings/settings.h>
#include <errorstatus/status.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>

using namespace Zp3d;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: objects3dtool iso --mesh cube-tet|cube-prism --cells N --scalar NAME=EXPR [--log] --value V"
                 " [--size A,B,C]\n"
                 "       objects3dtool vectors --cells N [--size A,B,C] --vector NAME=(EX,EY,EZ) --grid NX,NY,NZ"
                 " [--draw lines|cylinders --radius R --length L]\n");
    return 2;
}

// Looks for the first occurrence of the name and returns the word after it, or the fallback when
// the name is absent or stands last. The word is taken as it is, so a negative number such as in
// --value -3 works.
QString option(const QStringList& args, const char* name, const QString& fallback = QString())
{
    const int i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

// A field expression, parsed once into a closure.
class Expression {
public:
    // Latin-1 gives one byte per character, so mPos can count bytes. The position is not reset by
    // parse(), so an Expression serves for one parse; the callers build a temporary for each text.
    // The returned closure holds copies and outlives that temporary.
    explicit Expression(const QString& text) : mText(text.toLatin1()) {}

    // Null when the text is not an expression.
    std::function<double(double, double, double)> parse()
    {
        // sum() stops at the first character it can't use, so a valid start is not enough: for "x
        // 2" it returns the closure for x and leaves the 2. Requiring the position to be at the
        // end after blanks refuses such text.
        auto f = sum();
        skip();
        if (!f || mPos != mText.size())
            return nullptr;
        return f;
    }

private:
    using Fn = std::function<double(double, double, double)>;

    void skip()
    {
        while (mPos < mText.size() && mText[mPos] == ' ')
            ++mPos;
    }
    // Moves past the character only when it matches, so callers can try one operator after
    // another. Blanks before it are consumed either way, which does no harm because they carry no
    // meaning.
    bool take(char c)
    {
        skip();
        if (mPos < mText.size() && mText[mPos] == c) {
            ++mPos;
            return true;
        }
        return false;
    }
    // Lowest level of the grammar: sum calls product, product calls power, power calls unary,
    // unary calls atom, and atom returns to sum inside parentheses. That nesting gives the
    // precedence, so 1+2*3 is 7. A null closure means a syntax error and is passed up unchanged.
    Fn sum()
    {
        Fn f = product();
        while (f) {
            if (take('+')) {
                Fn g = product();
                if (!g)
                    return nullptr;
                // Everything parsed so far becomes the left operand, which makes the operators
                // group from the left: 7-2-1 is (7-2)-1 = 4. The capture must be by value because
                // f itself is overwritten with the new closure.
                f = [f, g](double x, double y, double z) { return f(x, y, z) + g(x, y, z); };
            } else if (take('-')) {
                Fn g = product();
                if (!g)
                    return nullptr;
                f = [f, g](double x, double y, double z) { return f(x, y, z) - g(x, y, z); };
            } else {
                break;
            }
        }
        return f;
    }
    // The same left-grouping loop one level tighter, so 8/4/2 is 1. A zero divisor is not an error
    // here; it gives an infinity or NaN when the closure is evaluated.
    Fn product()
    {
        Fn f = power();
        while (f) {
            if (take('*')) {
                Fn g = power();
                if (!g)
                    return nullptr;
                f = [f, g](double x, double y, double z) { return f(x, y, z) * g(x, y, z); };
            } else if (take('/')) {
                Fn g = power();
                if (!g)
                    return nullptr;
                f = [f, g](double x, double y, double z) { return f(x, y, z) / g(x, y, z); };
            } else {
                break;
            }
        }
        return f;
    }
    Fn power()
    {
        // The base comes from unary(), so a leading minus binds tighter than the power: -x^2 at x
        // = 3 gives 9, while 0-x^2 gives -9.
        Fn f = unary();
        if (f && take('^')) {
            // Recursing for the exponent makes powers group from the right: 2^3^2 is 2^9 = 512. It
            // also lets the exponent carry a sign, as in 2^-1.
            Fn g = power();
            if (!g)
                return nullptr;
            return [f, g](double x, double y, double z) { return std::pow(f(x, y, z), g(x, y, z)); };
        }
        return f;
    }
    // Calls itself after a minus, so signs may be stacked: --x is x again.
    Fn unary()
    {
        if (take('-')) {
            Fn f = unary();
            if (!f)
                return nullptr;
            return [f](double x, double y, double z) { return -f(x, y, z); };
        }
        return atom();
    }
    Fn atom()
    {
        skip();
        if (take('(')) {
            Fn f = sum();
            // The closing parenthesis is only looked for when the inside parsed; a missing one
            // makes the whole expression null.
            return f && take(')') ? f : nullptr;
        }
        // Reached when an operand is missing at the end, as in "2*".
        if (mPos >= mText.size())
            return nullptr;
        const char c = mText[mPos];
        if (c == 'x' || c == 'y' || c == 'z') {
            ++mPos;
            const int axis = c - 'x';
            return [axis](double x, double y, double z) { return axis == 0 ? x : axis == 1 ? y : z; };
        }
        // strtod needs a terminated string, which QByteArray provides. It takes the longest number
        // it can, so 1e3 is one constant; when it takes nothing, end stays at start and the text
        // is refused.
        const char* start = mText.constData() + mPos;
        char* end = nullptr;
        const double value = std::strtod(start, &end);
        if (end == start)
            return nullptr;
        // Steps over just the characters strtod used: for "2.5*x" that is 3, which leaves the
        // position on the star.
        mPos += int(end - start);
        return [value](double, double, double) { return value; };
    }

    QByteArray mText;
    int mPos = 0;
};

// Accepts one number for a cube or three for a box: "2" gives 2, 2, 2. On failure the array may
// already be partly overwritten, so the caller must not use it.
bool parseSize(const QString& text, double size[3])
{
    const QStringList parts = text.split(',');
    if (parts.size() != 1 && parts.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        size[i] = parts[parts.size() == 1 ? 0 : i].toDouble(&ok);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // sizes.
        if (!ok || !(size[i] > 0))
            return false;
    }
    return true;
}

// One coordinate at 0 or at the full size is enough to lie on a face. The tolerance absorbs the
// rounding of single-precision vertices, which would otherwise miss an exact comparison.
bool onBoundary(const IsoVertex& v, const double size[3])
{
    const float c[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a)
        if (std::fabs(c[a]) < 1e-6 || std::fabs(c[a] - size[a]) < 1e-6)
            return true;
    return false;
}

// Builds a box carrying the scalar field, lets CIsosurfaceObject extract the surface, then
// measures the result independently: the area and edges from the triangles alone, and the error by
// evaluating the expression again at each vertex.
int iso(const QStringList& args)
{
    Fixtures::CubeOptions o;
    const QString mesh = option(args, "--mesh", "cube-tet");
    if (mesh != "cube-tet" && mesh != "cube-prism")
        return usage();
    o.mesh = mesh == "cube-tet" ? Fixtures::CubeMesh::Tetrahedra : Fixtures::CubeMesh::Prisms;
    o.cells = option(args, "--cells", "4").toInt();
    // toInt() gives 0 for text that is not a number, so the test against 1 also catches that.
    if (o.cells < 1 || !parseSize(option(args, "--size", "1"), o.size))
        return usage();
    const QString scalar = option(args, "--scalar");
    const int eq = scalar.indexOf('=');
    bool valueOk = false;
    const double value = option(args, "--value").toDouble(&valueOk);
    // The position must be above 0, which refuses a missing equals sign (-1) as well as an empty
    // name (0). A missing --value is an empty string, which fails the conversion.
    if (eq <= 0 || !valueOk)
        return usage();
    auto f = Expression(scalar.mid(eq + 1)).parse();
    if (!f) {
        std::fprintf(stderr, "objects3dtool: not an expression: %s\n", qPrintable(scalar.mid(eq + 1)));
        return 2;
    }
    const bool logarithmic = args.contains("--log");
    o.scalars.push_back({scalar.left(eq), f, logarithmic});
    // The isosurface object below receives plain pointers into this geometry. Declaring the owner
    // first means it is destroyed last, after the object that points into it.
    std::unique_ptr<GDBStructure> g = Fixtures::gdbCube(o);
    CIsosurfaceObject object("iso", Qt::gray, nullptr, nullptr, g.get(), g->impurities[0], value, nullptr, 0, false,
                             nullptr);

    const auto& v = object.vertices();
    double area = 0.0;
    using Key = std::tuple<long long, long long, long long>;
    // Identifies a vertex by its place, rounded to a millionth, instead of its index. Two vertices
    // at x = 0.25 both give 250000, so triangles that meet there share an edge even when each has
    // its own copy of the vertex.
    auto key = [&](uint32_t i) {
        return Key(std::llround(v[i].x * 1e6), std::llround(v[i].y * 1e6), std::llround(v[i].z * 1e6));
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (const IsosurfaceTriangle& t : object.triangles()) {
        // The two sides from vertex a are formed in double precision; half the length of their
        // cross product is the area. Perpendicular sides of length 1 add 0.5.
        const double ux = double(v[t.b].x) - v[t.a].x, uy = double(v[t.b].y) - v[t.a].y,
                     uz = double(v[t.b].z) - v[t.a].z;
        const double wx = double(v[t.c].x) - v[t.a].x, wy = double(v[t.c].y) - v[t.a].y,
                     wz = double(v[t.c].z) - v[t.a].z;
        area += 0.5 * std::sqrt(std::pow(uy * wz - uz * wy, 2) + std::pow(uz * wx - ux * wz, 2) +
                                std::pow(ux * wy - uy * wx, 2));
        for (auto e : {std::make_pair(t.a, t.b), std::make_pair(t.b, t.c), std::make_pair(t.c, t.a)}) {
            Key a = key(e.first), b = key(e.second);
            // Neighbouring triangles may run along a shared edge in opposite directions; sorting
            // the ends gives both the same map key.
            if (b < a)
                std::swap(a, b);
            ++edges[{a, b}];
        }
    }
    // An edge is open when no other triangle shares it and it does not lie
    // in one face of the box.
    int open = 0;
    // Needs a second pass because an edge's count is final only after every triangle has been
    // seen. An edge with count 1 is met once here, so it adds at most 1 to the total.
    for (const IsosurfaceTriangle& t : object.triangles())
        for (auto e : {std::make_pair(t.a, t.b), std::make_pair(t.b, t.c), std::make_pair(t.c, t.a)}) {
            Key a = key(e.first), b = key(e.second);
            if (b < a)
                std::swap(a, b);
            if (edges[{a, b}] >= 2)
                continue;
            const float p[3] = {v[e.first].x, v[e.first].y, v[e.first].z};
            const float q[3] = {v[e.second].x, v[e.second].y, v[e.second].z};
            // Both ends must lie on the same plane. An edge running from the face x = 0 to the
            // face y = 0 through the interior has both ends on the boundary but still counts as
            // open.
            bool inFace = false;
            for (int axis = 0; axis < 3; ++axis)
                for (double plane : {0.0, o.size[axis]})
                    inFace = inFace || (std::fabs(p[axis] - plane) < 1e-6 && std::fabs(q[axis] - plane) < 1e-6);
            if (!inFace)
                ++open;
        }
    double worst = 0.0;
    for (const IsoVertex& p : v) {
        // The expression gives a linear value. For a logarithmic field it must go through the same
        // scale as the requested value, which is an exponent, before the two can be compared.
        double fv = f(p.x, p.y, p.z);
        if (logarithmic)
            fv = isoNodeValue(fv, true, preferenceLogZero());
        worst = std::max(worst, std::fabs(fv - value));
    }
    int offBoundary = 0;
    // Counts edge ends, not distinct vertices: an interior vertex shared by two outline edges adds
    // 2.
    for (const IsosurfaceEdge& e : object.outlineEdges())
        for (uint32_t i : {e.a, e.b})
            offBoundary += onBoundary(v[i], o.size) ? 0 : 1;
    std::printf("triangles %zu\nvertices %zu\narea %.6g\nmax|f-c| %s%.3g\nopen interior edges %d\n",
                object.triangles().size(), v.size(), area, worst < 1e-6 ? "<1e-6 " : "", worst, open);
    std::printf("label %s\njunction %s\noutline edges %zu\noutline vertices off boundary %d\n",
                qPrintable(object.quantityLabel()), object.isJunction() ? "yes" : "no",
                object.outlineEdges().size(), offBoundary);
    return 0;
}

// Used both as the geometry error sink and for the status of setVectorSet. Writing to standard
// error keeps the sample listing on standard output free of messages.
void printStatus(const QKor::Error::Status& status) { std::fprintf(stderr, "%s: %s\n", status.title(), status.text()); }

// The least a Scene needs to run without an application window: no journal, refreshes and
// refinement levels ignored, and coordinates reported as not normalized.
class Host : public SceneHost {
public:
    Zp5d::Journal::CJournal* journal() const override { return nullptr; }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }
};

int vectors(const QStringList& args)
{
    Fixtures::CubeOptions o;
    o.cells = option(args, "--cells", "4").toInt();
    if (o.cells < 1 || !parseSize(option(args, "--size", "1"), o.size))
        return usage();
    const QString vector = option(args, "--vector");
    const int eq = vector.indexOf('=');
    if (eq <= 0)
        return usage();
    // Only the outer parentheses are stripped, so a component may have its own, as in
    // (x*(y+1),y,z). The split at commas then has to give exactly three parts.
    QString body = vector.mid(eq + 1).trimmed();
    if (!body.startsWith('(') || !body.endsWith(')'))
        return usage();
    const QStringList parts = body.mid(1, body.size() - 2).split(',');
    if (parts.size() != 3)
        return usage();
    std::function<double(double, double, double)> component[3];
    for (int i = 0; i < 3; ++i)
        if (!(component[i] = Expression(parts[i]).parse())) {
            std::fprintf(stderr, "objects3dtool: not an expression: %s\n", qPrintable(parts[i]));
            return 2;
        }
    // The three closures are captured by value, so the stored field does not depend on the local
    // array.
    o.vectors.push_back({vector.left(eq), [component](double x, double y, double z, double out[3]) {
                             for (int i = 0; i < 3; ++i)
                                 out[i] = component[i](x, y, z);
                         }});
    // Only the number of entries is checked here. One that is not a number becomes 0 and goes on
    // to setVectorSet, which reports through its status.
    const QStringList grid = option(args, "--grid", "2,2,2").split(',');
    if (grid.size() != 3)
        return usage();

    // The sink is set before the geometry is built so that messages raised meanwhile can reach
    // standard error.
    setGeometryErrorSink(printStatus);
    installVectorSetObjects();
    Host host;
    // The scene is given the address of the host, so the host is declared first and destroyed
    // after it.
    Scene scene(&host);
    // release() passes the geometry out of its unique_ptr; from here on this function no longer
    // owns it.
    auto* structure = new CObjectStruct(&scene, Fixtures::gdbCube(o).release(), nullptr);
    std::vector<CObjectRegion*> regions;
    for (CObjectMaterial* m : structure->materials())
        regions.insert(regions.end(), m->regions().begin(), m->regions().end());
    QKor::Error::Status status;
    structure->setVectorSet(status, 0, grid[0].toInt(), grid[1].toInt(), grid[2].toInt(), regions,
                            option(args, "--radius", "100").toDouble(), option(args, "--length", "100").toDouble());
    if (status.isError()) {
        printStatus(status);
        return 1;
    }
    // The cast is unchecked and relies on the set created just above, so it must stay behind the
    // status test.
    auto* set = static_cast<CVectorSetObject*>(structure->vectorSet());
    const std::vector<VectorSample>& samples = set->GetSamples();
    QCoreApplication::processEvents(); // the messages sampling posted
    std::printf("samples %zu\ncell %.6f\n", samples.size(), set->volumeSampleLength());
    for (const VectorSample& s : samples)
        std::printf("sample (%.6g, %.6g, %.6g) vector (%.6f, %.6f, %.6f) magnitude %.6g\n", s.position[0],
                    s.position[1], s.position[2], s.vector[0], s.vector[1], s.vector[2], double(s.magnitude));

    // The samples are already printed at this point, so an unknown --draw value shows the usage
    // text after a full listing.
    const QString draw = option(args, "--draw");
    if (draw.isEmpty())
        return 0;
    // Every region is listed as visible, so no arrow is left out for belonging to a hidden one.
    std::set<int> visible;
    for (CObjectRegion* r : regions)
        visible.insert(r->geometryRegion()->id);
    const std::vector<QColor> colours = vectorPaletteColours(set->paletteType(), set->fixedColour());
    std::vector<GlyphRun> runs;
    // Lines and cylinders use different vertex types, so each branch has its own vertex array and
    // only the size is carried out.
    size_t count = 0;
    if (draw == "lines") {
        std::vector<LineGlyphVertex> v;
        BuildLineArrows(samples, visible, colours, CRenderVectorSet::radiusFactor(*set),
                        CRenderVectorSet::lengthFactor(*set), v, runs);
        count = v.size();
    } else if (draw == "cylinders") {
        std::vector<SolidGlyphVertex> v;
        BuildCylinderArrows(samples, visible, colours, CRenderVectorSet::radiusFactor(*set),
                            CRenderVectorSet::lengthFactor(*set), v, runs);
        count = v.size();
    } else {
        return usage();
    }
    for (size_t i = 0; i < runs.size(); ++i)
        std::printf("run %zu vertices %d\n", i, runs[i].vertexCount);
    std::printf("vertices %zu\n", count);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QGuiApplication constructor, which reads the variable when it picks a
    // platform plugin. The offscreen default lets the tool run without a display; a value already
    // set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    // Qt has removed the options it handles itself from this list. Dropping the program name puts
    // the command at index 0.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    if (args[0] == "iso")
        return iso(args);
    if (args[0] == "vectors")
        return vectors(args);
    return usage();
}
