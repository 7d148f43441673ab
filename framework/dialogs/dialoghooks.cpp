#include <framework/dialogs/dialoghooks.h>

#include <QDialog>
#include <QMessageBox>

namespace Zp5d {

namespace {

DialogHooks toolkitHooks()
{
    DialogHooks hooks;
    hooks.openFileNames = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
        return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
    };
    hooks.openFileName = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    };
    hooks.saveFileName = [](QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options) {
        return QFileDialog::getSaveFileName(parent, caption, start, filter, selectedFilter, options);
    };
    hooks.askYesNo = [](QWidget* parent, const QString& title, const QString& text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    hooks.exec = [](QDialog& dialog) { return dialog.exec(); };
    return hooks;
}

} // namespace

DialogHooks& dialogHooks()
{
    static DialogHooks hooks = toolkitHooks();
    return hooks;
}

void resetDialogHooks() { dialogHooks() = toolkitHooks(); }

} // namespace Zp5d
