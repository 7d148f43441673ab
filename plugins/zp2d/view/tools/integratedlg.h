#pragma once
// The integrate tool (kind 7 of the tool manager) on cross-section plots and
// xy graphs: the feature list, the red and blue lines moved by drags, spin
// boxes and the list's context menu, the options, the area and interval
// read-outs and the plot label; its overlay draws both lines with their
// arrows and the hatched area.

#include <zp2d/view/tools/integratecore.h>

#include <zp2d/view/toolbase.h>

#include <QDialog>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;

namespace Zp2d {

class CView;
class Plot;

// The overlay's two parts, in device pixels of the plot.
void drawIntegrateLine(QPainter* painter, const Plot& plot, const IntegrateCore& core, int line);
void drawIntegrateArea(QPainter* painter, const Plot& plot, const IntegrateCore& core, int a, int b);
// The hatched area between points a and b: the first curve as it is drawn,
// then back along the second curve or, with one curve, the bottom of the
// plot area. Empty when a equals b or with other than one or two curves.
QPolygon integrateAreaPolygon(const Plot& plot, const IntegrateCore& core, int a, int b);
// The eight arrow points of a line at device x lx (right of the line in the
// left half of the plot area, else left of it).
QPolygon integrateArrow(const Plot& plot, int lx);

class IntegrateDlg : public ToolBase, public QDialog {
public:
    explicit IntegrateDlg(QWidget* parent);

    void mousePress(QMouseEvent* event, CView* view) override;
    void mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
    void setView(CView* view) override;
    void paintOverlay(QPainter* painter, CView* view) override;

    void addLabel();
    void toggleDrawArea();
    void toggleAbsoluteValue();
    void toggleLogY();
    void toggleConvertX();
    void redSpinChanged(int v);
    void blueSpinChanged(int v);
    void moveLineToSelected(int line);
    void toggleListFormat();

    const IntegrateCore& core() const { return m_taken.core; }
    int dragLine() const { return m_taken.dragLine; }
    int savedSpecialFlags() const { return m_taken.savedFlags; }
    QMenu* contextMenu() const { return m_menu; }

    QListWidget* mpFeatures;
    QPushButton* mpDrawArea;
    QPushButton* mpAbsoluteVal;
    QPushButton* mpLogY;
    QPushButton* mpConvert;
    QSpinBox* mpRedLine;
    QSpinBox* mpBlueLine;
    QLabel* mpArea;
    QLabel* mpInterval;
    QPushButton* mpAddLabel;
    QPushButton* mpOk;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void scan();
    void fillFeatureList();
    void showLines();
    void showArea();
    void spinChanged(int line, int v);
    void setSpecialFlags(CView* view, int value);
    QPointF toWorld(QPoint device) const;
    void refresh();

    // What the tool took from its view and plot; a detach drops it whole.
    struct Taken {
        Plot* plot = nullptr;
        IntegrateCore core;
        int spin[2] = {1, 2};
        int dragLine = -1;
        int dragX = 0;
        int savedFlags = 0;
        bool flagsChanged = false; // the attached plot's special word is the tool's
    };
    Taken m_taken;
    AttachedView m_view{this, m_taken};
    QMenu* m_menu;
    bool m_updating = false;
};

// Installs the integrate dialog as the tool manager's maker of kind 7.
void installIntegrateTool();

} // namespace Zp2d
