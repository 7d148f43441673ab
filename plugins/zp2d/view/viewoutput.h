#pragma once
// How a 2D view hands its plot outside: printing one page-wide image per
// copy, and Save As of the plot's data. Their dialogs (the toolkit's print
// dialog, Save As) run through the one run of modal dialogs, where a test
// answers them from its dialog runner. The print image's allocation and the
// data export are registry slots that the plug-in's install fills, which a
// test replaces to plant a failed allocation or to see what is exported.

#include <framework/registry/registry.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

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
    // The print image; may throw std::bad_alloc.
    std::function<QImage(int width, int height)> makePrintImage;
    // The data export after Save As.
    std::function<void(QFile& file, Plot& plot, int format, bool displayedOnly, const QString& fileName)>
        exportPlotFile;
};
// The seams in force: the provided ones (an empty one absent), else, while
// none is provided (a view made without the plug-in's install), the image
// and the plot's own export.
ViewOutputSeams viewOutputSeams();
// Provides every seam (an empty one takes it away); returns the seams before.
ViewOutputSeams setViewOutputSeams(const ViewOutputSeams& seams);
// Provides the image and the plot's own export; the plug-in's install calls it.
void installViewOutput();
// Each entry is a registry kind; the functions above read and provide them all.
struct ViewOutputMakePrintImageKind {
    using Provider = decltype(ViewOutputSeams::makePrintImage);
    static constexpr const char* name = "zp2d.view-output.make-print-image";
};
struct ViewOutputExportPlotFileKind {
    using Provider = decltype(ViewOutputSeams::exportPlotFile);
    static constexpr const char* name = "zp2d.view-output.export-plot-file";
};
// The slots of the table.
std::vector<Zp5d::RegistrySlot> viewOutputSlots();

// Page sides from this many device pixels on are more than a paint device takes.
constexpr int kMaxPrintPageSide = 32768;
// The resolution that keeps both page sides below kMaxPrintPageSide.
int printResolution(int dpi, double largerPageSide);
// Copies a printer reports, at least one.
int printCopies(int reported);

// Prints the view's plot on a printer the user accepted: one image per copy
// drawn at the page origin; false when nothing was printed.
bool printPlot(View& view, QPrinter& printer);

} // namespace Zp2d
