/*
 * Builds the dialog from its form and makes the Exit button close it as accepted.
 */
#include <framework/shell/textbrowserdlg.h>

#include <QPushButton>

namespace Zp5d {

CTextBrowserDlg::CTextBrowserDlg(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    setupUi(this);
    connect(m_pExitButton, &QPushButton::clicked, this, &QDialog::accept);
}

CTextBrowserDlg::~CTextBrowserDlg() = default;

} // namespace Zp5d
