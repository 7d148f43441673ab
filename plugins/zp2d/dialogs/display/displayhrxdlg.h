#pragma once
// Zp2d::DisplayHrxDlg: the display dialog of HRX table plots. It switches
// the plots of the selected 2D views between one input, two inputs and 3D
// at once (outside the undo journal), and per mode sets the columns and
// their scales, the drawing styles, the contour colours, the colouring from
// three columns, the Filter At restriction and the grouping column; Apply
// writes them to every HRX plot of the selected views, one undo step per
// view. It also owns the filter values dialog that takes single rows of the
// data table out of the plots.

#include <zp2d/dialogs/display/displayframe.h>

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QWidget;

struct KTFColumn;
class KTFStructure;

namespace Zp2d {

class FilterValuesDlg;

class DisplayHrxDlg : public DisplayDialog {
public:
    DisplayHrxDlg(QWidget* parent, CView* view);

    // The mode entry points: the mode button on, every selected HRX plot
    // switched to the mode, the mode's page filled from the kept plot and
    // shown.
    void showOneInput();
    void showTwoInputs();
    void show3D();
    void showModePage(int mode) override;

    // Stores the mode and switches every selected HRX plot to it, without
    // an undo step and without a repaint.
    void setMode(int mode);
    int mode() const { return m_mode; }

    void fillOneInputPage(Plot* plot);
    void fillTwoInputPage(Plot* plot);

    void apply() override;

    // "Filter Values...": the dialog made on first use, the current
    // settings applied, the table refilled and the dialog shown.
    void openFilterValues();
    // The filter table from the kept plot's first data table, and its check
    // states written back as the rows' included flags.
    void fillFilterValues();
    void applyFilterValues();
    FilterValuesDlg* filterDialog() const { return m_filterDialog; }
    const QStringList& filterHeader() const { return m_filterHeader; }

    void yLinearClicked();
    void yLogClicked();
    void hideInputsInYToggled(bool hide);
    void hideXOutputsToggled(bool hide);
    void hideYOutputsToggled(bool hide);
    void hideZInputsToggled(bool hide);
    void filterAtToggled(bool on);
    void filterColumnActivated(int index);
    void useColumnColorsToggled(bool on);

    QLabel* mpModeLbl;
    QGroupBox* buttonGroup83;
    QPushButton* mpHrx1D;
    QPushButton* mpHrx2D;
    QPushButton* mpHrx3D;
    QStackedWidget* mpWidgetStack;
    QWidget* mpStackPage1;
    QWidget* mpStackPage2;
    // One input.
    QLabel* mpShowLbl;
    QGroupBox* buttonGroup87;
    QPushButton* mpPoints;
    QPushButton* mpLines;
    QLabel* textLabel1;
    QComboBox* mpXQ2Combo;
    QGroupBox* mpXQuan2BtnGroup;
    QRadioButton* mpXQ2Linear;
    QRadioButton* mpXQ2Log;
    QGroupBox* mpYScaleGroup2;
    QRadioButton* mpYQ2Linear;
    QRadioButton* mpYQ2Log;
    QLabel* mpYLinearLbl;
    QListWidget* mpYLinearList;
    QLabel* mpYLogLbl;
    QListWidget* mpYLogList;
    QCheckBox* mpHideY;
    QCheckBox* mpSortPoints;
    // Two inputs and 3D.
    QGroupBox* mpXQuan1BtnGrp;
    QRadioButton* mpXQ1Linear;
    QRadioButton* mpXQ1Log;
    QComboBox* mpXQ1Combo;
    QCheckBox* mpHideXOut;
    QGroupBox* mpYQuan1BtnGroup;
    QRadioButton* mpYQ1Linear;
    QRadioButton* mpYQ1Log;
    QComboBox* mpYQ1Combo;
    QCheckBox* mpHideYOut;
    QGroupBox* mpZQuan1BtnGroup;
    QRadioButton* mpZQ1Linear;
    QRadioButton* mpZQ1Log;
    QComboBox* mpZQ1Combo;
    QCheckBox* mpHideZIn;
    QCheckBox* mpFilterAtCheckBox;
    QComboBox* mpFilterAt;
    QLabel* mpEqLabel;
    QComboBox* mpFilterAtValue;
    QGroupBox* buttonGroup86;
    QPushButton* mpContLines;
    QPushButton* mpContFill;
    QPushButton* mpContOutlines;
    QPushButton* mpGrid;
    QCheckBox* mpUseCustomColor;
    QLabel* mpGranularityLbl;
    QSpinBox* mpGranularity;
    QLabel* mpRedLbl;
    QComboBox* mpRed;
    QLabel* mpGreenLbl;
    QComboBox* mpGreen;
    QLabel* mpBlueLbl;
    QComboBox* mpBlue;
    // Under the pages.
    QLabel* mpColorsLbl;
    QComboBox* mpColors;
    QPushButton* mpFilter;
    QLabel* mpGroupLbl;
    QComboBox* mpGroup2;

    QPushButton* mpOk;
    QPushButton* mpCancel;
    QPushButton* mpApply;

protected:
    void fillFrom(Plot& plot) override;

private:
    void buildOneInputPage();
    void buildTwoInputPage();
    void runModeEntry(int mode);
    // The input and output column names of the HRX plots of the selected
    // 2D views, each once, in first-seen order.
    QStringList inputColumns() const;
    QStringList outputColumns() const;
    // Both Y lists cleared and given the outputs alone (hiding) or the
    // inputs followed by the outputs.
    void refillYLists(bool hideInputs);
    // The data table of the kept plot's first level; none without one.
    KTFStructure* firstTable() const;

    int m_mode = 0;
    QButtonGroup* m_modeGroup;
    FilterValuesDlg* m_filterDialog = nullptr;
    QStringList m_filterHeader;
};

// Installs the maker of the HRX display dialog for the 2D view.
void installHrxDisplayDialog();

} // namespace Zp2d
