/*
 * Builds Qt's colour, font, file and message dialogs on the stack and runs them through one
 * helper, which hands them to runDialogOverView with the view they belong to. Each chooser then
 * reads the answer from the finished dialog and turns anything but acceptance into its own
 * cancelled value: an invalid colour, the initial font, or an empty name or list. The message
 * boxes return the pressed button or a plain yes or no, and askYesNo can answer without showing a
 * box.
 */
#include <framework/views/toolkitdialogs.h>

#include <framework/errors/errors.h>
#include <framework/errors/unattended.h>
#include <framework/views/viewrun.h>

#include <QColorDialog>
#include <QFontDialog>

namespace Zp5d {

namespace {

int run(CView* view, QDialog* dialog) { return runDialogOverView(view, dialog); }

// The one file chosen, empty when the dialog is cancelled; the name filter
// the user left it on goes back to the caller's.
QString runForOneFile(CView* view, QFileDialog& dialog, QString* selectedFilter)
{
    // A null or empty filter leaves the dialog on its own starting choice. After a cancel the
    // caller's string is left as it was.
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (run(view, &dialog) != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    // value(0) gives an empty string, not an out-of-range access, should the list be empty.
    return dialog.selectedFiles().value(0);
}

} // namespace

QColor chooseColor(CView* view, const QColor& initial, QWidget* parent)
{
    QColorDialog dialog(initial, parent);
    return run(view, &dialog) == QDialog::Accepted ? dialog.selectedColor() : QColor();
}

QFont chooseFont(CView* view, bool* ok, const QFont& initial, QWidget* parent)
{
    QFontDialog dialog(initial, parent);
    const bool accepted = run(view, &dialog) == QDialog::Accepted;
    // A cancel returns the initial font, so this flag is how a caller tells it from choosing the
    // same font again. It may be null.
    if (ok)
        *ok = accepted;
    return accepted ? dialog.selectedFont() : initial;
}

QString chooseFileToOpen(CView* view, QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter, QString* selectedFilter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runForOneFile(view, dialog, selectedFilter);
}

QStringList chooseFilesToOpen(CView* view, QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return run(view, &dialog) == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString chooseFileToSave(CView* view, QWidget* parent, const QString& caption, const QString& start,
                         const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOptions(options);
    return runForOneFile(view, dialog, selectedFilter);
}

QString chooseFolder(CView* view, QWidget* parent, const QString& caption, const QString& start)
{
    QFileDialog dialog(parent, caption, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return run(view, &dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The result code of a message box is the value of the pressed button. A rejected dialog gives 0,
// which is also the value of NoButton, so one cast covers both endings.
QMessageBox::StandardButton runBox(CView* view, QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                   const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // A close that ended the box rejected it: NoButton, none of Yes or Ok.
    return static_cast<QMessageBox::StandardButton>(run(view, &box));
}

bool askYesNo(CView* view, QWidget* parent, const QString& title, const QString& text,
              QMessageBox::StandardButton defaultButton)
{
    // A runner in place can answer the box even in an unattended run, so the box is skipped just
    // when there is neither a person nor a runner.
    if (isUnattended() && !dialogRunnerInPlace()) {
        tellUnattended(Errors::customNotice(title, text + QStringLiteral("\nNobody is there to answer: taken as No.")));
        return false;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(QMessageBox::No);
    // Comparing with Yes makes No, Escape and a rejected box all give false.
    return run(view, &box) == QMessageBox::Yes;
}

} // namespace Zp5d
