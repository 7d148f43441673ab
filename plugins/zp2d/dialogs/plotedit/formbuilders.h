#pragma once
// What the hand-built forms of the plot-editing dialogs share: named child
// widgets, the dialog's outer column, the OK / Cancel / Apply row and its
// texts, and the tab chain.

#include <QString>
#include <QWidget>

#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace Zp2d {

// Layout spacing and outer margins of the forms.
constexpr int kFormSpacing = 6;
constexpr int kFormMargin = 11;

// A new child widget of the parent with that object name.
template <class T>
T* namedChild(QWidget* parent, const QString& name)
{
    T* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

template <class T>
T* namedChild(QWidget* parent, const char* name)
{
    return namedChild<T>(parent, QString::fromLatin1(name));
}

// Names the dialog after its form unless it has a name already, sizes it
// and gives it the form's outer column, "vboxLayout".
QVBoxLayout* setupFormDialog(QDialog* dialog, const char* formName, int width, int height);

// The row under a form: the leading button, a stretch, then OK (the default
// button), Cancel and Apply; the buttons are made in that order, which is
// the focus order where the form sets none.
QHBoxLayout* formButtonRow(QDialog* dialog, const char* leadingName, QPushButton*& leading, QPushButton*& ok,
                           QPushButton*& cancel, QPushButton*& apply);

// The texts of OK, Cancel and Apply (with its Alt+A shortcut), translated in
// the form's context.
void translateFormButtons(const char* context, QPushButton* ok, QPushButton* cancel, QPushButton* apply);

// Tab goes from each widget to the next, in order.
void chainTabOrder(std::initializer_list<QWidget*> order);

} // namespace Zp2d
