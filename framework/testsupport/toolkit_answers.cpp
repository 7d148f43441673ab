#include <framework/testsupport/toolkit_answers.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>

namespace ZpTest {

int chooseColour(QColorDialog& chooser, const QColor& colour)
{
    if (!colour.isValid()) {
        chooser.reject();
        return chooser.result();
    }
    chooser.setCurrentColor(colour);
    chooser.accept();
    return chooser.result();
}

int chooseFont(QFontDialog& chooser, const QFont& font, bool accepted)
{
    if (!accepted) {
        chooser.reject();
        return chooser.result();
    }
    chooser.setCurrentFont(font);
    chooser.accept();
    return chooser.result();
}

int chooseFiles(QFileDialog& chooser, const QStringList& names)
{
    if (names.isEmpty()) {
        chooser.reject();
        return chooser.result();
    }
    QStringList typed;
    for (const QString& name : names)
        typed << (names.size() == 1 ? name : QLatin1Char('"') + name + QLatin1Char('"'));
    // What the chooser shows chosen as it opens (the file it starts at) goes
    // before the names typed.
    for (QAbstractItemView* view : chooser.findChildren<QAbstractItemView*>())
        view->clearSelection();
    if (auto* field = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        field->setText(typed.join(QLatin1Char(' ')));
    else
        chooser.selectFile(names.first());
    // done(), not accept(): the names are taken as typed, as the callers'
    // own checks (an existing file, a folder) are what a test looks at.
    static_cast<QDialog&>(chooser).done(QDialog::Accepted);
    return chooser.result();
}

int pressButton(QMessageBox& box, QMessageBox::StandardButton button)
{
    if (QAbstractButton* pressed = box.button(button))
        pressed->click();
    else
        box.done(button);
    return box.result();
}

} // namespace ZpTest
