#pragma once
// The toolkit's modal dialogs that the preference panels open (colour, font
// and question) and the error reporter, behind one seam so that tests and
// scripted drivers can answer them without blocking. Every hook is empty by
// default, which means the toolkit's own dialog, run over no view by the one
// run of modal dialogs (framework/views/viewrun.h). The panels' own dialogs
// (file and details dialogs) run there too; its runner answers them.

#include <errorstatus/status.h>

#include <QColor>
#include <QFont>
#include <QMessageBox>

#include <functional>

class QWidget;

namespace Zp5d {

class CDialogHooks {
public:
    using ColorPicker = std::function<QColor(const QColor& initial, QWidget* parent)>;
    using FontPicker = std::function<QFont(bool* ok, const QFont& initial, QWidget* parent)>;
    using Question = std::function<QMessageBox::StandardButton(
        QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButton defaultButton,
        QMessageBox::StandardButton escapeButton)>;
    using ErrorSink = std::function<void(const QKor::Error::Status& status)>;

    // QColorDialog::getColor with the standard title and no options; invalid when cancelled.
    static QColor getColor(const QColor& initial, QWidget* parent);
    // QFontDialog::getFont with the standard title and no options.
    static QFont getFont(bool* ok, const QFont& initial, QWidget* parent);
    // A question box with the buttons Yes and No.
    static QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                           QMessageBox::StandardButton defaultButton,
                                           QMessageBox::StandardButton escapeButton);
    // reportError of the error catalogue.
    static void report(const QKor::Error::Status& status);

    // Each returns the hook it replaces; an empty function restores the default.
    static ColorPicker setColorPicker(ColorPicker picker);
    static FontPicker setFontPicker(FontPicker picker);
    static Question setQuestion(Question question);
    static ErrorSink setErrorSink(ErrorSink sink);
};

} // namespace Zp5d
