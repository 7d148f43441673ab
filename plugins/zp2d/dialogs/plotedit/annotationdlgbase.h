#pragma once
// The form of the annotation dialog: titles, the show buttons, the axes and
// bins pages, axis labels and footers, and the button row. Texts are
// translated in the form's own context.

class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

class Ui_AnnotationDlgBase {
public:
    QVBoxLayout* vboxLayout = nullptr;
    QGroupBox* mpMainTitleGrp = nullptr;
    QRadioButton* mpAutoMain = nullptr;
    QRadioButton* mpSpecifyMain = nullptr;
    QLineEdit* mpMainTitle = nullptr;
    QGroupBox* mpSubTitleGrp = nullptr;
    QRadioButton* mpAutoSub = nullptr;
    QRadioButton* mpSpecifySub = nullptr;
    QLineEdit* mpSubTitle = nullptr;
    QLabel* mpShowLbl = nullptr;
    QGroupBox* buttonGroup38 = nullptr;
    QPushButton* mpXTicksBtn = nullptr;
    QPushButton* mpYTicksBtn = nullptr;
    QPushButton* mpGridBtn = nullptr;
    QPushButton* mpXLabelBtn = nullptr;
    QPushButton* mpYLabelBtn = nullptr;
    QPushButton* mpZeroLinesBtn = nullptr;
    QPushButton* mpXInvertBtn = nullptr;
    QPushButton* mpYInvertBtn = nullptr;
    QStackedWidget* mpWidgetStack = nullptr;
    // The axes page.
    QWidget* mpPage1 = nullptr;
    QGroupBox* mpXAxisGrp = nullptr;
    QRadioButton* mpAutoXAxis = nullptr;
    QRadioButton* mpSpecifyXAxis = nullptr;
    QLineEdit* mpXMin = nullptr;
    QLineEdit* mpXMax = nullptr;
    QLineEdit* mpXDiv = nullptr;
    QLineEdit* mpXTicks = nullptr;
    QGroupBox* mpY1AxisGrp = nullptr;
    QRadioButton* mpAutoY1Axis = nullptr;
    QRadioButton* mpSpecifyY1Axis = nullptr;
    QLineEdit* mpY1Min = nullptr;
    QLineEdit* mpY1Max = nullptr;
    QLineEdit* mpY1Div = nullptr;
    QLineEdit* mpY1Ticks = nullptr;
    QGroupBox* mpY2AxisGrp = nullptr;
    QRadioButton* mpAutoY2Axis = nullptr;
    QRadioButton* mpSpecifyY2Axis = nullptr;
    QLineEdit* mpY2Min = nullptr;
    QLineEdit* mpY2Max = nullptr;
    QLineEdit* mpY2Div = nullptr;
    QLineEdit* mpY2Ticks = nullptr;
    // The bins page.
    QWidget* mpPage2 = nullptr;
    QGroupBox* mpBinsGrp = nullptr;
    QRadioButton* mpAutoBins = nullptr;
    QRadioButton* mpSpecifyBins = nullptr;
    QLineEdit* mpBinsMin = nullptr;
    QLineEdit* mpBinsMax = nullptr;
    QLineEdit* mpBinsNum = nullptr;
    QListWidget* mpBinsList = nullptr;
    // Labels and footers.
    QLabel* mpXAxisLbl = nullptr;
    QLineEdit* mpXAxis = nullptr;
    QLabel* mpY1AxisLbl = nullptr;
    QLineEdit* mpY1Axis = nullptr;
    QLabel* mpY2AxisLbl = nullptr;
    QLineEdit* mpY2Axis = nullptr;
    QLabel* mpLeftFooterLbl = nullptr;
    QLineEdit* mpLeftFooter = nullptr;
    QLabel* mpRightFooterLbl = nullptr;
    QLineEdit* mpRightFooter = nullptr;
    QPushButton* mpOk = nullptr;
    QPushButton* mpCancel = nullptr;
    QPushButton* mpApply = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    // The unnamed "Min:", "Max:", "Div:" and "Ticks:" labels of the X, Y1
    // and Y2 rows, and "Min:", "Max:" and "Number:" of the bins page.
    QLabel* axisLabels[3][4] = {};
    QLabel* binsLabels[3] = {};
};

namespace Ui {
class AnnotationDlgBase : public Ui_AnnotationDlgBase {};
} // namespace Ui
