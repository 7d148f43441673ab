#pragma once
// What the 3D view's File commands share with their tests: the dialogs they
// ask (replaceable, so that tests never block), the file-name rules of Save
// As and of the cut series, the divisor rule of printing, and the off-screen
// render into an image of any size.

#include <framework/registry/registry.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace Zp3d {

class View;

struct ViewFileDialogs {
    // The chosen file name, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>
        saveFileName;
    // An OK/Cancel question: true for OK.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirm;
    // The print dialog on the printer: true when accepted.
    std::function<bool(QPrinter& printer, QWidget* parent)> print;
    // Whether an existing file may be overwritten (the permission test; a
    // test running as the superuser can only make a file read-only here).
    std::function<bool(const QString& path)> writable;
};
// The dialogs in force: the provided ones (an empty one absent), else, while
// none is provided (a view made without the plug-in's install), Qt's own.
ViewFileDialogs viewFileDialogs();
// Provides every dialog (an empty one takes it away); returns the dialogs before.
ViewFileDialogs setViewFileDialogs(const ViewFileDialogs& dialogs);
// Provides Qt's own; the plug-in's install calls it.
void installViewFileDialogs();
// Each entry is a registry kind; the functions above read and provide them all.
struct FileDialogSaveFileNameKind {
    using Provider = decltype(ViewFileDialogs::saveFileName);
    static constexpr const char* name = "zp3d.file-dialog.save-file-name";
};
struct FileDialogConfirmKind {
    using Provider = decltype(ViewFileDialogs::confirm);
    static constexpr const char* name = "zp3d.file-dialog.confirm";
};
struct FileDialogPrintKind {
    using Provider = decltype(ViewFileDialogs::print);
    static constexpr const char* name = "zp3d.file-dialog.print";
};
struct FileDialogWritableKind {
    using Provider = decltype(ViewFileDialogs::writable);
    static constexpr const char* name = "zp3d.file-dialog.writable";
};
// The slots of the table.
std::vector<Zp5d::RegistrySlot> fileDialogSlots();

// A name without a suffix gets ".str" ("str" after a trailing dot).
QString structureFileName(const QString& chosen);

// The name of one slice of a cut series: base plus, for a series, the
// position in three decimals, "_n" while that repeats, then ".str" (or
// ".suffix.str" for another suffix). previous and repeat carry the state
// from one slice to the next.
QString cutFileName(const QString& base, const QString& suffix, bool series, double position, QString& previous,
                    int& repeat);

// The print resolution is divided by at most this much before printing gives up.
constexpr int kMaxPrintDivisor = 127;
// Larger image sides than this are not asked of the framebuffer.
constexpr int kMaxPrintSide = 32767;
// The first divisor for a page whose larger side is this many device pixels.
int firstPrintDivisor(int largerSide);
// The first image attempt(d) makes for d = first .. kMaxPrintDivisor, or a
// null image when none does.
QImage firstPrintImage(int first, const std::function<QImage(int divisor)>& attempt);

// The view rendered off-screen at w by h on a clear colour, the view's own
// size restored afterwards; null when a framebuffer cannot be made.
QImage renderOffscreen(View& view, int w, int h, const QColor& clear);
// The rows [top, top + band's height) of that picture at the picture's size
// rendered into band: a picture too large to render in one turn of the event
// loop, band by band. False when a framebuffer cannot be made or the picture
// is larger than GL's viewport.
bool renderRowsOffscreen(View& view, QImage& band, QSize picture, int top, const QColor& clear);
// Prints the view on an accepted printer; false when nothing was printed.
bool printView(View& view, QPrinter& printer);

} // namespace Zp3d
