// Printing and Save As of the 2D view. Printing paints the plot into one
// white image as wide as the page and draws it once per copy; Save As hands
// the dialog's choices to the data export, which reports its own failures.

#include <zp2d/view/viewoutput.h>

#include <zp2d/view/filesave.h>
#include <zp2d/view/view2d.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/view/saveasdlg.h>

#include <framework/errors/errors.h>
#include <framework/errors/printfile.h>
#include <framework/errors/shellservices.h>
#include <framework/errors/reporter.h>
#include <framework/shell/longwork.h>
#include <framework/views/viewrun.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace Zp2d {

namespace {

const char kPrintCreator[] = "Zephrane";

// The Save As dialog run modally over the main window. Without a person at
// the window (a batch run) no modal dialog is opened: nothing is saved, and
// stderr says why.
SaveAsAnswer runSaveAsDialog(QWidget* parent, Plot& plot)
{
    SaveAsAnswer answer;
    const Zp5d::CShellServices* services = Zp5d::CShellServices::instance();
    if (!(services && services->interactive())) {
        std::fprintf(stderr, "Save As: no interactive window to ask for a file name; nothing was saved.\n");
        return answer;
    }
    SaveAsDlg dialog(parent, plot);
    Zp5d::runDialogOverView(plot.view, &dialog);
    answer.accepted = dialog.result() == QDialog::Accepted;
    answer.files = dialog.selectedFiles();
    answer.format = dialog.formatCode();
    answer.dataChoice = dialog.dataChoice->currentIndex();
    return answer;
}

ViewOutputSeams makeDefaultSeams()
{
    ViewOutputSeams s;
    s.makePrintImage = [](int width, int height) { return QImage(width, height, QImage::Format_ARGB32); };
    s.exportPlotFile = [](QFile& file, Plot& plot, int format, bool displayedOnly, const QString& fileName) {
        FileSave::savePlot(file, plot, format, displayedOnly, fileName);
    };
    return s;
}

QWidget* mainWidget()
{
    const ViewShell& shell = viewShell();
    return shell.mainWidget ? shell.mainWidget() : nullptr;
}

// Restores the override cursor when printing leaves, however it leaves.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { restore(); }
    void restore()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

} // namespace

ViewOutputSeams viewOutputSeams()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    ViewOutputSeams table;
    bool provided = false;
    if (const auto* makePrintImage = registry.find<ViewOutputMakePrintImageKind>()) {
        table.makePrintImage = *makePrintImage;
        provided = true;
    }
    if (const auto* exportPlotFile = registry.find<ViewOutputExportPlotFileKind>()) {
        table.exportPlotFile = *exportPlotFile;
        provided = true;
    }
    if (!provided)
        return makeDefaultSeams();
    return table;
}

ViewOutputSeams setViewOutputSeams(const ViewOutputSeams& table)
{
    const ViewOutputSeams previous = viewOutputSeams();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<ViewOutputMakePrintImageKind>(table.makePrintImage);
    registry.provide<ViewOutputExportPlotFileKind>(table.exportPlotFile);
    return previous;
}

std::vector<Zp5d::RegistrySlot> viewOutputSlots()
{
    return {
        Zp5d::slotOf<ViewOutputMakePrintImageKind>(),
        Zp5d::slotOf<ViewOutputExportPlotFileKind>(),
    };
}

void installViewOutput() { setViewOutputSeams(makeDefaultSeams()); }

int printResolution(int dpi, double largerPageSide)
{
    if (largerPageSide < double(kMaxPrintPageSide))
        return dpi;
    return dpi / (1 + int(std::floor(largerPageSide / double(kMaxPrintPageSide))));
}

int printCopies(int reported) { return std::max(1, reported); }

bool printPlot(View& view, QPrinter& printer)
{
    Plot* plot = view.plot();
    if (!plot)
        return false;
    printer.setCreator(QString::fromLatin1(kPrintCreator));
    printer.setDocName(plot->title);
    Zp5d::PrintTarget target(printer);
    const int dpi = target.resolution();
    QRectF page = target.pageRect();
    const double larger = std::max(page.width(), page.height());
    if (larger >= double(kMaxPrintPageSide)) {
        target.setResolution(printResolution(dpi, larger));
        page = target.pageRect();
    }
    const QSize size = Zp5d::printPictureSize(page.size(), view.width(), view.height());
    const int width = size.width();
    const int height = size.height();
    const int copies = printCopies(target.copyCount());

    BusyCursor cursor;
    try {
        const auto makePrintImage = viewOutputSeams().makePrintImage;
        QImage image = makePrintImage ? makePrintImage(width, height) : QImage();
        if (image.isNull()) {
            std::fputs("Printer image is null!\n", stderr);
            return false;
        }
        // Painted a band per turn of the event loop: the view is held
        // meanwhile, as a close waits for the runs on a view (nothing is
        // asked to stop: the rest of the picture is quickly done).
        Zp5d::CViewRun holding(&view, [] {});
        return Zp5d::printPicture(target, image, copies, [&](QImage& band, int top) {
            view.paintPlotRows(plot, band, image.size(), top);
            return true;
        });
    } catch (const std::bad_alloc&) {
        cursor.restore();
        Zp5d::reportError(Zp5d::Errors::internalError(QStringLiteral("Cannot allocate enough memory to print")));
        return false;
    }
}

void View::print()
{
    if (!plot())
        return;
    QPrinter printer(QPrinter::HighResolution);
    bool chosen = false;
    // Asked inside runOverView, which ends it at the view's close.
    if (!Zp5d::runOverView(this, [&] {
            QPrintDialog dialog(&printer, mainWidget());
            chosen = Zp5d::runDialogOverNoView(&dialog) == QDialog::Accepted;
        }) || !chosen)
        return;
    printPlot(*this, printer);
}

void View::saveAs()
{
    Plot* p = plot();
    const ViewOutputSeams seams = viewOutputSeams();
    if (!p)
        return;
    SaveAsAnswer answer;
    if (!Zp5d::runOverView(this, [&] { answer = runSaveAsDialog(mainWidget(), *p); }))
        return;
    if (!answer.accepted || answer.files.isEmpty() || !seams.exportPlotFile)
        return;
    // The overwrite question turns the event loop: a close served there ends
    // the question, and the plot stays until the save has returned.
    Zp5d::runOverView(this, [&] {
        QFile file;
        seams.exportPlotFile(file, *p, answer.format, answer.dataChoice != 0, answer.files.first());
    });
}

} // namespace Zp2d
