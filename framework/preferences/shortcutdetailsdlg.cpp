/*
 * Fills the key table once, in the constructor; the working copy is not kept, so later edits to it
 * do not show.
 */
#include <framework/preferences/shortcutdetailsdlg.h>

namespace Zp5d {

ShortCutDetailsDlg::ShortCutDetailsDlg(QWidget* parent, const ShortcutWorkingCopy* shortcuts)
    : QDialog(parent)
{
    m_form.setupUi(this);
    connect(m_form.m_pButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_form.m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The buttons are connected by now, so without a working copy the dialog still closes
    // normally, with an empty table.
    if (!shortcuts)
        return;
    for (const SCommandKeys& command : *shortcuts) {
        if (!command.action)
            continue;
        const QString description = command.action->toolTip();
        // A command with two keys gets two rows, one without keys none.
        for (const QKeySequence& key : command.keys)
            new QTreeWidgetItem(m_form.m_pTreeWidget,
                                QStringList{key.toString(QKeySequence::PortableText), description});
    }
}

ShortCutDetailsDlg::~ShortCutDetailsDlg() = default;

} // namespace Zp5d
