#pragma once
// A read-only table of every key in the shortcut editor's working copy, with
// the description of the command that holds it (Details... on the Shortcuts page).

#include "ui_shortcutdetailsdlgbase.h"

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <vector>

namespace Zp5d {

// The shortcut editor's working copy: each listed command with its keys, in
// the order the commands were first met in the menus. A command the main
// window has deleted since is a null pointer and is passed over.
struct SCommandKeys {
    QPointer<QAction> action;
    QList<QKeySequence> keys;
};
using ShortcutWorkingCopy = std::vector<SCommandKeys>;

class ShortCutDetailsDlg : public QDialog {
public:
    ShortCutDetailsDlg(QWidget* parent, const ShortcutWorkingCopy* shortcuts);
    ~ShortCutDetailsDlg() override;

    Ui::ShortCutDetailsDlgBase& form() { return m_form; }

private:
    Ui::ShortCutDetailsDlgBase m_form;
};

} // namespace Zp5d
