#pragma once
// The toolkit's modal choosers and boxes, made and run through the one run
// of modal dialogs (viewrun.h) instead of the toolkit's static functions,
// which run their own exec(): over the view a command works on, so that the
// view's close ends them, or over no view of their own (kNoView), which
// inside a dialog's or a command's run over a view is that view.

#include <QColor>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace Zp5d {

class CView;

// Said at a run about no view of its own.
constexpr CView* kNoView = nullptr;

// An invalid colour when cancelled.
QColor chooseColor(CView* view, const QColor& initial, QWidget* parent);
QFont chooseFont(CView* view, bool* ok, const QFont& initial, QWidget* parent);
// An empty name (no names) when cancelled; selectedFilter, when given, is
// read and written.
QString chooseFileToOpen(CView* view, QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter, QString* selectedFilter = nullptr);
QStringList chooseFilesToOpen(CView* view, QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter);
QString chooseFileToSave(CView* view, QWidget* parent, const QString& caption, const QString& start,
                         const QString& filter, QString* selectedFilter = nullptr,
                         QFileDialog::Options options = QFileDialog::Options());
QString chooseFolder(CView* view, QWidget* parent, const QString& caption, const QString& start);
// A box with the buttons; the button pressed (Escape and the window's own
// close press the escape button the toolkit picks: Cancel, No, or the one
// button), NoButton when the close of the view or of the program ended it.
QMessageBox::StandardButton runBox(CView* view, QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                   const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// A question with the buttons Yes and No, `defaultButton` the default and No
// what Escape and the window's close answer: true for Yes. With nobody there
// to answer (isUnattended, and no test or driver answering the dialogs in
// its runner) it is not shown: it is told as a notice and taken as No.
bool askYesNo(CView* view, QWidget* parent, const QString& title, const QString& text,
              QMessageBox::StandardButton defaultButton = QMessageBox::No);

} // namespace Zp5d
