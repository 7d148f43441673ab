#pragma once
// The framework's text-browser dialog: a title, a rich-text browser and a
// Close button, run modally by its owner.

#include <QDialog>

class QTextBrowser;

namespace Zp5d {

class CTextBrowserDlg : public QDialog {
public:
    explicit CTextBrowserDlg(QWidget* parent = nullptr);

    void setHtml(const QString& html);
    QTextBrowser* textBrowser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

} // namespace Zp5d
