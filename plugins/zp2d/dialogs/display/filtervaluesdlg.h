#pragma once
// Zp2d::FilterValuesDlg: one row per row of an HRX data table, with a check
// box and the row's input values. The HRX display dialog that owns it fills
// the table and writes the check states back as the rows' included flags,
// which every plot drawn from that table honours; that is not an undo step.

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace Zp2d {

class DisplayHrxDlg;

class FilterValuesDlg : public QDialog {
public:
    // A child of its owner; OK writes back and hides, Apply writes back,
    // Cancel only hides.
    explicit FilterValuesDlg(DisplayHrxDlg* owner);

    DisplayHrxDlg* owner() const { return m_owner; }

    QTableWidget* mpTable;
    QPushButton* mpOk;
    QPushButton* mpCancel;
    QPushButton* mpApply;

private:
    DisplayHrxDlg* m_owner;
};

} // namespace Zp2d
