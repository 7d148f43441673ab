/*
 * Routes colour, font and question dialogs and error reports through four replaceable functions.
 * Each call looks at its slot in the one shared SHooks object: a filled slot answers alone, an
 * empty one falls through to the toolkit dialog or reportError. The setters swap a slot through
 * replace and hand back the former hook, so a caller can put it back later.
 */
#include <framework/preferences/dialoghooks.h>

#include <framework/errors/reporter.h>
#include <framework/views/toolkitdialogs.h>
#include <framework/views/viewrun.h>

#include <utility>

namespace Zp5d {

namespace {

struct SHooks {
    CDialogHooks::ColorPicker colorPicker;
    CDialogHooks::FontPicker fontPicker;
    CDialogHooks::Question question;
    CDialogHooks::ErrorSink errorSink;
};

SHooks& hooks()
{
    // Built on first use, so a hook can be installed even during static initialisation of another
    // file.
    static SHooks all;
    return all;
}

template <class T>
T replace(T& slot, T hook)
{
    // The old hook is moved out first; the assignment that follows is what gives the slot a
    // defined state again.
    T previous = std::move(slot);
    slot = std::move(hook);
    return previous;
}

} // namespace

QColor CDialogHooks::getColor(const QColor& initial, QWidget* parent)
{
    if (hooks().colorPicker)
        return hooks().colorPicker(initial, parent);
    return chooseColor(kNoView, initial, parent);
}

QFont CDialogHooks::getFont(bool* ok, const QFont& initial, QWidget* parent)
{
    // An installed hook has to set ok itself; nothing is filled in for it here.
    if (hooks().fontPicker)
        return hooks().fontPicker(ok, initial, parent);
    return chooseFont(kNoView, ok, initial, parent);
}

QMessageBox::StandardButton CDialogHooks::ask(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButton defaultButton,
                                              QMessageBox::StandardButton escapeButton)
{
    if (hooks().question)
        return hooks().question(parent, title, text, defaultButton, escapeButton);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(defaultButton);
    // This button is the answer when the user presses Esc or closes the box.
    box.setEscapeButton(escapeButton);
    // The cast relies on the result code of a message box being the value of the standard button
    // clicked.
    return static_cast<QMessageBox::StandardButton>(runDialogOverNoView(&box));
}

void CDialogHooks::report(const QKor::Error::Status& status)
{
    if (hooks().errorSink)
        hooks().errorSink(status);
    else
        reportError(status);
}

CDialogHooks::ColorPicker CDialogHooks::setColorPicker(ColorPicker picker)
{
    return replace(hooks().colorPicker, std::move(picker));
}

CDialogHooks::FontPicker CDialogHooks::setFontPicker(FontPicker picker)
{
    return replace(hooks().fontPicker, std::move(picker));
}

CDialogHooks::Question CDialogHooks::setQuestion(Question question)
{
    return replace(hooks().question, std::move(question));
}

CDialogHooks::ErrorSink CDialogHooks::setErrorSink(ErrorSink sink)
{
    return replace(hooks().errorSink, std::move(sink));
}

} // namespace Zp5d
