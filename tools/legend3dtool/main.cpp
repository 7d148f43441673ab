// legend3dtool: the 3D view's legends and rubber-band line from the shell.
//   legend3dtool contour-scale FILE QUANTITY [--log] continuous|banded [N] [--auto-min]
//       builds the geometry of a structure file and prints the contour legend's
//       scale of the quantity over its value range: shown range, step, ticks
//       with labels, and the colours
//   legend3dtool legend --kind region|vector --entries "#rrggbb:TEXT,..." [--border B]
//                       [--bg-type T] [--png OUT]
//       paints a legend picture and prints its size (and the content size)
//   legend3dtool rubberband --size WxH --from X,Y --to X,Y [--png OUT]
//       builds the rubber-band line in an off-screen GL context and prints the
//       image size, its quad and the number of set pixels
//   legend3dtool pixel FILE X Y
//       the RGBA value of one pixel of an image file

#include <zp3d/objects/object_legend.h>
#include <zp3d/render/render_legend.h>
#include <zp3d/render/render_rubber_band.h>

#include <zp3d/geometry/gdb_records.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/general.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <framework/errors/imagesave.h>
#include <platform/dw_gldriver.h>

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <memory>

using namespace Zp3d;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: legend3dtool contour-scale FILE QUANTITY [--log] continuous|banded [N] [--auto-min]\n"
                 "       legend3dtool legend --kind region|vector --entries \"#rrggbb:TEXT,...\" [--border B]"
                 " [--bg-type T] [--png OUT]\n"
                 "       legend3dtool rubberband --size WxH --from X,Y --to X,Y [--png OUT]\n"
                 "       legend3dtool pixel FILE X Y\n");
    return 2;
}

// Gives the word after the first occurrence of the name, or the fallback when the name is absent
// or comes last. The word is taken as it stands, even if it is itself an option: "--png --border"
// yields "--border".
QString option(const QStringList& args, const char* name, const QString& fallback = QString())
{
    const int i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

// "800x600" with separator x gives 800 and 600. Anything but two parts, such as "800" or "1x2x3",
// fails and leaves a and b alone; a part that is not a number fails too, but sets its output to 0.
bool pair(const QString& text, QChar separator, int& a, int& b)
{
    const QStringList parts = text.split(separator);
    bool ok1 = false, ok2 = false;
    if (parts.size() == 2) {
        a = parts[0].toInt(&ok1);
        b = parts[1].toInt(&ok2);
    }
    return ok1 && ok2;
}

// The least a Scene can be given as host outside the viewer: no journal, nothing to refresh, no
// normalised view.
class Host : public SceneHost {
public:
    Zp5d::Journal::CJournal* journal() const override { return nullptr; }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }
};

// Goes from the file to the built geometry, picks the quantity by name, takes its value range from
// a scene object and feeds that to the legend. Results go to stdout, and each failed step ends
// with 1 or the usage code.
int contourScale(const QStringList& args)
{
    if (args.size() < 4)
        return usage();
    // Kept in a variable because constData() points into it and is used for both the reading and
    // the message.
    const QByteArray path = QFile::encodeName(args[1]);
    KDBStructure file;
    if (!QFile::exists(args[1]) || !file.readFile(path.constData())) {
        std::fprintf(stderr, "legend3dtool: %s: not a readable structure file\n", path.constData());
        return 1;
    }
    GDBStructure* built = nullptr;
    const QKor::Error::Status status = GDBStructure::createFromStructure(args[1], file, nullptr, &built);
    // Owns the geometry from here, so the early returns below release it. Success is judged by the
    // pointer; the status only serves the message.
    std::unique_ptr<GDBStructure> g(built);
    if (!g) {
        Zp5d::reportError(status);
        return 1;
    }
    const GDBImpurity* quantity = nullptr;
    int index = -1;
    // Empty slots are skipped. The loop does not stop at a match, so of two quantities with the
    // same name the last one counts, and pointer and index stay a pair.
    for (size_t i = 0; i < g->impurities.size(); ++i)
        if (g->impurities[i] && g->impurities[i]->name == args[2]) {
            quantity = g->impurities[i];
            index = int(i);
        }
    if (!quantity) {
        std::fprintf(stderr, "legend3dtool: no quantity \"%s\"\n", qPrintable(args[2]));
        return 1;
    }
    // The range the view takes: over all materials, as the structure object gives it.
    Host host;
    // Declared after the host and therefore destroyed before it, so the host's address is good for
    // the scene's whole life.
    Scene scene(&host);
    // g is empty after release() and must not be used again. quantity still points into the
    // geometry, which has to live until the legend is done.
    auto* structure = new CObjectStruct(&scene, g.release(), nullptr);
    const double minimum = structure->impurityMinimum(index, 0);
    const double maximum = structure->impurityMaximum(index, 0);
    const bool log = args.contains("--log");
    const bool automatic = args.contains("--auto-min");
    // The pattern is anchored, so only the exact words match. The position is kept because the
    // number of bands is the word that follows.
    const int kindAt = args.indexOf(QRegularExpression("^(continuous|banded)$"));
    if (kindAt < 0)
        return usage();
    CContourLegendObject legend(nullptr, 3, nullptr);
    if (args[kindAt] == "continuous") {
        legend.updateContinuous(800, 600, *quantity, minimum, maximum, log, 0, automatic);
    } else {
        // toInt gives 0 for a word that is not a number, so "banded" at the end and "banded --log"
        // both fall back to 10 bands, while "banded 6" gives 6.
        const int bands = kindAt + 1 < args.size() ? args[kindAt + 1].toInt() : 0;
        legend.updateBanded(800, 600, *quantity, minimum, maximum, log, 0,
                            bands > 0 ? bands : 10, automatic);
    }
    std::printf("title %s\n", qPrintable(legend.title()));
    std::printf("minShown %.10g maxShown %.10g step %.10g\n", legend.minShown(), legend.maxShown(), legend.step());
    std::printf("ticks %zu\n", legend.ticks().size());
    for (size_t i = 0; i < legend.ticks().size(); ++i)
        std::printf("tick %.10g \"%s\"\n", legend.ticks()[i],
                    i < legend.labels().size() ? qPrintable(legend.labels()[i]) : "");
    std::printf("colours %zu\n", legend.colors().size());
    for (const QColor& c : legend.colors())
        std::printf("colour %s\n", qPrintable(c.name()));
    return 0;
}

// A legend with the entries given on the command line.
class CommandLineLegend : public CRegionLegendObject {
public:
    // Works out the legend's size from its font, title and entries, with the list from the command
    // line in place of a scene's regions.
    CommandLineLegend(int kind, std::vector<LegendEntry> list) : CRegionLegendObject(nullptr, 3, nullptr), mKind(kind)
    {
        // The parameter is emptied by the move; everything below must use mEntries.
        mEntries = std::move(list);
        mTitle = kind == PaintVector ? QStringLiteral("E") : QStringLiteral("Regions:");
        const QFontMetrics fm(mFont);
        int widest = 0;
        for (const LegendEntry& e : mEntries)
            widest = std::max(widest, fm.horizontalAdvance(e.text));
        // The wider of title and entries wins. With a title 60 wide, a swatch of 20 and a widest
        // text of 50 this is max(70, 85) = 85. Without entries, widest stays 0.
        mWidth = std::max(fm.horizontalAdvance(mTitle) + 10, swatchSize() + widest + 15);
        // One row per entry plus the title line and a margin: three rows of 20 and a font height
        // of 16 make 60 + 16 + 15 = 91.
        mHeight = int(mEntries.size()) * entryHeight() + fm.height() + 15;
        mAvailable = true;
    }
    int kind() const override { return mKind; }
    const std::vector<LegendEntry>& entries() const override { return mEntries; }

private:
    int mKind;
    std::vector<LegendEntry> mEntries;
};

int legend(const QStringList& args)
{
    const QString kind = option(args, "--kind", "region");
    std::vector<LegendEntry> entries;
    // Commas separate the entries, so a text cannot contain one; empty pieces are dropped.
    for (const QString& item : option(args, "--entries").split(',', Qt::SkipEmptyParts)) {
        // The first colon divides colour and text, so later ones belong to the text:
        // "#ff0000:Gate: top" gives the text "Gate: top".
        const int colon = item.indexOf(':');
        if (colon < 0)
            return usage();
        entries.push_back({QColor(item.left(colon)), item.mid(colon + 1)});
    }
    // Any kind other than "vector" is painted as a region legend.
    CommandLineLegend legend(kind == "vector" ? PaintVector : PaintRegion, entries);
    // The default is turned into text so that it takes the same path as a given value. A value
    // that is not a number becomes 0.
    const int border = option(args, "--border", QString::number(legendBorderWidth())).toInt();
    const int type = option(args, "--bg-type", QString::number(legendBackgroundType())).toInt();
    const QImage image = paintLegendImage(legend, border, type);
    std::printf("content %dx%d\nsize %dx%d\n", legend.width(), legend.height(), image.width(), image.height());
    const QString png = option(args, "--png");
    if (!png.isEmpty() && !Zp5d::saveImageFileOrSay("legend3dtool", image, png, "PNG"))
        return 1;
    return 0;
}

// The steps depend on each other: surface, context, making it current, functions, and only then
// the band, which draws through those functions.
int rubberBand(const QStringList& args)
{
    int w = 0, h = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A missing option arrives here as an empty text, which pair() refuses, so all three options
    // are required.
    if (!pair(option(args, "--size"), 'x', w, h) || !pair(option(args, "--from"), ',', x0, y0) ||
        !pair(option(args, "--to"), ',', x1, y1))
        return usage();
    // The format has to be set before create() on both surface and context; later changes have no
    // effect on what was created. The functions requested below are those of OpenGL 2.0.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 0);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "legend3dtool: no OpenGL context\n");
        return 1;
    }
    auto* gl = context.versionFunctions<QOpenGLFunctions_2_0>();
    if (!gl || !gl->initializeOpenGLFunctions()) {
        std::fprintf(stderr, "legend3dtool: no OpenGL 2.0 functions\n");
        return 1;
    }
    int set = 0;
    // Declared outside the block because the pixels are counted and saved after the band is gone.
    QImage image;
    {
        // The block makes the band end while the context is still current, as releasing GL objects
        // requires.
        CRenderRubberBand band(gl);
        band.setLine(QPoint(x0, y0), QPoint(x1, y1));
        band.setOn(true);
        // Line and on state come first; the image and vertices read below are those after this
        // update.
        band.Update(w, h);
        image = band.image();
        // Points into the band's own data, so it is read before Clear(). Floats 0, 1 and 12, 13
        // are printed as the two corners of the quad.
        const float* v = band.vertices();
        std::printf("image %dx%d\nquad (%g,%g)-(%g,%g)\n", image.width(), image.height(), double(v[0]),
                    double(v[1]), double(v[12]), double(v[13]));
        band.Clear();
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            set += image.pixelColor(x, y).alpha() != 0 ? 1 : 0;
    std::printf("set pixels %d\n", set);
    const QString png = option(args, "--png");
    if (!png.isEmpty() && !Zp5d::saveImageFileOrSay("legend3dtool", image, png, "PNG"))
        return 1;
    context.doneCurrent();
    return 0;
}

int pixel(const QStringList& args)
{
    // The list still has the command word in front, so FILE X Y makes four.
    if (args.size() != 4)
        return usage();
    const QImage image(args[1]);
    const int x = args[2].toInt();
    const int y = args[3].toInt();
    // Coordinates count from 0 at the top left, so in a 10 by 10 image 9 is the last valid one. An
    // unreadable file gives a null image and ends here too.
    if (image.isNull() || !image.valid(x, y)) {
        std::fprintf(stderr, "legend3dtool: no pixel (%d, %d) in %s\n", x, y, qPrintable(args[1]));
        return 1;
    }
    const QColor c = image.pixelColor(x, y);
    std::printf("%d %d %d %d\n", c.red(), c.green(), c.blue(), c.alpha());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the commands run: font metrics, surfaces and GL contexts all need the
    // application object.
    QGuiApplication app(argc, argv);
    // Its windows and contexts load the GL driver: kept to the exit.
    qAddPostRoutine(DW_keepGLDriverLoaded);
    Zp5d::Settings::createAll();
    // Drops the program name, so args[0] is the command and its own arguments start at 1. Options
    // that Qt handles itself, such as -platform, are already taken out.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    if (args[0] == "contour-scale")
        return contourScale(args);
    if (args[0] == "legend")
        return legend(args);
    if (args[0] == "rubberband")
        return rubberBand(args);
    if (args[0] == "pixel")
        return pixel(args);
    return usage();
}
