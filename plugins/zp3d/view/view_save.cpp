// The 3D view's File commands that write outside the screen: Save As of the
// structure with the overwrite question, printing through an image of the
// page's width (coarser resolutions are tried until the framebuffer can be
// made), the off-screen render behind image export and batch images, and
// the command-line export of a series of cut-plane slices.
#include <zp3d/view/view_save.h>

#include <zp3d/view/view3d.h>

#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/shell/commandline.h>
#include <framework/shell/longwork.h>
#include <framework/errors/errors.h>
#include <framework/errors/printfile.h>
#include <framework/views/framebuffers.h>
#include <framework/views/toolkitdialogs.h>
#include <framework/views/viewrun.h>
#include <framework/settings/general.h>
#include <framework/settings/mainwindow.h>
#include <framework/errors/reporter.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Zp3d {

namespace {

// The status kind of success.
constexpr int kSuccessKind = 8;
// The printer's creator text.
const char kPrintCreator[] = "Zephrane";

// The view's commands ask each inside runOverView, which ends it at the
// view's close.
ViewFileDialogs makeQtDialogs()
{
    ViewFileDialogs d;
    d.saveFileName = [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        return Zp5d::chooseFileToSave(Zp5d::kNoView, parent, caption, folder, filter);
    };
    d.confirm = [](QWidget* parent, const QString& title, const QString& text) {
        return Zp5d::runBox(Zp5d::kNoView, QMessageBox::Question, parent, title, text,
                            QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    d.print = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return Zp5d::runDialogOverNoView(&dialog) == QDialog::Accepted;
    };
    // QFileInfo answers false for a file that does not exist as well, so the question only makes
    // sense for an existing one; saveStructureAs asks it after exists().
    d.writable = [](const QString& path) { return QFileInfo(path).isWritable(); };
    return d;
}


// A status may carry a record and still mean success, so hasRecord alone does not tell a failure:
// the record's kind decides.
bool succeeded(const QKor::Error::Status& status) { return !status.hasRecord() || status.kind() == kSuccessKind; }

QString fileDialogText(const char* text) { return QCoreApplication::translate("File Dialog", text); }

} // namespace

// The four entries are looked up separately, but the Qt dialogs are used only when none of them is
// registered. With just confirm registered, the other three stay empty functions, and
// saveStructureAs then returns at once for want of saveFileName. Callers therefore test an entry
// before calling it.
ViewFileDialogs viewFileDialogs()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    ViewFileDialogs table;
    bool provided = false;
    if (const auto* saveFileName = registry.find<FileDialogSaveFileNameKind>()) {
        table.saveFileName = *saveFileName;
        provided = true;
    }
    if (const auto* confirm = registry.find<FileDialogConfirmKind>()) {
        table.confirm = *confirm;
        provided = true;
    }
    if (const auto* print = registry.find<FileDialogPrintKind>()) {
        table.print = *print;
        provided = true;
    }
    if (const auto* writable = registry.find<FileDialogWritableKind>()) {
        table.writable = *writable;
        provided = true;
    }
    if (!provided)
        return makeQtDialogs();
    return table;
}

// The table in force is read before the first provide replaces it, and is returned so that a
// caller can put it back later with a second call.
ViewFileDialogs setViewFileDialogs(const ViewFileDialogs& table)
{
    const ViewFileDialogs previous = viewFileDialogs();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<FileDialogSaveFileNameKind>(table.saveFileName);
    registry.provide<FileDialogConfirmKind>(table.confirm);
    registry.provide<FileDialogPrintKind>(table.print);
    registry.provide<FileDialogWritableKind>(table.writable);
    return previous;
}

// These are the same four kinds that viewFileDialogs reads and setViewFileDialogs provides; a new
// dialog entry has to be added in all three places.
std::vector<Zp5d::RegistrySlot> fileDialogSlots()
{
    return {
        Zp5d::slotOf<FileDialogSaveFileNameKind>(),
        Zp5d::slotOf<FileDialogConfirmKind>(),
        Zp5d::slotOf<FileDialogPrintKind>(),
        Zp5d::slotOf<FileDialogWritableKind>(),
    };
}

void installViewFileDialogs() { setViewFileDialogs(makeQtDialogs()); }

// Only the last part of the path is searched for a dot, so a dot in a folder's name does not count
// as a suffix. "/a.b/run" becomes "/a.b/run.str", "run." becomes "run.str", and "run.dat" is kept
// as it is. An empty name would become ".str", so the caller drops it beforehand.
QString structureFileName(const QString& chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot < name.size() - 1)
        return chosen;
    return chosen + (chosen.endsWith(QLatin1Char('.')) ? QStringLiteral("str") : QStringLiteral(".str"));
}

// The caller keeps previous and repeat from one cut to the next, starting with an empty string and
// 0. Positions 0.0001, 0.0002 and 0.0003 all print as 0.000, so a base of "cut" gives "cut0.000",
// "cut0.000_1" and "cut0.000_2". Comparing with the last name alone is enough because the
// positions of a series move in one direction.
QString cutFileName(const QString& base, const QString& suffix, bool series, double position, QString& previous,
                    int& repeat)
{
    QString name = base;
    if (series)
        name += QString::asprintf("%.3f", position);
    // The name in previous is the one without a number; storing the numbered name would make the
    // third equal cut look new and give it the first one's file.
    if (name == previous) {
        ++repeat;
        name += QStringLiteral("_%1").arg(repeat);
    } else {
        previous = name;
        repeat = 0;
    }
    // Another suffix is kept in front of the structure suffix: "dat" at 0.5 gives
    // "cut0.500.dat.str".
    if (suffix.isEmpty() || suffix.compare(QLatin1String("str"), Qt::CaseInsensitive) == 0)
        return name + QStringLiteral(".str");
    return name + QStringLiteral(".%1.str").arg(suffix);
}

// Gives the smallest divisor d for which largerSide / d, in whole numbers, does not exceed
// kMaxPrintSide. Were the limit 100, a side of 100 would give 1, 101 would give 2 (side 50), and
// 202 would give 3 (side 67), since 202 / 2 is still 101.
int firstPrintDivisor(int largerSide) { return largerSide <= kMaxPrintSide ? 1 : 1 + largerSide / (kMaxPrintSide + 1); }

// Stops at the first divisor whose attempt returns an image, so whatever that attempt has set up
// stays in force; printView relies on this for the printer's resolution. A first divisor above
// kMaxPrintDivisor gives a null image without any attempt.
QImage firstPrintImage(int first, const std::function<QImage(int divisor)>& attempt)
{
    for (int d = first; d <= kMaxPrintDivisor; ++d) {
        QImage image = attempt(d);
        if (!image.isNull())
            return image;
    }
    return QImage();
}

// Draws the rows top to top + band.height() of a picture into band, which the caller has allocated
// at the picture's full width. The viewport is shifted to suit: for a picture 1000 high and a band
// of 100 rows, top 0 gives an offset of -900 and top 900 gives 0. On a false return band has not
// been written to.
bool renderRowsOffscreen(View& view, QImage& band, QSize picture, int top, const QColor& clear)
{
    Zp5d::CAbstractViewManager* gl = view.viewManager();
    const int w = picture.width();
    const int h = picture.height();
    const int rows = band.height();
    if (!gl || w <= 0 || h <= 0 || rows <= 0 || band.width() != w || top < 0 || top + rows > h)
        return false;
    // The view takes the picture's size while drawing, so its own size is kept here and given back
    // below whether or not the drawing worked.
    const int oldWidth = view.width();
    const int oldHeight = view.height();
    view.resizeForPicture(w, h);
    gl->makeGLContextCurrent();
    bool drawn = false;
    GLint largest[2] = {0, 0};
    gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    // A larger viewport would be cut down to this, squeezing the picture.
    if (w <= largest[0] && h <= largest[1]) {
        // The framebuffers are only as high as the band, which keeps their memory small for a
        // large picture. The scene is drawn into the multisampled canvas; the blit merges its
        // samples into resolve, from which the pixels are read. Both need the same size, as GL
        // demands for such a blit.
        std::unique_ptr<QOpenGLFramebufferObject> resolve(Zp5d::NewFramebufferRgb8NoDepth(w, rows));
        std::unique_ptr<QOpenGLFramebufferObject> canvas(Zp5d::NewFramebufferMultisample8(w, rows));
        if (resolve->isValid() && canvas->isValid() && canvas->bind()) {
            // The whole picture's viewport, placed so that the band's rows
            // fall on the framebuffer (GL counts rows from the bottom): the
            // scene is projected and clipped as for the whole picture.
            gl->glViewport(0, -(h - top - rows), w, h);
            gl->clearColor(clear);
            gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            view.renderScene(canvas.get(), w, h);
            canvas->release();
            QOpenGLFramebufferObject::blitFramebuffer(resolve.get(), canvas.get(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // toImage returns the rows from the top down, so row y here is row y of the band. The
            // conversion to the band's format makes the plain byte copy below valid.
            const QImage drawnRows = resolve->toImage().convertToFormat(band.format());
            drawn = drawnRows.size() == band.size();
            const size_t bytes = size_t(std::min(band.bytesPerLine(), drawnRows.bytesPerLine()));
            for (int y = 0; drawn && y < rows; ++y)
                std::memcpy(band.scanLine(y), drawnRows.constScanLine(y), bytes);
        }
    }
    // The framebuffers have been freed by now, at the end of the block above, before the view goes
    // back to its old size.
    gl->makeGLContextCurrent();
    view.resize(oldWidth, oldHeight);
    return drawn;
}

// Draws the whole picture as a single band. A bad size, failed memory or failed drawing all give a
// null image, which is the caller's only sign of failure.
QImage renderOffscreen(View& view, int w, int h, const QColor& clear)
{
    if (w <= 0 || h <= 0)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32);
    if (image.isNull() || !renderRowsOffscreen(view, image, image.size(), 0, clear))
        return QImage();
    return image;
}

bool printView(View& view, QPrinter& printer)
{
    CObjectTitle* title = view.scene()->title();
    printer.setDocName(title ? title->displayedTitle() : QString());
    printer.setCreator(QString::fromLatin1(kPrintCreator));
    Zp5d::PrintTarget target(printer);
    const int copies = std::max(1, target.copyCount());
    const QRect page = target.pageRect().toRect();
    const int firstResolution = target.resolution();
    // The picture at the first resolution whose size the framebuffers and
    // memory take, tried on its first band of the most rows a band has.
    QImage picture =
        firstPrintImage(firstPrintDivisor(std::max(page.width(), page.height())), [&](int divisor) {
            // Whole-number division: 600 with divisor 4 tries 150. A result of 0 is no resolution,
            // so the attempt fails.
            const int resolution = firstResolution / divisor;
            if (resolution < 1)
                return QImage();
            // Set before the page rectangle is read again, so that the size belongs to the
            // resolution being tried.
            target.setResolution(resolution);
            const QSize size = Zp5d::printPictureSize(target.pageRect().size(), view.width(), view.height());
            if (size.isEmpty())
                return QImage();
            QImage firstBand(size.width(), Zp5d::maxBandRows(size.width(), size.height()), QImage::Format_ARGB32);
            if (firstBand.isNull() || !renderRowsOffscreen(view, firstBand, size, 0, Qt::white))
                return QImage();
            // The test band is thrown away and this image holds no drawn rows yet; the printing
            // below draws from the top again. If memory for the full size is lacking the image is
            // null, and the next divisor is tried.
            return QImage(size, QImage::Format_ARGB32);
        });
    if (picture.isNull()) {
        Zp5d::reportError(Zp5d::Errors::cannotGrabOpenGLBuffer());
        return false;
    }
    // Rendered a band per turn of the event loop: the view is held
    // meanwhile, as a close waits for the runs on a view (nothing is asked
    // to stop: the rest of the picture is quickly done).
    Zp5d::CViewRun holding(&view, [] {});
    return Zp5d::printPicture(target, picture, copies, [&](QImage& band, int top) {
        if (renderRowsOffscreen(view, band, picture.size(), top, Qt::white))
            return true;
        Zp5d::reportError(Zp5d::Errors::cannotGrabOpenGLBuffer());
        return false;
    });
}

void View::print()
{
    QPrinter printer(QPrinter::HighResolution);
    const ViewFileDialogs dialogs = viewFileDialogs();
    bool chosen = false;
    // An empty entry is not called, and after a false return from runOverView the view is not used
    // again.
    if (!dialogs.print
        || !Zp5d::runOverView(this, [&] { chosen = dialogs.print(printer, mainWindowWidget()); }) || !chosen)
        return;
    printView(*this, printer);
}

void View::saveStructureAs()
{
    const ViewFileDialogs dialogs = viewFileDialogs();
    if (!dialogs.saveFileName)
        return;
    Zp5d::Settings::CGeneral& general = Zp5d::Settings::CGeneral::instance();
    const QString filter = fileDialogText("Structure Files") + QStringLiteral(" (*.str);;") +
                           fileDialogText("All Files") + QStringLiteral(" (*)");
    QString chosen;
    if (!Zp5d::runOverView(this, [&] {
            chosen = dialogs.saveFileName(mainWindowWidget(), fileDialogText("Save"), general.workingDirectory(), filter);
        }) || chosen.isEmpty())
        return;
    // Completed before the existence test, so that choosing "run" asks about "run.str", the name
    // that is then saved.
    const QString fileName = structureFileName(chosen);
    const QFileInfo info(fileName);
    // Remembered before the overwrite question, so the folder is kept even when the user then
    // declines.
    general.setWorkingDirectory(info.absolutePath());
    const QString title = fileDialogText("Structure Files");
    if (info.exists()) {
        // Without a writable entry this check is skipped, whereas without a confirm entry an
        // existing file is left alone.
        if (dialogs.writable && !dialogs.writable(fileName)) {
            Zp5d::reportError(Zp5d::Errors::customError(
                title, fileDialogText("Unable to overwrite selected structure file.\n\nPlease check the file's permissions.")));
            return;
        }
        bool overwrite = false;
        if (!dialogs.confirm || !Zp5d::runOverView(this, [&] {
                overwrite = dialogs.confirm(mainWindowWidget(), title,
                                            fileDialogText("Are you sure you wish to overwrite the selected structure file?"));
            }) || !overwrite)
            return;
    }
    const QKor::Error::Status status = mScene->saveStructure(fileName);
    if (succeeded(status))
        Zp5d::Settings::CMainWindow::instance().recentFiles().addFile(fileName);
    else
        Zp5d::reportError(status);
}

// Writes one cut, or a series from start to stop, and returns true only if each slice was made and
// written. The display mode supplies the settings first, and the request's own values then replace
// them.
bool View::exportCut(const QString& fileName, const Zp5d::CommandLineRequest* request)
{
    if (!request)
        return false;
    const QFileInfo info(fileName);
    // Everything up to the last dot is the base: "out/cut.a.str" gives "out/cut.a" and the suffix
    // "str".
    QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix();

    CutplaneSettings record;
    if (const CDisplayMode* mode = mScene->displayMode()) {
        const DisplayCutplane& c = mode->cutplane();
        record.method = c.mode;
        record.pitch = c.pitch;
        record.pan = c.pan;
        record.position = c.elevation;
        std::copy(c.points, c.points + 3, record.points);
        record.reverseX = c.reverseX;
        record.reverseY = c.reverseY;
        record.swapXY = c.swapXY;
        record.projectVectors = c.projectVectors;
    }
    record.vectorComponents = 1;
    // Any one of the three puts the position into the file names, even if a single slice results.
    const bool series = request->startGiven || request->stopGiven || request->stepGiven;
    if (request->projectVectorsGiven)
        record.projectVectors = request->projectVectors;
    // A plane sets the method and both angles together, so none is left over from the display
    // mode; an index outside 0 to 2 changes nothing. Plane 1 in a series at 0.25 gives a name such
    // as "cut_XZ_0.250.str".
    if (request->planeGiven) {
        static const struct {
            double pitch;
            double pan;
            const char* infix;
        } kPlanes[] = {{0.0, 0.0, "_XY_"}, {90.0, 0.0, "_XZ_"}, {0.0, 90.0, "_YZ_"}};
        if (request->plane >= 0 && request->plane <= 2) {
            const auto& plane = kPlanes[request->plane];
            record.method = request->plane;
            record.pitch = plane.pitch;
            record.pan = plane.pan;
            if (series)
                base += QLatin1String(plane.infix);
        }
    }
    double p = request->startGiven ? request->start : 0.0;
    const double stop = request->stopGiven ? request->stop : 1.0;
    const double t = request->stepGiven ? request->step : 0.0;

    // Tested before the tool is built, so nothing is written when a needed function is absent.
    const auto makeTool = neighbourFactories().cutplaneTool;
    const SliceOperations& slices = sliceOperations();
    if (!makeTool || !slices.create || !slices.destroy || !slices.exportStructure) {
        std::fprintf(stderr, "Zephrane: cut planes cannot be exported: the cut-plane tool is not available\n");
        return false;
    }
    const BoundingBox box = mScene->structureBoundingBox();
    std::unique_ptr<CObjectCutplaneTool> tool(makeTool(mScene, box, record, CView::journal()));
    QString previous;
    int repeat = 0;
    bool allWritten = true;
    for (;;) {
        const QString name = cutFileName(base, suffix, series, p, previous, repeat);
        CutplaneSettings at = record;
        at.position = p;
        tool->setBoundsAndSettings(box, at);
        Slice* slice = nullptr;
        const QKor::Error::Status made =
            slices.create(mScene, mScene->structureObject(), tool.get(), &slice, record.projectVectors);
        // A slice that cannot be made ends the series at once, unlike a file that cannot be
        // written.
        if (!succeeded(made) || !slice) {
            if (made.hasRecord())
                Zp5d::reportError(made);
            return false;
        }
        std::printf("Exporting cutplane %s\n", QFile::encodeName(name).constData());
        std::fflush(stdout);
        // A file that cannot be written is reported and the series goes on,
        // but the export as a whole then fails.
        const QKor::Error::Status written = slices.exportStructure(slice, name);
        // Destroyed before the result is looked at, so the slice is released after a failed write
        // too.
        slices.destroy(slice);
        if (!succeeded(written)) {
            Zp5d::reportError(written);
            allWritten = false;
        }
        // A step of zero means a single slice. A step too small to change p, such as 1e-20 at 1.0,
        // would otherwise repeat the same cut for ever.
        if (t == 0.0 || p + t == p)
            break;
        // The stop is included: 0 to 1 by 0.25 writes five slices. As the test follows the
        // writing, the start slice is made even if it already lies past the stop.
        p += t;
        if ((t > 0.0 && p > stop) || (t < 0.0 && p < stop))
            break;
    }
    return allWritten;
}

} // namespace Zp3d
