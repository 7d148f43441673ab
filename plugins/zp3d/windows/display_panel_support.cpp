/*
 * Moves numbers and control states between Qt widgets and the code of the pages. showExactNumber
 * and readExactNumber are a pair linked by two dynamic properties on the edit, and panelState
 * turns a page into a list that can be compared with an earlier one.
 */
#include <zp3d/windows/display_panel_support.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QVariant>

namespace Zp3d {

namespace {

const char* const kShownText = "zpShownText";
const char* const kShownValue = "zpShownValue";

} // namespace

void showExactNumber(QLineEdit* edit, double value)
{
    const QString text = panelNumber(value);
    // Keeps textChanged from reaching handlers before the stored text and value match the new
    // content.
    const QSignalBlocker blocker(edit);
    edit->setText(text);
    edit->setProperty(kShownText, text);
    edit->setProperty(kShownValue, value);
}

double readExactNumber(const QLineEdit* edit)
{
    // 1234567.8 is shown as "1.23457e+06". While that text stands, the result is 1234567.8;
    // changed to "1.2e+06", it is 1200000.
    const QVariant shown = edit->property(kShownText);
    if (shown.isValid() && shown.toString() == edit->text())
        return edit->property(kShownValue).toDouble();
    return readPanelNumber(edit->text());
}

QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QVariantList panelState(const QWidget* panel)
{
    QVariantList state;
    // The search also enters nested group boxes. A list adds one value per row, so a changed row
    // count makes the states differ too.
    for (const QWidget* widget : panel->findChildren<QWidget*>()) {
        if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            state << combo->currentIndex();
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            // A combo box's own edit is covered by its index.
            if (!qobject_cast<const QComboBox*>(edit->parentWidget()) &&
                !qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()))
                state << edit->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (button->isCheckable())
                state << button->isChecked();
        } else if (const auto* spin = qobject_cast<const QSpinBox*>(widget)) {
            state << spin->value();
        } else if (const auto* slider = qobject_cast<const QAbstractSlider*>(widget)) {
            state << slider->value();
        } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
            for (int row = 0; row < list->count(); ++row)
                state << int(list->item(row)->checkState());
        }
    }
    return state;
}

} // namespace Zp3d
