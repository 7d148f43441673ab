#include <framework/dialogs/dialoghooks.h>

#include <framework/views/toolkitdialogs.h>

namespace Zp5d {

namespace {

// The choosers and the question are about no view of their own: asked by a
// dialog or a command over a view, they run over that view, whose close
// ends them.
DialogHooks toolkitHooks()
{
    DialogHooks hooks;
    hooks.openFileNames = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
        return chooseFilesToOpen(kNoView, parent, caption, dir, filter);
    };
    hooks.openFileName = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
        return chooseFileToOpen(kNoView, parent, caption, dir, filter);
    };
    hooks.saveFileName = [](QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options) {
        return chooseFileToSave(kNoView, parent, caption, start, filter, selectedFilter, options);
    };
    hooks.askYesNo = [](QWidget* parent, const QString& title, const QString& text) {
        return runBox(kNoView, QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::No) == QMessageBox::Yes;
    };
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
