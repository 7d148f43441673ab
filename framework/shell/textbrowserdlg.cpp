#include "textbrowserdlg.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Zp5d {

CTextBrowserDlg::CTextBrowserDlg(QWidget* parent)
    : QDialog(parent), m_browser(new QTextBrowser(this))
{
    m_browser->setObjectName(QStringLiteral("mpTextBrowser"));
    m_browser->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("mpButtonBox"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    resize(640, 480);
}

void CTextBrowserDlg::setHtml(const QString& html) { m_browser->setHtml(html); }

} // namespace Zp5d
