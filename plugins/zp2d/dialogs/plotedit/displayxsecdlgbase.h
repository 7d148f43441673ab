#pragma once
// The form of the cross-section display dialog: the quantity list, the five
// drawing-element buttons and the button row. Texts are translated in the
// form's own context.

class QDialog;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace Zp2d {
class QtZpListBox;
}

class Ui_DisplayXSecDlgBase {
public:
    QVBoxLayout* vboxLayout = nullptr;
    Zp2d::QtZpListBox* mpList = nullptr;
    QGroupBox* buttonGroup92 = nullptr;
    QPushButton* mpMesh = nullptr;
    QPushButton* mpEdges = nullptr;
    QPushButton* mpMaterials = nullptr;
    QPushButton* mpPoints = nullptr;
    QPushButton* mpLines = nullptr;
    QPushButton* mpFunctions = nullptr;
    QPushButton* mpOk = nullptr;
    QPushButton* mpCancel = nullptr;
    QPushButton* mpApply = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class DisplayXSecDlgBase : public Ui_DisplayXSecDlgBase {};
} // namespace Ui
