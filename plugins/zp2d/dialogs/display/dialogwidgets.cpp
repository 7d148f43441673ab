/*
 * Builds the widgets of hand-written display dialogs and converts between the names shown in their
 * lists and the records or ids behind them. The builders pair a fixed object name with a text that
 * may be translated, so code can find a widget in any language. The lookups set one key, a name or
 * an id, and let resolve complete the record; the material functions do this row by row, so lists
 * show names while callers keep ids. Nothing is stored between calls.
 */
#include <zp2d/dialogs/display/dialogwidgets.h>

#include <zp2d/dialogs/display/displayframe.h>

#include <zp2d/utils/messagesink.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace Zp2d {

QString DialogTexts::form(const char* text) const
{
    return QCoreApplication::translate(formContext, text);
}

QString DialogTexts::code(const char* text) const
{
    return QCoreApplication::translate(codeContext, text);
}

// The texts reach translate through a variable, so Qt's extraction tool finds them only if the
// caller marks them, for instance with QT_TRANSLATE_NOOP.
QStringList translatedTexts(const char* context, std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* text : texts)
        out << QCoreApplication::translate(context, text);
    return out;
}

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text)
{
    return named(new QLabel(text, parent), name);
}

QRadioButton* namedRadio(QWidget* parent, const char* name, const QString& text)
{
    return named(new QRadioButton(text, parent), name);
}

QComboBox* namedCombo(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* box = named(new QComboBox(parent), name);
    // The first entry added becomes the current one; with no entries the combo stays at index -1.
    for (const QString& entry : entries)
        box->addItem(entry);
    return box;
}

QPushButton* iconToggleButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = named(new QPushButton(parent), name);
    setupIconToggle(button, displayIcon(QLatin1String(icon)));
    return button;
}

QGroupBox* buttonRowGroup(QWidget* parent, const char* name, std::initializer_list<QPushButton*> buttons)
{
    auto* group = named(new QGroupBox(parent), name);
    auto* row = new QHBoxLayout(group);
    for (QPushButton* button : buttons) {
        button->setParent(group);
        row->addWidget(button);
    }
    row->addStretch(1);
    return group;
}

QHBoxLayout* okCancelApplyRow(QWidget* parent, const char* formContext, QPushButton*& ok, QPushButton*& cancel,
                              QPushButton*& apply)
{
    // The row has no parent yet, so the caller must add it to a layout; the buttons already belong
    // to the parent widget.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = named(new QPushButton(QCoreApplication::translate(formContext, "OK"), parent), "mpOk");
    cancel = named(new QPushButton(QCoreApplication::translate(formContext, "Cancel"), parent), "mpCancel");
    apply = named(new QPushButton(QCoreApplication::translate(formContext, "&Apply"), parent), "mpApply");
    // Set after the text, because setting a button's text replaces its shortcut with the one from
    // the ampersand.
    apply->setShortcut(QKeySequence(QCoreApplication::translate(formContext, "Alt+A")));
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(apply);
    return row;
}

ImpurityInfo impurityNamed(const QString& name)
{
    ImpurityInfo info;
    info.name = name;
    info.resolve(ByName);
    return info;
}

ImpurityInfo impurityOf(int id)
{
    ImpurityInfo info;
    info.id = id;
    info.resolve(ById);
    return info;
}

// Ids already in the vector stay in front and repeated ones are kept: with {4} passed in and two
// rows selected, three ids come out.
void appendSelectedMaterials(const QListWidget* list, std::vector<int>& ids)
{
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (!item->isSelected())
            continue;
        MaterialInfo material;
        material.name = listItemText(item);
        material.resolve(ByName);
        ids.push_back(material.id);
    }
}

// The vector must hold at least `used` ids, as the loop does not check its size. A material
// without a row in the list is skipped.
void selectMaterials(QListWidget* list, const std::vector<int>& ids, int used)
{
    for (int i = 0; i < used; ++i) {
        MaterialInfo material;
        material.id = ids[size_t(i)];
        material.resolve(ById);
        const QList<QListWidgetItem*> rows = list->findItems(material.name, Qt::MatchExactly);
        if (!rows.isEmpty())
            rows.last()->setSelected(true);
    }
}

int takeResponseCurves(const QListWidget* list, int log, const char* context,
                       std::array<QString, kMaxResponseCurves>& names, std::array<int, kMaxResponseCurves>& logs)
{
    int count = 0;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isSelected())
            continue;
        // Tested only once a further selected row turns up, so exactly kMaxResponseCurves selected
        // rows give no message. Leaving the loop here shows the message once, however many rows
        // remain.
        if (count == kMaxResponseCurves) {
            messageBox(BoxInformation, QCoreApplication::translate(context, "Zephrane Information"),
                       QCoreApplication::translate(context, "Maximum number of Y parameters has been reached.\n"
                                                            "Additional Parameters will not be plotted."));
            break;
        }
        names[size_t(count)] = listItemText(list->item(row));
        logs[size_t(count)] = log;
        ++count;
    }
    // Entries from this index on were not written and keep what the caller had in them.
    return count;
}

} // namespace Zp2d
