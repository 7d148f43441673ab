/*
 * Widget pointers of a form with three stacked pages, kept as public members so that a dialog
 * deriving from the class can use them by name. The Cartesian page has single members for its two
 * y axes, while the polar and Smith pages use parallel arrays that share one curve index. All
 * pointers start as null and are assigned outside this header, so the form has to be set up before
 * a dialog reads them.
 */
#pragma once
// The form of the xy-graph display dialog: the points and lines switches,
// the coordinate-system buttons with the data-conversion switch, the
// Cartesian, polar and Smith pages and the button row. Texts are translated
// in the form's own context.

class QCheckBox;
// Pointers need no more than these declarations; a source file that calls into a widget includes
// that widget's own header.
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace Zp2d {
class QtZpListBox;
}

// The class has no destructor and deletes none of these widgets, and a copy would point at the
// same ones. It is not a QObject either, so it has no signals and no tr() of its own.
class Ui_DisplayXygDlgBase {
public:
    // Curves of the polar and Smith pages.
    static constexpr int kChartCurves = 4;

    QVBoxLayout* vboxLayout = nullptr;
    QLabel* mpShowLbl = nullptr;
    QGroupBox* buttonGroup105 = nullptr;
    QPushButton* mpPoints = nullptr;
    QPushButton* mpLines = nullptr;
    QLabel* mpTypeLbl = nullptr;
    QGroupBox* mpMainButtons = nullptr;
    QPushButton* mpCartesian = nullptr;
    QPushButton* mpPolar = nullptr;
    QPushButton* mpSmith = nullptr;
    QGroupBox* buttonGroup104 = nullptr;
    QPushButton* mpConvertData = nullptr;
    QStackedWidget* mpWidgetStack = nullptr;

    // Cartesian page.
    QWidget* mpStackPage1 = nullptr;
    QGroupBox* mpXScaleGrp = nullptr;
    // Qt makes radio buttons exclude each other among siblings of one parent, so the linear and
    // log pairs of x, y1 and y2 stay independent only while they are kept in separate groups.
    QRadioButton* mpXScaleLinear = nullptr;
    QRadioButton* mpXScaleLog = nullptr;
    QCheckBox* mpMixedYAxes = nullptr;
    QGroupBox* mpYQuantGroup1 = nullptr;
    QRadioButton* mpYQuantLin1 = nullptr;
    QRadioButton* mpYQuantLog1 = nullptr;
    QLabel* mpXQuantityLbl = nullptr;
    QComboBox* mpXQuantity = nullptr;
    QGroupBox* mpYQuantGroup2 = nullptr;
    QRadioButton* mpYQuantLin2 = nullptr;
    QRadioButton* mpYQuantLog2 = nullptr;
    QLabel* mpYQuantities1Lbl = nullptr;
    Zp2d::QtZpListBox* mpYQuantities1 = nullptr;
    QLabel* mpYQuantities2Lbl = nullptr;
    Zp2d::QtZpListBox* mpYQuantities2 = nullptr;
    QLabel* mpGroupLbl = nullptr;
    QComboBox* mpGroup = nullptr;
    QCheckBox* mpDisplayCIE = nullptr;

    // Polar page: curve n is index n - 1.
    QWidget* mpStackPage2 = nullptr;
    // One curve is spread over nine arrays at the same index: curve 3 is slot 2 in each of them. A
    // change of kChartCurves resizes them together with the five Smith arrays.
    QGroupBox* mpPolarCurveGrp[kChartCurves] = {};
    QLabel* mpPolarRLbl[kChartCurves] = {};
    QRadioButton* mpPolarLin[kChartCurves] = {};
    QRadioButton* mpPolarLog[kChartCurves] = {};
    QComboBox* mpPolarRCombo[kChartCurves] = {};
    QLabel* mpPolarALbl[kChartCurves] = {};
    QRadioButton* mpPolarRad[kChartCurves] = {};
    QRadioButton* mpPolarDeg[kChartCurves] = {};
    QComboBox* mpPolarACombo[kChartCurves] = {};
    QLabel* mpPolarOptionsLbl = nullptr;
    QPushButton* mpPolarProportional = nullptr;
    QPushButton* mpPolarDegrees = nullptr;
    QLabel* mpRadialsLbl = nullptr;
    QComboBox* mpRadials = nullptr;

    // Smith page.
    QWidget* mpStackPage3 = nullptr;
    QGroupBox* mpSmithCurveGrp[kChartCurves] = {};
    QLabel* mpSmithRLbl[kChartCurves] = {};
    QComboBox* mpSmithRCombo[kChartCurves] = {};
    QLabel* mpSmithALbl[kChartCurves] = {};
    QComboBox* mpSmithACombo[kChartCurves] = {};
    QLabel* mpSmithOptionsLbl = nullptr;
    QPushButton* mpSmithProportional = nullptr;
    QPushButton* mpSmith4Quadrants = nullptr;

    QPushButton* mpFunctions = nullptr;
    QPushButton* mpOk = nullptr;
    QPushButton* mpCancel = nullptr;
    QPushButton* mpApply = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
// Adds nothing to its base; it only supplies the Ui:: name.
class DisplayXygDlgBase : public Ui_DisplayXygDlgBase {};
} // namespace Ui
