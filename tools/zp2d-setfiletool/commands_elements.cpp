// The element, roundtrip and legacy commands: the plot-type elements of XY
// graphs, response surfaces and HRX tables, and the legacy set-file reader.
#include <tools/zp2d-setfiletool/setfiletool.h>

#include <tools/zp2d-viewtool/session.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/setfile/oldsetfile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/view/view2d.h>

#include <cstdio>

namespace SetFileTool {

namespace {

using namespace Zp2d;

// Small: nothing these commands do depends on the view's size.
constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;
// These documents carry no version on their root.
constexpr int kUnversioned = 0;

// Doubles as the test for a supported plot: runElementCommand turns a view away when this returns
// an empty string.
QString tagFor(int type)
{
    switch (type) {
    case PlotTypeXY: return QStringLiteral("xygraph");
    case PlotTypeRsm: return QStringLiteral("rsm");
    case PlotTypeHrx: return QStringLiteral("hrx");
    default: return QString();
    }
}

// elementDocument provides the element and the lambda fills it. The final else takes any remaining
// type as an HRX table, so callers must first make sure that tagFor knows the type.
QString writeDocument(Plot& plot, const CoordShiftTable& shifts)
{
    return elementDocument(tagFor(plot.type), [&plot, &shifts](Zp5d::CXmlOutNode& element) {
        if (plot.type == PlotTypeXY)
            writeXyGraphElement(plot, shifts, element);
        else if (plot.type == PlotTypeRsm)
            writeRsmElement(plot, element);
        else
            writeHrxElement(plot, element);
    }, kUnversioned);
}

// Returns a reference to the table held by the plugin's monitor, not a copy, so it is for use
// while the session is alive.
const CoordShiftTable& shiftsOf(ViewSession& session)
{
    return *session.plugin->monitor()->shiftTable;
}

// Reads the element of view a onto a second view of the same file and compares the two displays.
// Differing fields still give 0; 1 means that the second view did not open or the document could
// not be read.
int roundTrip(ViewSession& session, View& a, const QString& file)
{
    View* b = openView(session, file, kViewWidth, kViewHeight, false);
    if (!b)
        return 1;
    // The reader lambda captures the type and the view pointer by value. The type comes from the
    // view that was written, so reader and writer always match.
    const int type = a.plot()->type;
    // readElements hands back an error as text, with an empty string for success, so nothing has
    // to be caught here.
    const QString error = readElements(writeDocument(*a.plot(), shiftsOf(session)),
                                       [type, b](const Zp5d::CXmlInNode& child) {
        if (type == PlotTypeXY)
            readXyGraphElement(child, *b);
        else if (type == PlotTypeRsm)
            readRsmElement(child, *b);
        else
            readHrxElement(child, *b);
    });
    if (!error.isEmpty()) {
        out(error);
        return 1;
    }
    // The dumps are compared by index, which relies on dumpDisplaySet listing the fields of both
    // plots in the same order.
    const QStringList before = dumpDisplaySet(a.plot()->display);
    const QStringList after = dumpDisplaySet(b->plot()->display);
    int differences = 0;
    for (int i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i]) {
            out(before[i] + QStringLiteral("  ->  ") + after[i]);
            ++differences;
        }
    }
    if (differences == 0)
        out(QStringLiteral("same"));
    return 0;
}

// Expects a view that has a plot, which runElementCommand has checked. The title, flags and modes
// are printed after a failed replay too; only the return value and the first line tell the cases
// apart.
int legacy(View& view, const QString& setFile)
{
    const QKor::Error::Status status = readLegacySetFile2D(view, setFile);
    out(QString::fromUtf8(status.isError() ? status.fullText() : "success"));
    const Plot& p = *view.plot();
    out(QStringLiteral("title \"%1\" flags 0x%2 0x%3 colour mode %4 display mode %5")
            .arg(p.title)
            .arg(p.flags[0], 0, 16)
            .arg(p.flags[1], 0, 16)
            .arg(view.fillMode)
            .arg(view.meshMode));
    return status.isError() ? 1 : 0;
}

} // namespace

// Takes the arguments without the program name: command, file, then whatever the command needs.
// The caller must supply at least the first two, since both are taken without a test.
int runElementCommand(ViewSession& session, QStringList args)
{
    const QString command = args.takeFirst();
    const QString file = args.takeFirst();
    View* view = openView(session, file, kViewWidth, kViewHeight, false);
    if (!view || !view->plot()) {
        std::fprintf(stderr, "%s: cannot open %s\n", kToolName, file.toLocal8Bit().constData());
        return 1;
    }
    // By now args holds only what followed the file name. The legacy command comes before the type
    // test because it is not limited to the three plot types with an element.
    if (command == QLatin1String("legacy") && args.size() == 1)
        return legacy(*view, args.first());
    if (tagFor(view->plot()->type).isEmpty()) {
        std::fprintf(stderr, "%s: not an xy graph, response surface or HRX table\n", kToolName);
        return 1;
    }
    if (command == QLatin1String("element")) {
        // Printed without out(), so the bytes stay UTF-8 whatever the local encoding is.
        std::printf("%s", writeDocument(*view->plot(), shiftsOf(session)).toUtf8().constData());
        return 0;
    }
    if (command == QLatin1String("roundtrip"))
        return roundTrip(session, *view, file);
    return usage();
}

} // namespace SetFileTool
