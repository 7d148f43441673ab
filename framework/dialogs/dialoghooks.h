#pragma once
// The modal pieces of the framework dialogs and menus that tests replace:
// the toolkit's file choosers and the yes/no question. By default each is
// the toolkit's own, run through the one run of modal dialogs
// (framework/views/viewrun.h, whose runner runs the dialogs themselves); a
// test puts its own in place so that nothing waits for a user.

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Zp5d {

struct DialogHooks {
    // QFileDialog::getOpenFileNames with no options and no filter choice.
    std::function<QStringList(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>
        openFileNames;
    // QFileDialog::getOpenFileName, likewise.
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>
        openFileName;
    // QFileDialog::getSaveFileName; selectedFilter is read and written.
    std::function<QString(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                          QString* selectedFilter, QFileDialog::Options options)>
        saveFileName;
    // A question with Yes and No, No the default; true for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> askYesNo;
};

// The hooks in use; every member is set.
DialogHooks& dialogHooks();
// Puts the toolkit's own back.
void resetDialogHooks();

} // namespace Zp5d
