#pragma once
// What the display-properties dialog and its pages share: the busy cursor,
// the number format of their edits, the item-data role of scene objects in
// their lists, and the blocked-signal helper for the pages' own changes.

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/scene_neighbours.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMetaType>
#include <QSignalBlocker>
#include <QString>
#include <QVariantList>

class QLabel;

namespace Zp3d {

// Scene objects shown in a page's lists carry the object itself in this role.
constexpr int kObjectRole = Qt::UserRole + 1;
// Significant digits of the numbers the pages show for editing.
constexpr int kPanelDigits = 6;

// An application-wide busy cursor for the length of a scene edit.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The status kind of an operation that succeeded.
constexpr int kSuccessKind = 8;

// A number as the pages show it: general format, kPanelDigits digits.
inline QString panelNumber(double value) { return QString::number(value, 'g', kPanelDigits); }

// A plain decimal number in the C locale; text that is not one reads as 0.
inline double readPanelNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

// Shows a value in an edit (its signals blocked) and keeps the exact value
// beside the shown text, so that an edit the user leaves alone gives back the
// value it was filled with and not its rounded text.
void showExactNumber(QLineEdit* edit, double value);
// The exact value while the edit still shows what showExactNumber put there,
// else its text read as a number.
double readExactNumber(const QLineEdit* edit);

// A label whose shortcut moves the focus to its buddy.
QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent);

// What the user can change on a page: every combo index, edit text, check
// state, spin box and slider value and list check mark, in widget order.
// Two equal states mean the page shows what it showed before.
QVariantList panelState(const QWidget* panel);

} // namespace Zp3d

Q_DECLARE_METATYPE(Zp3d::CObjectMaterial*)
Q_DECLARE_METATYPE(Zp3d::CObjectRegion*)
Q_DECLARE_METATYPE(Zp3d::CObjectRayTrace*)
Q_DECLARE_METATYPE(Zp3d::CObjectIsosurface*)
