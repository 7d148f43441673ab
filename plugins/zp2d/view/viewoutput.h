#pragma once
// How a 2D view hands its plot outside: printing one page-wide image per
// copy, and Save As of the plot's data. The dialogs, the image allocation and
// the export are replaceable so that tests never block and can inject an
// allocation failure.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;
class QPrinter;
class QWidget;

namespace Zp2d {

class Plot;
class View;

// What the Save As dialog answered.
struct SaveAsAnswer {
    bool accepted = false;
    QStringList files;
    int format = 2;     // a SaveAsDlg format code
    int dataChoice = 0; // 0 "All Data", 1 "Displayed Only"
};

struct ViewOutputSeams {
    // The print dialog on the printer: true when accepted.
    std::function<bool(QPrinter& printer, QWidget* parent)> printDialog;
    // The print image; may throw std::bad_alloc.
    std::function<QImage(int width, int height)> makePrintImage;
    // The Save As dialog over the plot.
    std::function<SaveAsAnswer(QWidget* parent, Plot& plot)> saveAsDialog;
    // The data export after Save As.
    std::function<void(QFile& file, Plot& plot, int format, bool displayedOnly, const QString& fileName)>
        exportPlotFile;
};
const ViewOutputSeams& viewOutputSeams();
// Returns the table in force before.
ViewOutputSeams setViewOutputSeams(const ViewOutputSeams& seams);

// Page sides from this many device pixels on are more than a paint device takes.
constexpr int kMaxPrintPageSide = 32768;
// The resolution that keeps both page sides below kMaxPrintPageSide.
int printResolution(int dpi, double largerPageSide);
// The height of a page-wide image of the view's shape.
int printImageHeight(int imageWidth, int viewWidth, int viewHeight);
// Copies a printer reports, at least one.
int printCopies(int reported);

// Prints the view's plot on a printer the user accepted: one image per copy
// drawn at the page origin; false when nothing was printed.
bool printPlot(View& view, QPrinter& printer);

} // namespace Zp2d
