// render3dtool preview: the cut-plane window's flat view of one slice,
// painted off-screen (needs an X server).
#include <zp3d/cutview/cutplane_view.h>

#include <zp3d/render/cutplane_scene.h>
#include <zp3d/render/render_labels.h>
#include <zp3d/render/render_slice_preview.h>

#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/scene_types.h>
#include <zp3d/slice/slice.h>

#include <structuredb/kdb_structure.h>

#include <framework/errors/imagesave.h>

#include <QFile>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <memory>

using namespace Zp3d;

namespace {

void say(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

// Returns the structure ready for cutting, or null once the reason is on stderr, so the caller
// only has to turn null into an exit code. The path is encoded once for the file system, and the
// same bytes serve the reading and the messages.
std::unique_ptr<GDBStructure> readGeometry(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    KDBStructure structure;
    if (!QFile::exists(path) || !structure.readFile(name.constData())) {
        std::fprintf(stderr, "render3dtool: %s: not a readable structure file\n", name.constData());
        return nullptr;
    }
    GDBStructure* g = nullptr;
    // Success is judged by whether g was filled in; the status only supplies the text of the
    // message.
    const QKor::Error::Status status = GDBStructure::createFromStructure(path, structure, nullptr, &g);
    if (!g) {
        std::fprintf(stderr, "render3dtool: %s: %s\n", name.constData(), status.text());
        return nullptr;
    }
    return std::unique_ptr<GDBStructure>(g);
}

// Prints three lines for one axis: the values of the major ticks, the count of all ticks, and the
// count of major ticks whose label is not empty. The second number is a length, not an end
// coordinate.
void dumpTicks(const char* axis, double start, double length)
{
    const std::vector<AxisTick> ticks = previewAxisTicks(start, length);
    QString majors;
    int labels = 0;
    for (const AxisTick& t : ticks)
        if (t.major) {
            majors += ' ' + QString::number(t.value, 'g', 12);
            labels += t.label.isEmpty() ? 0 : 1;
        }
    say(QString("%1 majors%2\n%1 ticks %3\n%1 labels %4\n").arg(axis).arg(majors).arg(ticks.size()).arg(labels));
}

} // namespace

// Returns 2 for bad arguments, 1 when the file, the cut, the picture or the saving fails, and 0
// otherwise. Plane and size are checked before the file is read, so a mistyped option costs no
// loading.
int commandPreview(const QString& path, const QStringList& args)
{
    // Gives the word after the option, or an empty string when the option is absent or stands
    // last.
    auto value = [&](const char* option) -> QString {
        const int i = args.indexOf(QLatin1String(option));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    // --plane x=V, y=V or z=V: the coordinate plane; u and v the other two axes in order.
    const QString planeText = value("--plane");
    const QStringList planeParts = planeText.split('=');
    bool ok = planeParts.size() == 2;
    const double at = ok ? planeParts[1].toDouble(&ok) : 0.0;
    const QString axis = ok ? planeParts[0].trimmed().toLower() : QString();
    if (!ok || (axis != "x" && axis != "y" && axis != "z")) {
        std::fprintf(stderr, "usage: render3dtool preview FILE --plane x=V|y=V|z=V [--size WxH] [--dump-ticks]"
                             " [--png OUT.png]\n");
        return 2;
    }
    int width = 400, height = 300;
    if (!value("--size").isEmpty()) {
        const QStringList size = value("--size").split('x');
        // Both flags start false, so a size that does not split into exactly two parts fails the
        // same test as a bad number: "640x480" passes, "640" does not.
        bool okW = false, okH = false;
        if (size.size() == 2) {
            width = size[0].toInt(&okW);
            height = size[1].toInt(&okH);
        }
        if (!okW || !okH || width < 1 || height < 1) {
            std::fprintf(stderr, "render3dtool: --size wants WxH in pixels\n");
            return 2;
        }
    }
    std::unique_ptr<GDBStructure> g = readGeometry(path);
    if (!g)
        return 1;
    // Coefficients of the plane equation, hence the minus: y=0.2 becomes {0, 1, 0, -0.2}, that is
    // y - 0.2 = 0.
    double plane[4] = {0, 0, 0, -at};
    // These directions suit a z plane. An x plane replaces both, a y plane only v, so that neither
    // runs along the normal.
    Point3d u{1, 0, 0}, v{0, 1, 0};
    if (axis == "x") {
        plane[0] = 1;
        u = {0, 1, 0};
        v = {0, 0, 1};
    } else if (axis == "y") {
        plane[1] = 1;
        v = {0, 0, 1};
    } else {
        plane[2] = 1;
    }
    GDBPlanarStruct* planar = g->cutByPlane(plane, u, v, false);
    if (!planar) {
        std::fprintf(stderr, "render3dtool: the plane cuts nothing\n");
        return 1;
    }
    Slice slice(nullptr, planar, nullptr, CutplaneSettings());
    // The view shows a slice only together with the tool it was cut with; it
    // never reads the tool itself.
    int toolStandIn = 0;
    CutplaneView view;
    view.resize(width, height);
    view.scene()->regionColourType = 1;
    view.scene()->colouring = 1;
    view.setSlice(&slice, reinterpret_cast<CObjectCutplaneTool*>(&toolStandIn));
    const QImage image = view.grabFramebuffer();
    if (image.isNull()) {
        std::fprintf(stderr, "render3dtool: no picture (run under an X server)\n");
        return 1;
    }
    // Reached only once a picture was obtained; the spans come from the scene's own bounds.
    if (args.contains("--dump-ticks")) {
        const BoundingBox2D b = view.scene()->bounds();
        dumpTicks("horizontal", b.minU, b.maxU - b.minU);
        dumpTicks("vertical", b.minV, b.maxV - b.minV);
        say(QString("labels shown %1\n").arg(view.labels() ? view.labels()->auxiliaryLabels.size() : 0));
    }
    // Without --png the slice is still painted, and the command succeeds with nothing saved.
    const QString out = value("--png");
    if (!out.isEmpty() && !Zp5d::saveImageFileOrSay("render3dtool", image, out, "PNG"))
        return 1;
    view.setSlice(nullptr, nullptr);
    return 0;
}
