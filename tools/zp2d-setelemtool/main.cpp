// zp2d-setelemtool element FILE
//     The plot-type element (xygraph, rsm or hrx) of a view of FILE, as a
//     set-file document on standard output.
// zp2d-setelemtool roundtrip FILE
//     That element written from one view of FILE, parsed, and read onto a
//     second view of FILE; prints "same" or the display fields that differ.
// zp2d-setelemtool legacy FILE SETFILE
//     Replays the legacy set file onto a view of FILE; prints the status,
//     the title, the flag words and the view's colour and display modes.
#include "session.h"

#include <coordshifttable.h>
#include <oldsetfile.h>
#include <plot.h>
#include <qtzpapp.h>
#include <setfile2delements.h>
#include <setfile2dvocab.h>
#include <view2d.h>
#include <xmlreader.h>
#include <xmlwriter.h>

#include <QApplication>
#include <QBuffer>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

// Writes in the local 8-bit encoding and adds a newline. The element command prints its document
// directly instead, to keep it in UTF-8.
void out(const QString& text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}

int usage()
{
    std::fprintf(stderr, "usage: zp2d-setelemtool element|roundtrip FILE | legacy FILE SETFILE\n");
    return 2;
}

// An empty result marks a plot type that has no element. main tests for it before it writes
// anything, because the code further down takes every type that is neither XY nor response surface
// for an HRX table.
QString tagFor(int type)
{
    switch (type) {
    case Zp2d::PlotTypeXY: return QStringLiteral("xygraph");
    case Zp2d::PlotTypeRsm: return QStringLiteral("rsm");
    case Zp2d::PlotTypeHrx: return QStringLiteral("hrx");
    default: return QString();
    }
}

// Builds a "setfile" root with one child named after the plot type, lets the matching writer fill
// it, and returns the document as text. The plot's type must be one that tagFor knows.
QString writeDocument(Zp2d::Plot& plot, const Zp2d::CoordShiftTable& shifts)
{
    Zp5d::CXmlOutNode root(QStringLiteral("setfile"));
    Zp5d::CXmlOutNode& element = *root.addChild(tagFor(plot.type));
    if (plot.type == Zp2d::PlotTypeXY)
        Zp2d::writeXyGraphElement(plot, shifts, element);
    else if (plot.type == Zp2d::PlotTypeRsm)
        Zp2d::writeRsmElement(plot, element);
    else
        Zp2d::writeHrxElement(plot, element);
    // The XML writer needs a QIODevice, so the document goes into memory and its bytes are decoded
    // as UTF-8 afterwards.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Zp5d::writeXmlDocument(&buffer, QStringLiteral("SetFile-2D"), &root);
    return QString::fromUtf8(buffer.data());
}

// Differences are reported in the text only and leave the result at 0. The result is 1 when the
// second view cannot be loaded or when parsing or reading raises an error.
int roundTrip(ViewSession& session, Zp2d::View& a, const QString& file)
{
    Zp2d::View* b = session.load(file, 400, 300);
    if (!b)
        return 1;
    const QString text = writeDocument(*a.plot(), *session.plugin->monitor()->shiftTable);
    // The parser and the element readers report a failure by throwing its text as a QString. The
    // unique_ptr frees the parsed tree on that path too.
    try {
        std::unique_ptr<Zp5d::CXmlInNode> root(
            Zp5d::parseXmlDocument(text, Zp2d::setFile2DKeywords(), QStringLiteral("SetFile-2D")));
        for (const Zp5d::CXmlInNode* child : root->children()) {
            if (a.plot()->type == Zp2d::PlotTypeXY)
                Zp2d::readXyGraphElement(*child, *b);
            else if (a.plot()->type == Zp2d::PlotTypeRsm)
                Zp2d::readRsmElement(*child, *b);
            else
                Zp2d::readHrxElement(*child, *b);
        }
    } catch (const QString& error) {
        out(error);
        return 1;
    }
    // Each dump is a list of lines, one display set per list, compared by index up to the end of
    // the shorter one. A differing pair prints as the first view's line, an arrow, then the second
    // view's line.
    const QStringList before = Zp2d::dumpDisplaySet(a.plot()->display);
    const QStringList after = Zp2d::dumpDisplaySet(b->plot()->display);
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

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the off-screen platform only if neither a display nor a platform is named, and
    // must do so before QApplication picks its plugin.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set after QApplication, which may install the environment's locale, so that C number
    // functions use a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = app.arguments().mid(1);
    // Guarantees that both takeFirst() calls below have something to take.
    if (args.size() < 2)
        return usage();
    const QString command = args.takeFirst();
    const QString file = args.takeFirst();
    ViewSession session;
    // The view is opened before the command is recognised, so a file that cannot be opened is
    // reported even for an unknown command.
    Zp2d::View* view = session.load(file, 400, 300);
    if (!view || !view->plot()) {
        std::fprintf(stderr, "zp2d-setelemtool: cannot open %s\n", file.toLocal8Bit().constData());
        return 1;
    }
    // Handled ahead of the plot-type test, as a legacy set file is replayed onto a plot of any
    // type. Without exactly one further argument the command falls through to the checks below.
    if (command == QLatin1String("legacy") && args.size() == 1) {
        const QKor::Error::Status status = Zp2d::readLegacySetFile2D(*view, args.first());
        out(QString::fromUtf8(status.isError() ? status.fullText() : "success"));
        // The state is printed after an error as well, showing how the plot stands at that point.
        // The flag words are in base 16: 10 prints as 0xa.
        const Zp2d::Plot& p = *view->plot();
        out(QStringLiteral("title \"%1\" flags 0x%2 0x%3 colour mode %4 display mode %5")
                .arg(p.title)
                .arg(p.flags[0], 0, 16)
                .arg(p.flags[1], 0, 16)
                .arg(view->fillMode)
                .arg(view->meshMode));
        return status.isError() ? 1 : 0;
    }
    if (tagFor(view->plot()->type).isEmpty()) {
        std::fprintf(stderr, "zp2d-setelemtool: not an xy graph, response surface or HRX table\n");
        return 1;
    }
    if (command == QLatin1String("element")) {
        std::printf("%s", writeDocument(*view->plot(), *session.plugin->monitor()->shiftTable).toUtf8().constData());
        return 0;
    }
    if (command == QLatin1String("roundtrip"))
        return roundTrip(session, *view, file);
    return usage();
}
