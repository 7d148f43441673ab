// overlays3dtool: the 3D scene's axes, rulers, markers and glyph meshes from
// the shell, without a display.
//   overlays3dtool axes FILE        the coordinate system fitted to a structure file: per axis its
//                                   division and major tick values
//   overlays3dtool ruler-ticks L N  the tick values of a ruler of length L with N ticks per step,
//                                   then the major ones
//   overlays3dtool glyphs           the unit meshes' vertex counts, rim point 15, the first cone normal
//   overlays3dtool axis --index I --origin X,Y,Z --min A --max B --tick S --arrow H [--dump]
//                                   one axis as lines: its axis line and where its name stands
//   overlays3dtool ruler --start X,Y,Z --end X,Y,Z --thickness T [--dump]
//                                   one ruler's lit bar: the extent of its 36 vertices and its normals
//   overlays3dtool marker --box X,Y,Z:X,Y,Z --at X,Y,Z
//                                   the pin of a marker in a structure box
//   overlays3dtool title --size WxH --title TEXT [--subtitle TEXT] [--png FILE]
//                                   the title drawn off-screen with the default placement (needs an X
//                                   server): the box of its text pixels and its quad, rows from the top

#include <zp3d/scene/axis_ticks.h>
#include <zp3d/geometry/glyph_meshes.h>
#include <zp3d/scene/object_axes.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/overlay_objects.h>
#include <zp3d/render/render_axes.h>
#include <zp3d/render/render_markers.h>
#include <zp3d/render/render_rulers.h>
#include <zp3d/render/render_title.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/scene/scene.h>

#include <framework/plotutils/scaledfonts.h>
#include <framework/views/shaderlibrary.h>

#include <structuredb/kdb_structure.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <framework/errors/imagesave.h>
#include <platform/dw_gldriver.h>

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_0>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

using namespace Zp3d;

namespace {

// The text goes out as UTF-8 whatever the locale, and fputs adds no line end, so callers supply
// their own newline.
void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

// Returns the exit status 2 so that a command can end with "return usage()"; status 1 is kept for
// a run that fails after its arguments were accepted.
int usage()
{
    std::fprintf(stderr, "usage: overlays3dtool axes FILE\n"
                         "       overlays3dtool ruler-ticks LENGTH TICKS\n"
                         "       overlays3dtool glyphs\n"
                         "       overlays3dtool axis --index I --origin X,Y,Z --min A --max B --tick S --arrow H"
                         " [--dump]\n"
                         "       overlays3dtool ruler --start X,Y,Z --end X,Y,Z --thickness T [--dump]\n"
                         "       overlays3dtool marker --box X,Y,Z:X,Y,Z --at X,Y,Z\n"
                         "       overlays3dtool title --size WxH --title TEXT [--subtitle TEXT] [--png FILE]\n");
    return 2;
}

// Seven significant digits hide the noise of a float widened to double: 0.1f is 0.10000000149 as a
// double and prints as 0.1.
QString number(double v) { return QString::number(v, 'g', 7); }
QString point(double x, double y, double z) { return QString("(%1,%2,%3)").arg(number(x), number(y), number(z)); }
QString point(const Point3d& p) { return point(p.x, p.y, p.z); }

// Returns the word after the first occurrence of the option, or null when the option is absent or
// is the last word. The word is not examined, so a negative number such as "--min -5" works. The
// pointer refers into args and stays valid only while that list is unchanged.
const QString* optionValue(const QStringList& args, const char* option)
{
    const int i = args.indexOf(QLatin1String(option));
    return i >= 0 && i + 1 < args.size() ? &args[i + 1] : nullptr;
}

// Needs exactly three comma-separated numbers. With null text or another count of parts p keeps
// its value; with a part that is no number p is already overwritten, that part being 0, so p
// counts only when the result is true.
bool parsePoint(const QString* text, Point3d& p)
{
    if (!text)
        return false;
    const QStringList parts = text->split(',');
    bool ok[3] = {false, false, false};
    if (parts.size() != 3)
        return false;
    p = {parts[0].toDouble(&ok[0]), parts[1].toDouble(&ok[1]), parts[2].toDouble(&ok[2])};
    return ok[0] && ok[1] && ok[2];
}

// Null text, which is what optionValue() gives for a missing option, leaves v alone and returns
// false. A failed conversion sets v to 0 and also returns false.
bool parseNumber(const QString* text, double& v)
{
    bool ok = false;
    if (text)
        v = text->toDouble(&ok);
    return ok;
}

// The host a Scene asks for, reduced to what a run without a window needs: refreshes and
// refinement levels are ignored, and only the journal is real.
class ToolView : public SceneHost {
public:
    // The interface method is const but hands out a writable journal, hence the cast; ToolView
    // objects must therefore not be declared const.
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }
    Zp5d::Journal::CJournal mJournal;
};

const char* const kAxisNames[3] = {"X", "Y", "Z"};

int commandAxes(const QString& path)
{
    // readFile() takes a narrow path, so the name is converted to the encoding Qt uses for file
    // names; the error messages reuse the same bytes.
    const QByteArray name = QFile::encodeName(path);
    KDBStructure structure;
    if (!QFile::exists(path) || !structure.readFile(name.constData())) {
        std::fprintf(stderr, "overlays3dtool: %s: not a readable structure file\n", name.constData());
        return 1;
    }
    installOverlayObjects();
    // The scene holds on to its host's address, so the view is declared first and is destroyed
    // after the scene.
    ToolView view;
    Scene scene(&view);
    if (!scene.loadStructure(path, &structure, nullptr)) {
        std::fprintf(stderr, "overlays3dtool: %s: the structure cannot be shown\n", name.constData());
        return 1;
    }
    // Division and ticks are read through the container type. The cast gives null for a null
    // pointer as well as for another type, so one test covers both.
    auto* axes = dynamic_cast<CAxisContainerObject*>(scene.axes());
    if (!axes)
        return 1;
    for (int i = 0; i < 3; ++i) {
        const CAxisObject* axis = axes->axis(i);
        // One line per axis: minor ticks are skipped, and an axis without major ticks still prints
        // its name and division.
        QString line = QString("%1 division %2 majors").arg(kAxisNames[i], number(axis->division()));
        for (const AxisTick& t : axis->ticks())
            if (t.major)
                line += " " + number(t.value);
        print(line + "\n");
    }
    return 0;
}

// A TickValue pairs the value with its major flag. Major values appear in both lists: (0,true)
// (1,false) (2,true) prints "3 ticks: 0 1 2" and "majors: 0 2".
void printTicks(const std::vector<TickValue>& ticks)
{
    QString all, majors;
    for (const TickValue& t : ticks) {
        all += (all.isEmpty() ? "" : " ") + number(t.first);
        if (t.second)
            majors += (majors.isEmpty() ? "" : " ") + number(t.first);
    }
    print(QString("%1 ticks: %2\nmajors: %3\n").arg(ticks.size()).arg(all, majors));
}

int commandRulerTicks(const QStringList& args)
{
    // args[0] is the command word, so the length is at 1 and the count at 2. value() returns an
    // empty string past the end, which fails to convert, so missing arguments end in the usage
    // text like malformed ones.
    bool okLength = false, okCount = false;
    const double length = args.value(1).toDouble(&okLength);
    const int count = args.value(2).toInt(&okCount);
    if (!okLength || !okCount)
        return usage();
    // The major step follows from the length alone; the count only enters the tick values printed
    // next.
    print(QString("major step %1\n").arg(number(CRulerObject::majorStep(length))));
    printTicks(CRulerObject::tickValues(length, count));
    return 0;
}

int commandGlyphs()
{
    print(QString("disc %1 cylinder %2 cone %3\n")
              .arg(discMesh().size())
              .arg(cylinderMesh().size())
              .arg(coneMesh().size()));
    // The angle is given as 15 steps of kGlyphStep, so the printed point moves if the step of the
    // rim changes.
    const MeshVertex rim15 = glyphRimPoint(15.0f * kGlyphStep);
    print(QString("rim15 %1 %2 %3\n")
              .arg(double(rim15.x), 0, 'g', 7)
              .arg(double(rim15.y), 0, 'g', 7)
              .arg(double(rim15.z), 0, 'g', 7));
    // front() needs a mesh with at least one vertex; the reference is to the normal stored with
    // the cone's first one.
    const MeshVertex& n = coneMesh().front();
    print(QString("cone-normal0 %1 %2 %3\n")
              .arg(double(n.nx), 0, 'f', 4)
              .arg(double(n.ny), 0, 'f', 4)
              .arg(double(n.nz), 0, 'f', 4));
    return 0;
}

int commandAxis(const QStringList& args)
{
    Point3d origin{0, 0, 0};
    // The index is read as a double like the other options and truncated later, so 1.5 picks axis
    // 1. The range test is on the untruncated value: 2.5 is refused.
    double index = 0, minimum = 0, maximum = 0, tick = 0, arrow = 0;
    if (!parseNumber(optionValue(args, "--index"), index) || !parsePoint(optionValue(args, "--origin"), origin) ||
        !parseNumber(optionValue(args, "--min"), minimum) || !parseNumber(optionValue(args, "--max"), maximum) ||
        !parseNumber(optionValue(args, "--tick"), tick) || !parseNumber(optionValue(args, "--arrow"), arrow) ||
        index < 0 || index > 2)
        return usage();
    // No structure is loaded here: the axis gets its whole placement from the command line through
    // layout().
    CAxisContainerObject container(nullptr, nullptr);
    CAxisObject* axis = container.axis(int(index));
    // Must come before the geometry and the labels, which are both derived from the laid out axis.
    // The arguments run arrow, tick, minimum, maximum, which is not the order of the options.
    axis->layout(origin, arrow, tick, minimum, maximum, Point3d{0, 0, 0});
    const double unit[3] = {1.0, 1.0, 1.0};
    std::vector<VertexP> lines;
    // Two consecutive vertices make a segment, so indices 2 and 3 below are the second one; the
    // code relies on at least four vertices being there.
    axisLineGeometry(*axis, unit, lines);
    // The second segment is the axis line.
    print(QString("line %1-%2\n")
              .arg(point(lines[2].x, lines[2].y, lines[2].z), point(lines[3].x, lines[3].y, lines[3].z)));
    std::vector<TextLabel> labels;
    // Only the labels' positions and number are printed, so a default font will do.
    appendAxisLabels(*axis, QFont(), labels);
    if (!labels.empty()) {
        // The first label is taken to be the axis name, so the order in which appendAxisLabels()
        // adds labels matters here.
        const QVector3D& p = labels.front().position;
        print(QString("name %1\n").arg(point(double(p.x()), double(p.y()), double(p.z()))));
    }
    if (args.contains("--dump"))
        print(QString("segments %1 ticks %2 labels %3\n").arg(lines.size() / 2).arg(axis->ticks().size()).arg(labels.size()));
    return 0;
}

int commandRuler(const QStringList& args)
{
    Point3d start{0, 0, 0}, end{0, 0, 0};
    double thickness = 0;
    if (!parsePoint(optionValue(args, "--start"), start) || !parsePoint(optionValue(args, "--end"), end) ||
        !parseNumber(optionValue(args, "--thickness"), thickness))
        return usage();
    CRulerObject ruler("ruler", nullptr, start, end, thickness, false, CRulerObject::kDefaultTickCount, Qt::red, false,
                       Qt::yellow, false, Qt::black, false, nullptr);
    // The ticks are computed before the geometry is built, since the ring segments counted under
    // --dump belong to them.
    ruler.computeTicks();
    RulerGeometry g;
    rulerGeometry(&ruler, g);
    // Both bounds start far outside any usual coordinate, so the first vertex replaces them.
    // Without vertices they would print as 1e+30 and -1e+30.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    // The set keeps one entry for each distinct normal, so the many vertices of a face collapse to
    // one. The output is in text order, not in face order.
    std::set<QString> normals;
    for (const VertexPN& v : g.solid) {
        const float p[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
        // Rounding to six decimals merges normals that differ only by float noise, and adding 0.0
        // turns -0 into 0. For example -1e-8 rounds to -0 and then prints as 0, so it does not
        // make a second entry beside a true 0.
        normals.insert(point(std::round(v.nx * 1e6) / 1e6 + 0.0, std::round(v.ny * 1e6) / 1e6 + 0.0,
                             std::round(v.nz * 1e6) / 1e6 + 0.0));
    }
    print(QString("solid vertices %1 in [%2,%3]x[%4,%5]x[%6,%7]\n")
              .arg(g.solid.size())
              .arg(number(double(lo[0])), number(double(hi[0])), number(double(lo[1])), number(double(hi[1])),
                   number(double(lo[2])), number(double(hi[2]))));
    QString list;
    for (const QString& n : normals)
        list += " " + n;
    print("normals" + list + "\n");
    // The first 24 vertices of g.lines are counted as the bar's 12 edges and the rest as major
    // rings, two vertices per segment. With 88 vertices this prints 12 edge and 32 major ring
    // segments. The 24 must follow any change in how rulerGeometry() orders or counts the edges.
    if (args.contains("--dump"))
        print(QString("edge segments %1 major ring segments %2 minor ring segments %3\n")
                  .arg(24 / 2)
                  .arg((g.lines.size() - 24) / 2)
                  .arg(g.minorTicks.size() / 2));
    return 0;
}

int commandMarker(const QStringList& args)
{
    const QString* box = optionValue(args, "--box");
    Point3d low{0, 0, 0}, high{0, 0, 0}, at{0, 0, 0};
    // Exactly one colon is required, so that sections 0 and 1 below are the whole of the two
    // corners.
    if (!box || box->count(':') != 1)
        return usage();
    // Named strings, because parsePoint() takes a pointer and a temporary has no address to pass.
    const QString a = box->section(':', 0, 0), b = box->section(':', 1, 1);
    if (!parsePoint(&a, low) || !parsePoint(&b, high) || !parsePoint(optionValue(args, "--at"), at))
        return usage();
    const Point3d end = markerPinEnd(at, BoundingBox::fromCorners(low, high));
    print(QString("pin %1-%2\n").arg(point(at), point(end)));
    return 0;
}

// The overlays' texture unit.
constexpr int kOverlayTextureUnit = 4;

int commandTitle(const QStringList& args)
{
    const QString* size = optionValue(args, "--size");
    const QString* text = optionValue(args, "--title");
    // "640x480" splits into two parts. A missing option or part becomes an empty string, which
    // converts to 0 and is refused by the test below.
    const QStringList wh = size ? size->split('x') : QStringList();
    const int w = wh.value(0).toInt(), h = wh.value(1).toInt();
    if (!text || w <= 0 || h <= 0)
        return usage();
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // The context has to be current on this thread for all the GL work that follows, up to
    // doneCurrent().
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "overlays3dtool: no OpenGL context (run under an X server)\n");
        return 1;
    }
    // versionFunctions() returns null when the context cannot offer the OpenGL 2.0 functions.
    auto* gl = context.versionFunctions<QOpenGLFunctions_2_0>();
    if (!gl || !gl->initializeOpenGLFunctions())
        return 1;
    int status = 0;
    {
        // The framebuffer lives in its own block so that its destructor runs while the context is
        // still current, before doneCurrent().
        QOpenGLFramebufferObject target(w, h);
        target.bind();
        gl->glViewport(0, 0, w, h);
        Zp5d::ShaderLibrary* library = Zp5d::ShaderLibrary::build(gl);
        if (!library || !library->isComplete())
            return 1;
        // The program is bound before its uniforms are set, since glUniform calls act on the bound
        // program.
        library->texture()->bind();
        QMatrix4x4 pixels;
        // One unit is one pixel with the origin at the bottom left, so y grows upwards here, while
        // the image rows below count from the top.
        pixels.ortho(0, float(w), 0, float(h), -1, 1);
        library->texture()->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, pixels);
        library->texture()->setUniformInt(Zp5d::UniformTextureUnit, kOverlayTextureUnit);
        gl->glFrontFace(GL_CCW);
        // The pixel scan below takes whatever is not white as text, so the background must be pure
        // white and the title colour must not be.
        gl->glClearColor(1, 1, 1, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        CTitleObject title(Qt::black, nullptr);
        title.setUserTitle(*text);
        if (const QString* sub = optionValue(args, "--subtitle"))
            title.setUserSubtitle(*sub);
        const QFont font = Zp5d::scaledFont0020(w, h);
        CRenderTitle renderer(gl);
        // Build() lays out the title for this font and size; Draw() and the layout read further
        // down depend on it.
        renderer.Build(title, font, w, h);
        renderer.Draw();
        const QImage image = target.toImage();
        // An inverted, empty box: the first text pixel sets all four sides, and right stays at -1
        // when there is none, which is tested below.
        int left = w, right = -1, top = h, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (image.pixelColor(x, y).rgb() != QColor(Qt::white).rgb()) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // Vertices 0 and 3 are used as the lower left and upper right corners. Rows are flipped:
        // with height 480 and y from 440 to 470 the quad covers rows 10 to 39, 30 rows in all. The
        // far edge is exclusive, hence the -1.
        const TitleVertex* q = renderer.layout().vertices;
        print(QString("quad columns %1..%2 rows %3..%4\n")
                  .arg(q[0].x)
                  .arg(q[3].x - 1)
                  .arg(h - int(q[3].y))
                  .arg(h - int(q[0].y) - 1));
        if (right < 0)
            print("text pixels none\n");
        else
            print(QString("text pixels columns %1..%2 rows %3..%4 centre x %5 line height %6\n")
                      .arg(left)
                      .arg(right)
                      .arg(top)
                      .arg(bottom)
                      .arg((left + right) / 2.0)
                      .arg(QFontMetrics(font).height()));
        // A failed save only sets the status, so that the release of the GL objects below still
        // runs.
        if (const QString* png = optionValue(args, "--png");
            png && !Zp5d::saveImageFileOrSay("overlays3dtool", image, *png, "PNG"))
            status = 1;
        // The renderer and the shader library give up their GL objects while the context is
        // current; the target is unbound before its destructor deletes it.
        renderer.Clear();
        Zp5d::ShaderLibrary::destroy();
        target.release();
    }
    context.doneCurrent();
    return status;
}

} // namespace

// Sets up the platform and the settings, then passes the words to one command, whose result is the
// exit status: 0 for success, 1 for failure, 2 for usage. The platform variable has to be set
// before the application object is built, because its constructor reads it; a value set by the
// user is kept.
int main(int argc, char** argv)
{
    // Only the title needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !(argc > 1 && std::string(argv[1]) == "title"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Taken before the application sees them: it would take "--title" as its own.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QGuiApplication app(argc, argv);
    // Its windows and contexts load the GL driver: kept to the exit.
    qAddPostRoutine(DW_keepGLDriverLoaded);
    // Done before any command runs, as the fonts and objects they use may consult the preferences.
    Zp5d::Settings::createAll();
    if (args.isEmpty())
        return usage();
    // "axes" without a file matches none of the later names and so reaches the usage text at the
    // end.
    if (args[0] == "axes" && args.size() >= 2)
        return commandAxes(args[1]);
    if (args[0] == "ruler-ticks")
        return commandRulerTicks(args);
    if (args[0] == "glyphs")
        return commandGlyphs();
    if (args[0] == "axis")
        return commandAxis(args);
    if (args[0] == "ruler")
        return commandRuler(args);
    if (args[0] == "marker")
        return commandMarker(args);
    if (args[0] == "title")
        return commandTitle(args);
    return usage();
}
