#pragma once
// Zp2d::DisplayXygDlg, the display dialog of xy graphs: points and lines,
// the coordinate system (Cartesian, polar or Smith chart) with a page of
// options for each, the X quantity and up to kMaxXYCurves Y quantities on
// a left and a right value axis, scales, the group quantity and the CIE
// overlay, and the user functions. Graph functions chosen as quantities are
// evaluated on the data before the plots are set.

#include <zp2d/dialogs/plotedit/displayxygdlgbase.h>

#include <zp2d/dialogs/display/displayframe.h>

#include <QStringList>

class QButtonGroup;
class QComboBox;
class QContextMenuEvent;
class QListWidget;
class QMenu;

namespace Zp2d {

class Cart;
class Polar;
class QtZpApp;
class Smith;

class DisplayXygDlg : public DisplayDialog, public Ui::DisplayXygDlgBase {
public:
    DisplayXygDlg(QWidget* parent, CView* view);
    ~DisplayXygDlg() override;

    void apply() override;
    void openFunctions();

    // The type buttons: the page shown and filled again from the kept plot.
    void showCartesianPage();
    void showPolarPage();
    void showSmithPage();
    // The curve labels for the conversion switch before its press flips it.
    void relabelCurves();
    void mixedYAxesToggled(bool on);

    QMenu* y1Menu() const { return m_y1Menu; }
    QMenu* y2Menu() const { return m_y2Menu; }
    QButtonGroup* radiusScaleGroup(int curve) const { return m_radiusScale[curve]; }
    QButtonGroup* angleUnitGroup(int curve) const { return m_angleUnits[curve]; }

    // Record equalities of the apply: every slot of the curve tables.
    static bool sameCartesian(const Cart& a, const Cart& b);
    static bool samePolar(const Polar& a, const Polar& b);
    static bool sameSmith(const Smith& a, const Smith& b);

protected:
    void fillFrom(Plot& plot) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showPage(int page);
    void labelCurves(bool converted);
    void fillPage(int page);
    void fillCartesian(const Plot* plot);
    void fillPolar(const Plot* plot);
    void fillSmith(const Plot* plot);
    QStringList quantityNames();
    void fillCombo(QComboBox* combo, const QStringList& names) const;
    QMenu* listMenu(QListWidget* own, QListWidget* other, const char* copyText, const char* moveText);

    QtZpApp* m_app = nullptr;
    QButtonGroup* m_types = nullptr;
    QButtonGroup* m_radiusScale[kChartCurves] = {};
    QButtonGroup* m_angleUnits[kChartCurves] = {};
    QMenu* m_y1Menu = nullptr;
    QMenu* m_y2Menu = nullptr;
};

} // namespace Zp2d
