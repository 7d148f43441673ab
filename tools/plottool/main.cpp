// plottool: the shared plot utilities from the shell.
//   plottool ticks MIN MAX COUNT      round tick values and their labels
//   plottool labels VALUE...          labels of a value list, plain and rich text
//   plottool super LABEL              e-notation as a superscript power of ten
//   plottool palette TYPE COUNT       a contour palette
//   plottool wavelength NM...         colours of light wavelengths
//   plottool name ID...               structure parameter names (plottool names: all)
//   plottool beam NAME                short name of a beam quantity
//   plottool font WIDTH HEIGHT [PT]   plot fonts for a drawing area, from the factory
//                                     plot font preference (or PT points)
//   plottool demo

#include <framework/plotutils/junknames.h>
#include <framework/plotutils/palettes.h>
#include <framework/plotutils/scaledfonts.h>
#include <framework/settings/store.h>
#include <framework/plotutils/ticks.h>
#include <framework/settings/viewprefs.h>

#include <QGuiApplication>
#include <QString>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Zp5d;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: plottool ticks MIN MAX COUNT\n"
                 "       plottool labels VALUE...\n"
                 "       plottool super LABEL\n"
                 "       plottool palette TYPE COUNT\n"
                 "       plottool wavelength NM...\n"
                 "       plottool name ID...\n"
                 "       plottool names\n"
                 "       plottool beam NAME\n"
                 "       plottool font WIDTH HEIGHT [PT]\n"
                 "       plottool demo\n");
    return 2;
}

// Accepts the text only if all of it is a number: end equal to text means nothing was read, as
// with an empty string, and a remaining character rejects "12x". errno is cleared first because
// strtod() sets it on a range error, as with 1e999, but does not reset it. out is written even on
// failure.
bool toDouble(const char* text, double& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE) {
        std::fprintf(stderr, "plottool: not a number: '%s'\n", text);
        return false;
    }
    return true;
}

// Both limits are inclusive, and callers choose them so that their later cast to int or unsigned
// keeps the value. The ERANGE test matters where long is no wider than int: an overflow is then
// clamped to a value inside the limits and only errno shows it.
bool toLong(const char* text, long minimum, long maximum, long& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || out < minimum || out > maximum) {
        std::fprintf(stderr, "plottool: not an integer from %ld to %ld: '%s'\n", minimum, maximum, text);
        return false;
    }
    return true;
}

void showLabels(const std::vector<double>& values)
{
    // The whole list is formatted in one call rather than value by value, and labels[i] belongs to
    // values[i].
    const std::vector<QString> labels = formatTickLabels(values);
    for (size_t i = 0; i < values.size(); ++i)
        std::printf("  %-24.17g label \"%s\"  rich \"%s\"\n", values[i], qPrintable(labels[i]),
                    qPrintable(exponentToSuperscript(labels[i])));
}

// The summary line uses the short %g form; showLabels() then repeats the same values in full
// precision with their labels.
void ticks(double minimum, double maximum, unsigned count)
{
    const std::vector<double> values = niceTickValues(minimum, maximum, count);
    std::printf("%g %g %u ->", minimum, maximum, count);
    for (double v : values)
        std::printf(" %g", v);
    std::printf("\n");
    showLabels(values);
}

void palette(int type, unsigned count)
{
    const std::vector<QColor> colors = makePalette(type, count);
    // The number requested and the number made are printed separately, so a difference between
    // them is visible.
    std::printf("palette type %d, %u colour(s) requested, %zu made:\n", type, count, colors.size());
    for (size_t i = 0; i < colors.size(); ++i)
        std::printf("  %3zu  %s  (%3d, %3d, %3d)\n", i, qPrintable(colors[i].name()), colors[i].red(),
                    colors[i].green(), colors[i].blue());
}

void wavelength(float nm)
{
    const QColor c = wavelengthToColor(nm);
    std::printf("  %7.1f nm  %s  (%.4f, %.4f, %.4f)\n", nm, qPrintable(c.name()), c.redF(), c.greenF(), c.blueF());
}

// Fonts need the application object; the tool draws nothing, so it does not
// need a display either.
void fonts(int argc, char** argv, int width, int height, double points)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application keeps a reference to argc, here this function's own parameter, which
    // outlives it. A process can have only one application object at a time.
    QGuiApplication app(argc, argv);
    // The preferences at their factory values; the store is not read.
    Settings::createAll();
    Settings::TItem<QFont>& item = Settings::CProperties::instance()->font();
    // Zero, the default of the caller, or a negative size keeps the font preference as it is;
    // setPointSizeF() needs a positive one.
    if (points > 0) {
        QFont font = item.value();
        font.setPointSizeF(points);
        // The scaled font functions take only the width and height, so the size reaches them by
        // way of the preference and must be stored before they are called.
        item.setValue(font);
    }
    const QFont source = item.value();
    struct Routine {
        const char* name;
        QFont (*scaled)(int, int);
    };
    // A further font function of the same signature needs only another entry here; the loop below
    // prints them all.
    const Routine routines[] = {
        {"scaledFont0006", scaledFont0006}, {"scaledFont0012", scaledFont0012}, {"scaledFont0015", scaledFont0015},
        {"scaledFont0017", scaledFont0017}, {"scaledFont0020", scaledFont0020}, {"scaledFont0024", scaledFont0024},
    };
    // pointSizeF() is -1 for a font whose size was set in pixels.
    std::printf("source \"%s\" %g pt, drawing area %d x %d:\n", qPrintable(source.family()), source.pointSizeF(),
                width, height);
    for (const Routine& r : routines)
        std::printf("  %-15s %.9g pt\n", r.name, r.scaled(width, height).pointSizeF());
    // Outside the table because it takes no drawing area.
    std::printf("  %-15s %.9g pt\n", "fixedFont80", fixedFont80().pointSizeF());
}

// Runs the same helpers as the commands on fixed input. The fonts come last, with 10 points given,
// so their source size does not depend on the preference.
int demo(int argc, char** argv)
{
    std::printf("Tick values and labels:\n");
    ticks(0.13, 0.87, 5);
    ticks(0, 100, 5);
    // Small values around zero, to show the labels where e-notation is likely to matter.
    ticks(-2e-6, 2e-6, 5);
    std::printf("Labels of 1e-20 and 2.5e-20:\n");
    showLabels({1e-20, 2.5e-20});
    std::printf("Contour palettes:\n");
    palette(1, 9);
    palette(2, 4);
    std::printf("Wavelength colours:\n");
    for (float nm : {379.0f, 450.0f, 500.0f, 560.0f, 645.0f, 780.0f})
        wavelength(nm);
    std::printf("Parameter names:\n");
    for (int id : {-1, 0, 3, 94, 969, 1204})
        std::printf("  %5d  %s\n", id, qPrintable(junkParameterName(id)));
    std::printf("Beam names:\n");
    for (const char* name : {"Light intensity (Beam #3)", "X(Beam #3)"})
        std::printf("  \"%s\" -> \"%s\"\n", name, qPrintable(beamDisplayName(QString::fromUtf8(name))));
    std::printf("Scaled fonts:\n");
    fonts(argc, argv, 1000, 800, 10);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "ticks" && argc == 5) {
        double minimum, maximum;
        long count;
        // Evaluation stops at the first bad argument, so the three variables are used only when
        // all of them have been set.
        if (!toDouble(argv[2], minimum) || !toDouble(argv[3], maximum) || !toLong(argv[4], 0, 1000, count))
            return 1;
        ticks(minimum, maximum, static_cast<unsigned>(count));
        return 0;
    }
    if (command == "labels" && argc >= 3) {
        std::vector<double> values;
        // All values are read before any output, since the labels are made from the complete list;
        // one bad value means nothing is printed.
        for (int i = 2; i < argc; ++i) {
            double v;
            if (!toDouble(argv[i], v))
                return 1;
            values.push_back(v);
        }
        showLabels(values);
        return 0;
    }
    if (command == "super" && argc == 3) {
        std::printf("%s\n", qPrintable(exponentToSuperscript(QString::fromLocal8Bit(argv[2]))));
        return 0;
    }
    if (command == "palette" && argc == 4) {
        // The limits of int make the cast below exact, while the count is held to 0 to 100000.
        long type, count;
        if (!toLong(argv[2], INT_MIN, INT_MAX, type) || !toLong(argv[3], 0, 100000, count))
            return 1;
        palette(static_cast<int>(type), static_cast<unsigned>(count));
        return 0;
    }
    if (command == "wavelength" && argc >= 3) {
        // Each value is converted and printed in turn, so the lines before a bad argument have
        // already appeared when the command stops with 1.
        for (int i = 2; i < argc; ++i) {
            double nm;
            if (!toDouble(argv[i], nm))
                return 1;
            wavelength(static_cast<float>(nm));
        }
        return 0;
    }
    if (command == "name" && argc >= 3) {
        for (int i = 2; i < argc; ++i) {
            long id;
            if (!toLong(argv[i], INT_MIN, INT_MAX, id))
                return 1;
            std::printf("%ld  %s\n", id, qPrintable(junkParameterName(static_cast<int>(id))));
        }
        return 0;
    }
    if (command == "names" && argc == 2) {
        // Must match the start of the text junkParameterName() gives for an id without a name; if
        // the two differ, the unknown ids are listed as well.
        const QString unknown = QStringLiteral("(unknown junkparam ");
        // Tries -1 to 2000 inclusive. Names outside that range would not be listed, though the
        // name command accepts any int.
        for (int id = -1; id <= 2000; ++id) {
            const QString name = junkParameterName(id);
            if (!name.startsWith(unknown))
                std::printf("%d  %s\n", id, qPrintable(name));
        }
        return 0;
    }
    if (command == "beam" && argc == 3) {
        std::printf("%s\n", qPrintable(beamDisplayName(QString::fromLocal8Bit(argv[2]))));
        return 0;
    }
    if (command == "font" && (argc == 4 || argc == 5)) {
        long width, height;
        double points = 0;
        // argv[4] is looked at only when it is there; otherwise points stays 0 and fonts() keeps
        // the preference's size.
        if (!toLong(argv[2], INT_MIN, INT_MAX, width) || !toLong(argv[3], INT_MIN, INT_MAX, height)
            || (argc == 5 && !toDouble(argv[4], points)))
            return 1;
        fonts(argc, argv, static_cast<int>(width), static_cast<int>(height), points);
        return 0;
    }
    if (command == "demo" && argc == 2)
        return demo(argc, argv);
    return usage();
}
