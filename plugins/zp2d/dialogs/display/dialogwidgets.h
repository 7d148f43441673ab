#pragma once
// Small builders and readers the hand-built display dialogs share: named
// widgets, icon toggles in a row, the quantity lookups by name or id and the
// material ids of a list's selected rows.

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace Zp2d {

// The two translation contexts of a hand-built dialog: its form's (the
// widgets' texts) and its code's (texts the dialog sets as it runs).
struct DialogTexts {
    const char* formContext;
    const char* codeContext;

    QString form(const char* text) const;
    QString code(const char* text) const;
};

// Gives the widget its object name and hands it back, so that a form line
// makes and names a widget at once.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The texts translated in one context, in order.
QStringList translatedTexts(const char* context, std::initializer_list<const char*> texts);

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text);
QRadioButton* namedRadio(QWidget* parent, const char* name, const QString& text);
// A named combo holding the entries.
QComboBox* namedCombo(QWidget* parent, const char* name, const QStringList& entries = {});
// A named icon toggle (see setupIconToggle) showing the display icon of that
// name.
QPushButton* iconToggleButton(QWidget* parent, const char* name, const char* icon);
// A named, untitled group box holding the buttons side by side, then a
// stretch; the buttons move into the box.
QGroupBox* buttonRowGroup(QWidget* parent, const char* name, std::initializer_list<QPushButton*> buttons);

// The row under a dialog: a stretch, then OK, Cancel and Apply (Alt+A),
// their texts translated in the form's context.
QHBoxLayout* okCancelApplyRow(QWidget* parent, const char* formContext, QPushButton*& ok, QPushButton*& cancel,
                              QPushButton*& apply);

// The impurity of that name, or of that id, resolved.
ImpurityInfo impurityNamed(const QString& name);
ImpurityInfo impurityOf(int id);

// Appends the material ids of the list's selected rows, in list order (a row
// is a material's name).
void appendSelectedMaterials(const QListWidget* list, std::vector<int>& ids);

// The response curves chosen in a list: the selected rows' names in list
// order, each with the log flag, at most kMaxResponseCurves. A selected row
// past that room tells the user, in the dialog's translation context, that
// the rest is not plotted. Returns how many were taken.
int takeResponseCurves(const QListWidget* list, int log, const char* context,
                       std::array<QString, kMaxResponseCurves>& names, std::array<int, kMaxResponseCurves>& logs);

// Selects, for each of the first `used` material ids, the last row named
// after that material (the selection is added to, not cleared).
void selectMaterials(QListWidget* list, const std::vector<int>& ids, int used);

} // namespace Zp2d
