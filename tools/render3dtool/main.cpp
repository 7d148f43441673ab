// render3dtool: the 3D renderers from the shell, in an off-screen GL context
// (run under an X server: xvfb-run -a render3dtool ...).
//   render3dtool region-chunks FILE [--draw solid|meshed|edges|solid-meshed|points] [--mesh face|element|volume]
//                              the chunks the region builders make for every region in one colour:
//                              per chunk its model, index count and unique vertex count
//   render3dtool bands FILE --quantity NAME --levels L0,L1,...
//                              the first region's faces in stepped bands of the levels (one palette
//                              colour per level): the face area of each band and the total isoline
//                              length (every isoline piece counts twice, once from each side)
//   render3dtool render FILE OUT.png [W H] [--pick X,Y] [--face-pick X,Y]
//                              a 3D view of the structure painted off-screen and written as PNG
//                              (default 400 by 300); then the object under a pixel (y from the
//                              top) or the face of the region there with its normal
//                              --dump-axes prints each axis's division and major tick values
//   render3dtool slice FILE --plane A,B,C,D [--quantity NAME --levels L0,L1,...] [--draw solid|meshed|edges]
//                      [--png OUT.png]
//                              the slice of the plane A x + B y + C z + D = 0 (unit normal) as the 3D view
//                              builds it: with levels, the face area of each stepped band; the largest
//                              distance of a slice vertex from the plane once placed by the plane
//                              matrix; for a structure without volume elements the slice texture
//                              (written to OUT.png; a volume cut refuses --png with exit 1)
//   render3dtool preview FILE --plane x=V|y=V|z=V [--size WxH] [--dump-ticks] [--png OUT.png]
//                              the cut-plane window's flat view of the slice in region colours
//                              (default 400x300); with --dump-ticks each axis's major values, tick
//                              count and label count
//   render3dtool print FILE --pdf OUT.pdf [--dpi D]
//                              the 3D view of the structure printed into a PDF file as File Print does
//                              (default 150 dots per inch)
//   render3dtool pixel IMAGE X Y
//                              the RGBA value of one pixel of an image (y from the top)

#include <zp3d/render/fixed_scale_legend.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_axes.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/overlay_objects.h>
#include <zp3d/render/render_region.h>
#include <zp3d/render/render_slice.h>
#include <zp3d/scene/display_mode.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/scene/scene_types.h>
#include <zp3d/slice/slice.h>
#include <zp3d/view/view3d.h>
#include <zp3d/view/view_save.h>

#include <zp3d/fixtures/offscreen_view.h>
#include <framework/views/shaderlibrary.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>

#include <framework/errors/imagesave.h>
#include <platform/dw_gldriver.h>

#include <QFile>
#include <QApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLFramebufferObject>
#include <QOpenGLContext>
#include <QOpenGLTexture>
#include <QOpenGLFunctions_2_0>
#include <QPrinter>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <memory>

using namespace Zp3d;

namespace {

void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

int usage()
{
    std::fprintf(stderr,
                 "usage: render3dtool region-chunks FILE [--draw solid|meshed|edges|solid-meshed|points]"
                 " [--mesh face|element|volume]\n"
                 "       render3dtool bands FILE --quantity NAME --levels L0,L1,...\n"
                 "       render3dtool render FILE OUT.png [W H] [--pick X,Y] [--face-pick X,Y] [--dump-axes]\n"
                 "       render3dtool slice FILE --plane A,B,C,D [--quantity NAME --levels L0,L1,...]"
                 " [--draw solid|meshed|edges] [--png OUT.png]\n"
                 "       render3dtool preview FILE --plane x=V|y=V|z=V [--size WxH] [--dump-ticks] [--png OUT.png]\n"
                 "       render3dtool print FILE --pdf OUT.pdf [--dpi D]\n"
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

template <class Vertex>
std::vector<Vertex> chunkSequence(ModelChunk& chunk)
{
    chunk.vertexBuffer.bind();
    std::vector<Vertex> unique(size_t(chunk.vertexBuffer.size()) / sizeof(Vertex));
    chunk.vertexBuffer.read(0, unique.data(), int(unique.size() * sizeof(Vertex)));
    chunk.vertexBuffer.release();
    chunk.indexBuffer.bind();
    std::vector<uint32_t> indices(size_t(chunk.indexBuffer.size()) / 4);
    chunk.indexBuffer.read(0, indices.data(), int(indices.size() * 4));
    chunk.indexBuffer.release();
    std::vector<Vertex> out;
    out.reserve(indices.size());
    for (uint32_t i : indices)
        if (i < unique.size())
            out.push_back(unique[i]);
    return out;
}

int commandBands(const QString& path, const QStringList& args)
{
    const QString* quantity = optionValue(args, "--quantity");
    const QString* levelText = optionValue(args, "--levels");
    if (!quantity || !levelText)
        return usage();
    std::vector<double> levels;
    for (const QString& t : levelText->split(',')) {
        bool ok = false;
        levels.push_back(t.toDouble(&ok));
        if (!ok)
            return usage();
    }
    OffscreenGL gl;
    if (!gl.create())
        return 1;
    std::unique_ptr<GDBStructure> g = loadGeometry(path);
    if (!g)
        return 1;
    const int index = g->impurityIndex(*quantity, false);
    if (index < 0 || g->regions.empty()) {
        std::fprintf(stderr, "render3dtool: no quantity %s or no region\n", qPrintable(*quantity));
        return 1;
    }
    // Distinct colours, one per band.
    std::vector<QColor> palette;
    for (size_t j = 0; j < levels.size(); ++j)
        palette.push_back(QColor::fromHsv(int(300 * j / std::max<size_t>(levels.size(), 1)), 255, 255));
    FixedScaleLegend legend(levels, palette);
    CRenderRegion r(gl.gl);
    r.addSteppedFaces(*g, *g->regions.front(), legend, index, false);
    std::map<QRgb, double> area;
    for (auto& chunk : r.blendedSolid->chunks) {
        const std::vector<VertexPNC> t = chunkSequence<VertexPNC>(*chunk);
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Point3d a{t[i].x, t[i].y, t[i].z};
            const Point3d e1 = Point3d::subtract({t[i + 1].x, t[i + 1].y, t[i + 1].z}, a);
            const Point3d e2 = Point3d::subtract({t[i + 2].x, t[i + 2].y, t[i + 2].z}, a);
            const Point3d n = Point3d::cross(e1, e2);
            area[QColor::fromRgbF(double(t[i].r), double(t[i].g), double(t[i].b)).rgb()] +=
                0.5 * std::sqrt(Point3d::dot(n, n));
        }
    }
    QString line = "band areas";
    for (const QColor& c : palette)
        line += QString(" %1").arg(area[c.rgb()], 0, 'g', 6);
    print(line + "\n");
    double length = 0.0;
    for (auto& chunk : r.line->chunks) {
        const std::vector<VertexP> v = chunkSequence<VertexP>(*chunk);
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            length += std::sqrt(double((v[i + 1].x - v[i].x) * (v[i + 1].x - v[i].x) +
                                       (v[i + 1].y - v[i].y) * (v[i + 1].y - v[i].y) +
                                       (v[i + 1].z - v[i].z) * (v[i + 1].z - v[i].z)));
    }
    print(QString("isoline length %1\n").arg(length, 0, 'g', 6));
    return 0;
}

std::vector<double> numberList(const QString& text, bool* ok)
{
    std::vector<double> out;
    *ok = true;
    for (const QString& t : text.split(',')) {
        bool good = false;
        out.push_back(t.toDouble(&good));
        *ok = *ok && good;
    }
    return out;
}

template <class Vertex>
std::vector<Vertex> sliceVertices(ArrayChunk& chunk)
{
    chunk.vertexBuffer.bind();
    std::vector<Vertex> out(size_t(chunk.vertexCount));
    chunk.vertexBuffer.read(0, out.data(), int(out.size() * sizeof(Vertex)));
    chunk.vertexBuffer.release();
    return out;
}

int commandSlice(const QString& path, const QStringList& args)
{
    const QString* planeText = optionValue(args, "--plane");
    if (!planeText)
        return usage();
    bool ok = false;
    const std::vector<double> p = numberList(*planeText, &ok);
    if (!ok || p.size() != 4)
        return usage();
    std::vector<double> levels;
    if (const QString* levelText = optionValue(args, "--levels")) {
        levels = numberList(*levelText, &ok);
        if (!ok)
            return usage();
    }
    const QString draw = optionValue(args, "--draw") ? *optionValue(args, "--draw") : QStringLiteral("solid");
    const int drawMode = draw == "meshed" ? 1 : draw == "edges" ? 2 : 0;
    OffscreenGL gl;
    if (!gl.create())
        return 1;
    std::unique_ptr<GDBStructure> g = loadGeometry(path);
    if (!g)
        return 1;
    const double plane[4] = {p[0], p[1], p[2], p[3]};
    // In-plane axes: the coordinate axes the plane does not face.
    const Point3d n{p[0], p[1], p[2]};
    Point3d u{1, 0, 0};
    if (std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z))
        u = {0, 1, 0};
    u = Point3d::subtract(u, Point3d::scale(n, Point3d::dot(u, n)));
    u = Point3d::scale(u, 1.0 / std::sqrt(Point3d::dot(u, u)));
    const Point3d v = Point3d::cross(n, u);
    GDBPlanarStruct* planar = g->cutByPlane(plane, u, v, false);
    if (!planar) {
        std::fprintf(stderr, "render3dtool: the plane cuts nothing\n");
        return 1;
    }
    Slice slice(nullptr, planar, nullptr, CutplaneSettings());
    CDisplayMode mode(nullptr, nullptr);
    mode.setDrawMode(drawMode);
    int quantity = -1;
    std::vector<QColor> palette;
    for (size_t j = 0; j < levels.size(); ++j)
        palette.push_back(QColor::fromHsv(int(300 * j / std::max<size_t>(levels.size(), 1)), 255, 255));
    FixedScaleLegend legend(levels, palette);
    legend.setAvailable(true);
    if (const QString* name = optionValue(args, "--quantity")) {
        for (size_t i = 0; i < planar->quantities.size(); ++i)
            if (planar->quantities[i]->name == *name)
                quantity = int(i);
        if (quantity < 0) {
            std::fprintf(stderr, "render3dtool: no quantity %s in the slice\n", qPrintable(*name));
            return 1;
        }
        if (!levels.empty()) {
            mode.setContourDisplayOn(true);
            mode.setContourType(1);
        }
    }
    CRenderSlice renderer(gl.gl);
    renderer.planeMatrix() = SlicePlaneMatrix(*planar);
    renderer.Build(&slice, &legend, quantity, mode);

    if (planar->kind() == 0) {
        print(QString("surface cut: texture %1 x %1\n").arg(kSliceTextureSize));
        if (const QString* out = optionValue(args, "--png")) {
            QOpenGLTexture* texture = renderer.textureModel->texture;
            QImage image(kSliceTextureSize, kSliceTextureSize, QImage::Format_RGBA8888);
            texture->bind();
            gl.gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
            texture->release();
            // Texture rows run from t = 0; the picture shows ymax at the top.
            if (!Zp5d::saveImageFileOrSay("render3dtool", image, *out))
                return 1;
        }
        return 0;
    }
    // A volume cut is drawn from geometry, not from a texture: there is no
    // picture to write, and an output asked for must not silently stay away.
    if (const QString* out = optionValue(args, "--png")) {
        std::fprintf(stderr, "render3dtool: %s not written: --png writes the slice texture of a surface cut, "
                             "and this plane makes a volume cut\n",
                     qPrintable(*out));
        return 1;
    }
    if (!levels.empty()) {
        std::map<QRgb, double> area;
        for (auto& chunk : renderer.blendedSolidModel->chunks) {
            const std::vector<VertexPNC> t = sliceVertices<VertexPNC>(*chunk);
            for (size_t i = 0; i + 2 < t.size(); i += 3)
                area[QColor::fromRgbF(double(t[i].r), double(t[i].g), double(t[i].b)).rgb()] +=
                    0.5 * std::fabs(double(t[i + 1].x - t[i].x) * double(t[i + 2].y - t[i].y) -
                                    double(t[i + 2].x - t[i].x) * double(t[i + 1].y - t[i].y));
        }
        QString line = "band areas";
        for (const QColor& c : palette)
            line += QString(" %1").arg(area[c.rgb()], 0, 'g', 6);
        print(line + "\n");
    }
    double worst = 0.0;
    auto check = [&](float x, float y, float z) {
        const QVector3D m = renderer.planeMatrix().map(QVector3D(x, y, z));
        worst = std::max(worst, std::fabs(p[0] * m.x() + p[1] * m.y() + p[2] * m.z() + p[3]));
    };
    for (auto& chunk : renderer.solidModel->chunks)
        for (const VertexPN& q : sliceVertices<VertexPN>(*chunk))
            check(q.x, q.y, q.z);
    for (auto& chunk : renderer.blendedSolidModel->chunks)
        for (const VertexPNC& q : sliceVertices<VertexPNC>(*chunk))
            check(q.x, q.y, q.z);
    print(QString("max |n.p+d| %1 (%2)\n").arg(worst, 0, 'g', 3).arg(worst < 1e-6 ? "< 1e-6" : "too far"));
    return 0;
}

bool pixelOption(const QStringList& args, const char* option, QPoint& pixel)
{
    const QString* text = optionValue(args, option);
    if (!text)
        return false;
    const QStringList xy = text->split(',');
    bool okX = false, okY = false;
    if (xy.size() == 2)
        pixel = QPoint(xy[0].toInt(&okX), xy[1].toInt(&okY));
    return okX && okY;
}

void dumpAxes(Scene* scene)
{
    auto* axes = dynamic_cast<CAxisContainerObject*>(scene->axes());
    for (int i = 0; axes && i < 3; ++i) {
        const CAxisObject* axis = axes->axis(i);
        QString line = QString("%1 division %2 majors").arg(axis->labelText(), QString::number(axis->division(), 'g', 7));
        for (const AxisTick& t : axis->ticks())
            if (t.major)
                line += " " + QString::number(t.value, 'g', 7);
        print(line + "\n");
    }
}

// An off-screen context with the shaders, and the structure at path read;
// false (the reason on stderr for an unreadable file) when either fails.
bool openForDrawing(Fixtures::OffscreenViewManager& manager, const QString& path, KDBStructure& structure)
{
    if (!manager.createContext("render3dtool") || !Zp5d::ShaderLibrary::build(&manager))
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (!QFile::exists(path) || !structure.readFile(name.constData())) {
        std::fprintf(stderr, "render3dtool: %s: not a readable structure file\n", name.constData());
        return false;
    }
    return true;
}

int commandRender(const QString& path, const QStringList& args)
{
    if (args.size() < 3)
        return usage();
    const QString out = args[2];
    int w = 400;
    int h = 300;
    if (args.size() >= 5 && !args[3].startsWith("--")) {
        w = args[3].toInt();
        h = args[4].toInt();
        if (w <= 0 || h <= 0)
            return usage();
    }
    Fixtures::OffscreenViewManager manager;
    KDBStructure structure;
    if (!openForDrawing(manager, path, structure))
        return 1;
    int status = 0;
    {
        View view(&manager, w, h);
        view.resize(w, h);
        if (!view.scene()->loadStructure(path, &structure, nullptr)) {
            std::fprintf(stderr, "render3dtool: %s: the structure cannot be shown\n", QFile::encodeName(path).constData());
            status = 1;
        } else {
            view.render();
            const QImage image = view.resolveFramebuffer()->toImage();
            if (!Zp5d::saveImageFileOrSay("render3dtool", image, out, "PNG"))
                status = 1;
            if (args.contains("--dump-axes"))
                dumpAxes(view.scene());
            QPoint pixel;
            if (pixelOption(args, "--pick", pixel)) {
                CObject* object = view.pickObject(pixel);
                print(object ? QString("%1 %2 (type %3)\n")
                                   .arg(object->type() == ObjectRegion ? "region" : "object")
                                   .arg(object->name())
                                   .arg(object->type())
                             : QString("none\n"));
            }
            if (pixelOption(args, "--face-pick", pixel)) {
                auto* region = dynamic_cast<CObjectRegion*>(view.pickObject(pixel));
                Point3d point{0, 0, 0};
                GDBFace* face = region ? view.pickFaceAt(pixel, region, false, point) : nullptr;
                if (!face)
                    print("none\n");
                else
                    print(QString("face %1 normal (%2, %3, %4) at (%5, %6, %7)\n")
                              .arg(face->id())
                              .arg(face->normal().x)
                              .arg(face->normal().y)
                              .arg(face->normal().z)
                              .arg(point.x)
                              .arg(point.y)
                              .arg(point.z));
            }
        }
    }
    Zp5d::ShaderLibrary::destroy();
    return status;
}

int commandPrint(const QString& path, const QStringList& args)
{
    const QString* out = optionValue(args, "--pdf");
    if (!out)
        return usage();
    const QString* dpi = optionValue(args, "--dpi");
    Fixtures::OffscreenViewManager manager;
    KDBStructure structure;
    if (!openForDrawing(manager, path, structure))
        return 1;
    View view(&manager, 400, 300);
    view.resize(400, 300);
    if (!view.scene()->loadStructure(path, &structure, nullptr)) {
        std::fprintf(stderr, "render3dtool: %s: the structure cannot be shown\n", QFile::encodeName(path).constData());
        return 1;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*out);
    printer.setResolution(dpi ? dpi->toInt() : 150);
    if (!printView(view, printer))
        return 1;
    std::printf("printed %s\n", qPrintable(*out));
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

int commandPreview(const QString& path, const QStringList& args);

int main(int argc, char** argv)
{
    // Reading a pixel needs no display.
    if (argc > 1 && std::string(argv[1]) == "pixel" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Its windows and contexts load the GL driver: kept to the exit.
    qAddPostRoutine(DW_keepGLDriverLoaded);
    Zp5d::Settings::createAll();
    installOverlayObjects();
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
    if (args[0] == "bands")
        return commandBands(args[1], args);
    if (args[0] == "render")
        return commandRender(args[1], args);
    if (args[0] == "slice")
        return commandSlice(args[1], args);
    if (args[0] == "preview")
        return commandPreview(args[1], args);
    if (args[0] == "print")
        return commandPrint(args[1], args);
    return usage();
}
