#pragma once
// Zp2d::DisplayStatsDlg: the display dialog of statistics plots. It picks
// the chart type, the columns the chart shows, the options of each chart
// type and the drawing styles the plot keeps as bits of its special flag
// word; Apply writes the chosen chart's record and the whole flag word to
// every statistics plot of the selected 2D views, one undo step per view.

#include <zp2d/dialogs/display/displayframe.h>

#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace Zp2d {

class DisplayStatsDlg : public DisplayDialog {
public:
    DisplayStatsDlg(QWidget* parent, CView* view);

    void apply() override;
    // A user's choice in mpType: refill that page from the kept plot, turn
    // the chart's default style on and show the page.
    void chartTypeActivated(int chart);

    void fillHistogramPage(Plot& plot);
    void fillPiePage(Plot& plot);
    void fillScatterPage(Plot& plot);
    void fillBoxPage(Plot& plot);
    void fillSunrayPage(Plot& plot);

    QLabel* mpTypeLbl;
    QComboBox* mpType;
    QStackedWidget* mpWidgetStack;
    // Histogram.
    QComboBox* mpStack;
    QComboBox* mpFit;
    QPushButton* mpEditFit;
    QListWidget* mpXAxisList;
    QPushButton* mpBarLine;
    QPushButton* mpBarBox;
    QPushButton* mpJitter;
    QPushButton* mpBarCum;
    QPushButton* mpBarSpc;
    // Pie chart.
    QLineEdit* mpRemoveSlice;
    QListWidget* mpQuantitiesList;
    // Scatter plot.
    QComboBox* mpResiduals;
    QComboBox* mpEllipses;
    QComboBox* mpControlLimits;
    QPushButton* mpEditBtn;
    QComboBox* mpEdit;
    QPushButton* mpSctPoints;
    QPushButton* mpSctFit;
    QPushButton* mpSctMeans;
    QPushButton* mpSctSticks;
    QComboBox* mpXAxis;
    QListWidget* mpYAxisList;
    // Box plot.
    QComboBox* mpDirection;
    QGroupBox* buttonGroup89;
    QPushButton* mpJitter2;
    QListWidget* mpQuantities2List;
    // Sunray plot.
    QPushButton* mpRayFill;
    QPushButton* mpRaySpikes;
    QPushButton* mpRayCircle;
    QListWidget* mpQuantities3List;

    QPushButton* mpOk;
    QPushButton* mpCancel;
    QPushButton* mpApply;

protected:
    void fillFrom(Plot& plot) override;

private:
    void fillPage(int chart, Plot& plot);
    // The column names of the statistics plots of the selected 2D views.
    QStringList columns() const;
    static void fillList(QListWidget* list, const QStringList& names, const std::vector<QString>& chosen, int count);
};

// Installs the maker of the statistics display dialog for the 2D view.
void installStatsDisplayDialog();

} // namespace Zp2d
