#pragma once
// Zp2d::DisplayRsmDlg: the display dialog of response-surface plots. The
// mode buttons switch every selected response-surface plot at once (not an
// undo step, so opening the dialog gives them the mode of the view's plot);
// Apply writes the inputs, responses, scales, density and styles of the
// chosen mode, one undo step per selected view.

#include <zp2d/dialogs/display/displayframe.h>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace Zp2d {

class DisplayRsmDlg : public DisplayDialog {
public:
    DisplayRsmDlg(QWidget* parent, CView* view);

    // The view's display command: the page of the mode and the density.
    void showModePage(int mode) override;
    void setSampleCountIndex(int index) override;

    void showOneInput();
    void showTwoInputs();
    void show3D();
    void setMode(int mode);
    int mode() const { return m_mode; }

    void fillOneInputPage(Plot& plot);
    void fillTwoInputPage(Plot& plot);

    void groupActivated(int index);
    void yLinearClicked();
    void yLogClicked();
    void contourLinesClicked();
    void contourFillClicked();
    void apply() override;

    QLabel* mpModeLbl;
    QPushButton* mpRsm1D;
    QPushButton* mpRsm2D;
    QPushButton* mpRsm3D;
    QButtonGroup* modeGroup;
    QComboBox* mpDensity;
    QStackedWidget* mpWidgetStack;
    // Mode 0.
    QPushButton* mpPoints;
    QPushButton* mpLines;
    QPushButton* mpSpc;
    QPushButton* mpXRange;
    QPushButton* mpMeasured;
    QPushButton* mpNormal;
    QPushButton* mpSight;
    QComboBox* mpXQ2Combo;
    QRadioButton* mpXQ2Linear;
    QRadioButton* mpXQ2Log;
    QRadioButton* mpYQ2Linear;
    QRadioButton* mpYQ2Log;
    QLabel* mpYLinearLbl;
    QListWidget* mpYLinearList;
    QLabel* mpYLogLbl;
    QListWidget* mpYLogList;
    QComboBox* mpGroup;
    QLabel* mpLabelLbl;
    QComboBox* mpLabel;
    // Modes 1 and 2.
    QComboBox* mpXQ1Combo;
    QRadioButton* mpXQ1Linear;
    QRadioButton* mpXQ1Log;
    QComboBox* mpYQ1Combo;
    QRadioButton* mpYQ1Linear;
    QRadioButton* mpYQ1Log;
    QRadioButton* mpZQ1Linear;
    QRadioButton* mpZQ1Log;
    QPushButton* mpContLines;
    QPushButton* mpContFill;
    QPushButton* mpContOutlines;
    QPushButton* mpGrid;
    QRadioButton* mpParallel;
    QRadioButton* mpPerspective;
    QComboBox* mpColors;
    QRadioButton* mpModelRange;
    QRadioButton* mpZAxisRange;

    QPushButton* mpOk;
    QPushButton* mpCancel;
    QPushButton* mpApply;

protected:
    // The view's display command stores the plot and shows the mode page.
    void fillFrom(Plot& plot) override;

private:
    void showMode(int mode);
    QStringList inputNames() const;
    QStringList outputNames() const;

    int m_mode = 0;
};

// Installs the maker of the response-surface display dialog for the 2D view.
void installRsmDisplayDialog();

} // namespace Zp2d
