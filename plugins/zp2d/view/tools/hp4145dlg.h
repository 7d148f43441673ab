#pragma once
// The HP4145 analysis tool (kind 6 of the tool manager): a modeless form
// over the analysis state, whose marker, cursors, lines and legend the view
// paints as the tool's overlay. The tool takes no mouse input on the view;
// everything is done from the form.

#include <zp2d/view/tools/hp4145core.h>

#include <zp2d/view/toolbase.h>

#include <QDialog>
#include <QPointF>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Zp2d {

class CView;
class HpDial;
class Plot;

class Hp4145Dlg : public ToolBase, public QDialog {
public:
    explicit Hp4145Dlg(QWidget* parent);
    ~Hp4145Dlg() override;

    void mousePress(QMouseEvent* event, CView* view) override;
    void mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
    void setView(CView* view) override;
    // updateMarker, the overlay, updateLineReadouts: the read-outs follow
    // the picture they belong to.
    void paintOverlay(QPainter* painter, CView* view) override;

    void resetForPlot(Plot* plot);
    void updateMarker();
    void updateLineReadouts();
    void updateLineReadout(int n);

    // The button handlers; each does nothing when its guard fails.
    void createCursor();
    void selectNextCursor();
    void deleteCursor();
    void toggleCursorSize();
    void moveCursor(int dx, int dy);
    void cursorToMarker();
    void skipCurve();
    void toggleLine(int n);
    void toggleReticule();
    void toggleLegend();
    // The dial's callback.
    void moveMarker(int step);

    CView* view() const { return m_view; }
    Plot* plot() const { return m_taken.plot; }
    // The marker as the last paint computed it; false when it had no point.
    bool marker(QPointF* at) const;

    Hp4145Core core;

    QPushButton* mpCreate;
    QPushButton* mpSelect;
    QPushButton* mpDelete;
    QPushButton* mpSize;
    QLabel* mpCursorTopLbl;
    QPushButton* mpUp;
    QPushButton* mpLeft;
    QPushButton* mpJump;
    QPushButton* mpRight;
    QPushButton* mpDown;
    QLabel* mpMarkerTopLbl;
    HpDial* mpDial;
    QPushButton* mpSkip;
    QLabel* mpOptionsTopLbl;
    QPushButton* mpLine1;
    QPushButton* mpLine2;
    QPushButton* mpReticule;
    QPushButton* mpLegend;
    QLineEdit* mpCursorX;
    QLineEdit* mpCursorY;
    QLineEdit* mpMarkerX;
    QLineEdit* mpMarkerY;
    QLineEdit* mpLine1X;
    QLineEdit* mpLine1Y;
    QLineEdit* mpLine1G;
    QLineEdit* mpLine1invG;
    QLineEdit* mpLine2X;
    QLineEdit* mpLine2Y;
    QLineEdit* mpLine2G;
    QLineEdit* mpLine2invG;
    QPushButton* mpOk;
    // Per line: x intercept, y intercept, gradient, inverse gradient.
    QLineEdit* lineReadouts[2][4];

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    void refreshView();
    void dashLine(int n);
    void dashCursor();
    void showSelectedCursor();

    // What the tool took from its view and plot; a detach drops it whole.
    // The analysis (core) lets go of the plot at every detach too, while
    // its cursors, lines and legend flag, numbers of the tool's own, stay
    // until the next attachment resets them.
    struct Taken {
        Plot* plot = nullptr;
        QPointF marker;
        bool markerValid = false;
    };
    Taken m_taken;
    AttachedView m_view{this, m_taken};
};

// The tool's layer of the view's painting: marker, cursors with their
// lines, lines, legend; clipped to the plot area.
void drawHp4145Overlay(QPainter* painter, Plot& plot, const Hp4145Dlg& tool);
// Writes a legend text into the plot's label of the code (added once, not
// as an undo step) and paints it.
void showHp4145LegendLabel(QPainter* painter, Plot& plot, const QString& text, int code);

// Legend label codes.
enum Hp4145LegendCode : int { LegendMarker = 3, LegendCursor = 4, LegendLine1 = 5, LegendLine2 = 6 };

// Installs the dialog as the tool manager's maker of kind 6.
void installHp4145Tool();

} // namespace Zp2d
