#pragma once
// A person's answers to the toolkit's choosers and boxes, which the program
// makes and runs through the one run (framework/views/toolkitdialogs.h), for
// a test or a driver that answers them from its dialog runner
// (DialogRunnerInPlace, framework/views/viewrun.h): each puts the answer in
// the dialog as a person would and returns the dialog's result.

#include <QMessageBox>
#include <QStringList>

class QColor;
class QColorDialog;
class QFileDialog;
class QFont;
class QFontDialog;

namespace ZpTest {

// The colour picked and OK; an invalid colour cancels.
int chooseColour(QColorDialog& chooser, const QColor& colour);
// The font picked and OK, or Cancel.
int chooseFont(QFontDialog& chooser, const QFont& font, bool accepted);
// The names typed in the chooser's name field (absolute, or in the folder it
// shows) and OK; none cancel. OK takes the names as typed: a question the
// chooser itself would ask (an existing file to overwrite) is not asked.
int chooseFiles(QFileDialog& chooser, const QStringList& names);
// The button pressed.
int pressButton(QMessageBox& box, QMessageBox::StandardButton button);

} // namespace ZpTest
