#pragma once
// The form of the coordinate-shift dialog: the curve chooser, the x and y
// formula lines and the button row. Texts are translated in the form's own
// context.

class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class Ui_ShiftCoordDlgBase {
public:
    QVBoxLayout* vboxLayout = nullptr;
    QComboBox* mpCurveName = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QLabel* mpXLabel = nullptr;
    QLineEdit* mpXFormula = nullptr;
    QHBoxLayout* hboxLayout1 = nullptr;
    QLabel* mpYLabel = nullptr;
    QLineEdit* mpYFormula = nullptr;
    QHBoxLayout* hboxLayout2 = nullptr;
    QPushButton* mpOkBtn = nullptr;
    QPushButton* mpCancelBtn = nullptr;
    QPushButton* mpApply = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class ShiftCoordDlgBase : public Ui_ShiftCoordDlgBase {};
} // namespace Ui
