#pragma once
// The probe tool (kind 4 of the tool manager): a click on a mesh plot shows
// the triangle under it with its corners and the quantities' corner values;
// Find goes to a triangle by number, one of its corners, a quantity's
// minimum or maximum node, or shows every obtuse triangle. The mark, the
// highlighted triangle and the obtuse display are the tool's overlay.

#include <zp2d/view/toolbase.h>

#include <QDialog>
#include <QPointF>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace Zp2d {

class CView;
class Plot;

class ProbeDlg : public ToolBase, public QDialog {
public:
    enum FindMode : int { FindTriangle = 0, FindPoint1 = 1, FindPoint2 = 2, FindPoint3 = 3, FindMinimum = 4,
                          FindMaximum = 5, FindObtuse = 6 };

    explicit ProbeDlg(QWidget* parent);

    void mousePress(QMouseEvent* event, CView* view) override;
    void mouseMove(QMouseEvent* event) override;
    // The click: probes the plot at the release point.
    void mouseRelease(QMouseEvent* event) override;
    void setView(CView* view) override;
    void paintOverlay(QPainter* painter, CView* view) override;

    // Probes at a world point (what a click does after the mapping).
    void probeAt(QPointF world);
    // The Find button with the combo's mode.
    void find();

    QPointF marker() const { return m_taken.marker; }
    // The highlighted triangle's index in the first level's slot, or -1;
    // checked against the plot at every read, so a reload drops it.
    int highlightedTriangle() const;
    int findMode() const { return m_taken.findMode; }

    QLineEdit* mpX;
    QLineEdit* mpY;
    QLineEdit* mpTriNum;
    QLineEdit* mpV[3];
    QLineEdit* mpXc[3];
    QLineEdit* mpYc[3];
    QLabel* mpRegion;
    QLabel* mpMaterial;
    QTableWidget* mpTableWidget;
    QPushButton* mpFindBtn;
    QComboBox* mpFind;
    QPushButton* mpOk;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Plot* plot() const;
    int slot() const;
    void showMeshValues(int triangle, const QPointF* point);
    // Two-input response surfaces: every level's model value at the point.
    void showResponseValues(QPointF world);
    void locateTriangle(int number, int corner, bool highlight);
    void moveToNode(int node);
    void clearFields();
    void refresh();

    // What the tool took from its view and plot; a detach drops it whole.
    struct Taken {
        QPointF point{-1, -1};
        QPointF marker{-1, -1};
        int highlight = -1;
        int highlightSlot = -1;
        int findMode = -1;
    };
    Taken m_taken;
    AttachedView m_view{this, m_taken};
};

// Installs the probe dialog as the tool manager's maker of kind 4.
void installProbeTool();

} // namespace Zp2d
