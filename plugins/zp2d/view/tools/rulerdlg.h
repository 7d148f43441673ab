#pragma once
// The ruler tool (kind 3 of the tool manager): a drag measures a segment in
// world units; in the permanent mode the measured box and diagonal stay on
// the view's plot, with their values, until a click, a new drag or closing.

#include <zp2d/graphics/geometry.h>
#include <zp2d/view/toolbase.h>

#include <QDialog>
#include <QString>

#include <list>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;

namespace Zp2d {

class CView;
class Plot;

// The texts of the ruler's read-outs ('g', 3 significant digits).
struct RulerTexts {
    QString startX, startY, endX, endY, deltaX, deltaY, interceptX, interceptY, length, angle, slope, inverseSlope;
};
RulerTexts rulerTexts(const LineGeometry& g, int flags);
// "%1" in 'g' format with 3 significant digits.
QString rulerNumber(double v);

// The text anchor (grf_drawText codes) that puts a label on the side away
// from the device direction (dx, dy), y growing downward.
int anchorFromDirection(int dx, int dy);

// The drag step of the ruler and the labels: the mouse point snapped to the
// mesh; on or outside the image's border the band is erased and the drag
// ends (false). Else clamped into the plot area, erased, moved (the start
// by the same step when centred), constrained and drawn, the view refreshed
// after the erasing and after the drawing.
bool followDrag(DragBox& drag, const Plot& plot, CView* view, QPoint mouse, bool centred);

// The permanent ruler: box, diagonal and the values beside them.
void drawRulerOverlay(QPainter* painter, const Plot& plot, const QColor& colour, const LineGeometry& g);

class RulerDlg : public ToolBase, public QDialog {
public:
    explicit RulerDlg(QWidget* parent);

    void mousePress(QMouseEvent* event, CView* view) override;
    void mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
    void setView(CView* view) override;
    void paintOverlay(QPainter* painter, CView* view) override;

    const LineGeometry& geometry() const { return m_taken.geometry; }
    // The permanent ruler of a view, if it shows one.
    const LineGeometry* permanentRuler(const CView* view) const;

    QLabel* mpStartX;
    QLabel* mpStartY;
    QLabel* mpEndX;
    QLabel* mpEndY;
    QLabel* mpDeltaX;
    QLabel* mpDeltaY;
    QLabel* mpInterceptX;
    QLabel* mpInterceptY;
    QLabel* mpLength;
    QLabel* mpAngle;
    QLabel* mpSlope;
    QLabel* mpInvSlope;
    QRadioButton* mpTemporary;
    QRadioButton* mpPermanent;
    QPushButton* mpOk;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The permanent ruler of a view: it belongs to its view, which it
    // watches, and goes at the view's close.
    struct PermanentRuler {
        explicit PermanentRuler(Zp5d::CViewWatch::Gone gone) : watch(std::move(gone)) {}
        Zp5d::CViewWatch watch;
        LineGeometry geometry;
    };

    int measure();
    void showReadouts(const RulerTexts& texts);
    void forgetPermanentRuler(const CView* view);

    // What the tool took from its view and plot; a detach drops it whole.
    struct Taken {
        Plot* plot = nullptr;
        std::unique_ptr<DragBox> drag;
        LineGeometry geometry;
    };
    Taken m_taken;
    AttachedView m_view{this, m_taken};
    std::list<PermanentRuler> m_shown;
};

// Installs the ruler dialog as the tool manager's maker of kind 3.
void installRulerTool();

} // namespace Zp2d
