#pragma once
// The help dialog of the 2D view's keys.

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace Zp2d {

class KeyboardShortcutsDlg : public QDialog {
public:
    explicit KeyboardShortcutsDlg(QWidget* parent);

    // The key list, one line each.
    static const QStringList& lines();

    QTextBrowser* mpText = nullptr;
    QPushButton* mpOk = nullptr;
};

} // namespace Zp2d
