// render3dtool: the 3D renderers from the shell, in an off-screen GL context
// (run under an X server: xvfb-run -a render3dtool ...).
//   render3dtool region-chunks FILE [--draw solid|meshed|edges|solid-meshed|points] [--mesh face|element|volume]
//                              the chunks the region builders make for every region in one colour:
//                              per chunk its model, index count and unique vertex count
//   render3dtool pixel IMAGE X Y
//                              the RGBA value of one pixel of an image (y from the top)

#include <gdb_structure.h>
#include <render_region.h>

#include <kdb_structure.h>

#include <settings.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QStringList>

#include <cstdio>
#include <memory>

using namespace Zp3d;

namespace {

void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

int usage()
{
    std::fprintf(stderr,
                 "usage: render3dtool region-chunks FILE [--draw solid|meshed|edges|solid-meshed|points]"
                 " [--mesh face|element|volume]\n"
                 "       render3dtool pixel IMAGE X Y\n");
    return 2;
}

const QString* optionValue(const QStringList& args, const char* option)
{
    const int i = args.indexOf(QLatin1String(option));
    return i >= 0 && i + 1 < args.size() ? &args[i + 1] : nullptr;
}

// The geometry of a structure file; null (said why) when it cannot be built.
std::unique_ptr<GDBStructure> loadGeometry(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    KDBStructure structure;
    if (!QFile::exists(path) || !structure.readFile(name.constData())) {
        std::fprintf(stderr, "render3dtool: %s: not a readable structure file\n", name.constData());
        return nullptr;
    }
    GDBStructure* g = nullptr;
    const QKor::Error::Status status = GDBStructure::createFromStructure(path, structure, nullptr, &g);
    if (!g) {
        std::fprintf(stderr, "render3dtool: %s: %s\n", name.constData(), status.text());
        return nullptr;
    }
    return std::unique_ptr<GDBStructure>(g);
}

// A current context on an off-screen surface with the OpenGL 2.0 functions.
struct OffscreenGL {
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_2_0* gl = nullptr;

    bool create()
    {
        QSurfaceFormat format;
        format.setDepthBufferSize(24);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        if (!context.create() || !context.makeCurrent(&surface)) {
            std::fprintf(stderr, "render3dtool: no OpenGL context (run under an X server)\n");
            return false;
        }
        gl = context.versionFunctions<QOpenGLFunctions_2_0>();
        return gl && gl->initializeOpenGLFunctions();
    }
};

template <class Model>
void printChunks(const char* kind, Model* model, size_t vertexSize)
{
    for (const auto& list : {&model->chunks}) {
        for (const auto& chunk : *list) {
            chunk->vertexBuffer.bind();
            const int bytes = chunk->vertexBuffer.size();
            chunk->vertexBuffer.release();
            print(QString("%1: indexCount %2 unique %3\n").arg(kind).arg(chunk->indexCount).arg(bytes / int(vertexSize)));
        }
    }
}

int commandRegionChunks(const QString& path, const QStringList& args)
{
    OffscreenGL gl;
    if (!gl.create())
        return 1;
    std::unique_ptr<GDBStructure> g = loadGeometry(path);
    if (!g)
        return 1;
    const QString draw = optionValue(args, "--draw") ? *optionValue(args, "--draw") : QStringLiteral("solid");
    const QString mesh = optionValue(args, "--mesh") ? *optionValue(args, "--mesh") : QStringLiteral("face");
    CRenderRegion r(gl.gl);
    MeshCylinder everywhere; // a cylinder without length takes every node
    for (const GDBRegion* region : g->regions) {
        const bool meshed = draw == "meshed" || draw == "solid-meshed";
        if (meshed) {
            if (mesh == "element")
                r.addElementMesh(*g, *region, Qt::black);
            else if (mesh == "volume")
                r.addVolumeMesh(*g, *region, Qt::black, everywhere);
            else
                r.addFaceMesh(*g, *region, Qt::black);
        }
        if (draw == "solid" || draw == "solid-meshed")
            r.addSolidFaces(*g, *region, Qt::red, false);
        if (draw == "edges")
            r.addFeatureEdges(*g, *region, Qt::black);
        if (draw == "points")
            r.addNodePoints(*g, *region, Qt::black);
    }
    printChunks("solid", r.solid, sizeof(VertexPN));
    printChunks("line", r.line, sizeof(VertexP));
    printChunks("point", r.point, sizeof(VertexP));
    return 0;
}

int commandPixel(const QStringList& args)
{
    if (args.size() < 4)
        return usage();
    const QImage image(args[1]);
    bool okX = false, okY = false;
    const int x = args[2].toInt(&okX);
    const int y = args[3].toInt(&okY);
    if (image.isNull() || !okX || !okY || !image.valid(x, y)) {
        std::fprintf(stderr, "render3dtool: no pixel (%s, %s) in %s\n", qPrintable(args[2]), qPrintable(args[3]),
                     qPrintable(args[1]));
        return 1;
    }
    const QColor c = image.pixelColor(x, y);
    print(QString("%1 %2 %3 %4\n").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    if (args[0] == "pixel")
        return commandPixel(args);
    if (args.size() < 2)
        return usage();
    if (args[0] == "region-chunks")
        return commandRegionChunks(args[1], args);
    return usage();
}
