#pragma once
// How the cut-plane window writes its own controls: numbers in one format,
// and every self-made change with the control's signals blocked, so that it
// never echoes back as a user's edit and a second cut.

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>

namespace Zp3d {
namespace CutplaneControls {

// Digits of every number the window shows.
constexpr int kShownDigits = 6;

inline QString number(double x) { return QString::number(x, 'g', kShownDigits); }

inline void quietText(QLineEdit* edit, const QString& text)
{
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

inline void quietCheck(QAbstractButton* box, bool on)
{
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

} // namespace CutplaneControls
} // namespace Zp3d
