#pragma once
// A plain modal window with a read-only text and an Exit button; the caller
// sets the title and the text through the form's widgets. It always opens at
// the size of its form (no remembered geometry).

#include "ui_textbrowserdlg.h"

#include <QDialog>

namespace Zp5d {

class CTextBrowserDlg : public QDialog, public Ui::TextBrowserDlg {
public:
    explicit CTextBrowserDlg(QWidget* parent = nullptr);
    ~CTextBrowserDlg() override;
};

} // namespace Zp5d
