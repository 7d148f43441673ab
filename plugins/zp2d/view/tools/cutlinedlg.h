#pragma once
// The cutline tool (kind 2 of the tool manager): straight, zig-zag, typed and
// interface cutlines through 2D mesh plots, each opened as a cross-section
// plot in a new view and remembered by the mesh plot; its extension panel
// steps a stored cutline as a movie or shifts it. The form is built in code
// with the object names of the designer form.

#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/tools/interfacecut.h>

#include <zp2d/view/toolbase.h>

#include <QDialog>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace Zp5d {
class CView;
}

namespace Zp2d {

class CView;

// The extension panel below the cutline dialog: a movie page and a shift page.
class CutlineExt : public QWidget {
public:
    explicit CutlineExt(QWidget* parent);

    QStackedWidget* mpWidgetStack;
    QRadioButton* mpHorizontal;
    QRadioButton* mpVertical;
    QLineEdit* mpStepSize;
    QSpinBox* mpNumSteps;
    QPushButton* mpCreate;
    QPushButton* mpUp;
    QPushButton* mpDown;
    QPushButton* mpLeft;
    QPushButton* mpRight;
    QLineEdit* mpDeltaX;
    QLineEdit* mpDeltaY;
};

class CutlineDlg : public ToolBase, public QDialog {
public:
    explicit CutlineDlg(QWidget* parent);

    // ToolBase
    void mousePress(QMouseEvent* event, CView* view) override;
    void mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
    void setView(CView* view) override;
    bool takesMouse() const override { return m_kind != KeyboardEntry; }
    void paintOverlay(QPainter* painter, CView* view) override;
    bool toolKey(int key) override;

    // The kind buttons.
    void setKind(int kind);
    int kind() const { return m_kind; }
    // "&Create" in the keyboard kind: asks, then cuts from the four fields.
    void createFromFields();
    // Cuts every selected 2D view that shows a mesh plot along the segments.
    void makeCuts(const std::vector<QPointF>& starts, const std::vector<QPointF>& ends, bool keyboard);
    // One segment; nothing while the tool has no view (the XML set files).
    void makeSingleCut(QPointF start, QPointF end, bool keyboard);
    // A legacy set file's cutline statement, in the view the command runs for.
    void cutFromCommand(CView* commandView, QPointF start, QPointF end);
    // An XML set file's cutline: cuts the mesh plot of the view the file is
    // read into, open or closed as the tool is, and leaves the tool's own
    // view alone.
    void cutForSetFile(CView* view, QPointF start, QPointF end);
    // Return in the zig-zag kind.
    void cutZigZag();
    // T and Return in the interface kind.
    void nextInterfacePath();
    void cutInterface();

    // The extension panel's operations.
    void toggleMoviePanel();
    void toggleShiftPanel();
    void makeMovie();
    void shiftStep(int direction);

    // The movie window the last "Create..." opened, while it lives.
    QPointer<QDialog> lastMovie;
    // Makes a view the view manager's current view; unset: only the
    // selection flags are restored.
    static std::function<void(Zp5d::CView*)>& selectViewHook();

    // State the overlay and the tests read.
    CView* view() const { return m_view; }
    bool attached() const { return m_attached; }
    const ZigZagPath& path() const { return m_taken.path; }
    bool firstPicked() const { return m_taken.firstPicked; }
    bool secondPicked() const { return m_taken.secondPicked; }
    QPointF firstPick() const { return m_taken.firstPick; }
    QPointF secondPick() const { return m_taken.secondPick; }
    QPointF start() const { return m_taken.start; }
    QPointF end() const { return m_taken.end; }
    bool moviePanelShown() const { return m_movieShown; }
    bool shiftPanelShown() const { return m_shiftShown; }

    QPushButton* mpVertical;
    QPushButton* mpHorizontal;
    QPushButton* mpFree;
    QPushButton* mpZigZag;
    QPushButton* mpIFace;
    QPushButton* mpKeyboard;
    QLineEdit* mpStartX;
    QLineEdit* mpStartY;
    QLineEdit* mpEndX;
    QLineEdit* mpEndY;
    QSpinBox* mpCutNum;
    QPushButton* mpCreate;
    QPushButton* mpMovie;
    QPushButton* mpMove;
    QPushButton* mpOk;
    CutlineExt* extension;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void resetState();
    void refreshForm();
    void showCoordinates(QPointF a, QPointF b);
    void addZigZagPoint(QMouseEvent* event);
    void pickInterfacePoint(QMouseEvent* event);
    // One straight cut of the view's mesh plot, opened in a new view that
    // leaves the view current.
    void cutMeshView(CView* view, QPointF start, QPointF end);
    // A new view in the manager of `near`, showing the plot; added and recording.
    void openInNewView(CView* near, Plot* plot);
    std::vector<Plot*>* plotList() const;
    QPointF toWorld(QPoint device) const;

    QButtonGroup* m_kindButtons;
    // What the tool took from its view and plot; a detach drops it whole.
    struct Taken {
        Plot* plot = nullptr;
        std::unique_ptr<DragBox> drag;
        QPointF start;
        QPointF end;
        ZigZagPath path;
        InterfacePath interface;
        QPointF firstPick;
        QPointF secondPick;
        bool firstPicked = false;
        bool secondPicked = false;
    };
    Taken m_taken;
    AttachedView m_view{this, m_taken};
    int m_kind = Vertical;
    double m_stepSize = 0.01;
    int m_stepCount = 10;
    double m_deltaX = 0.01;
    double m_deltaY = 0.01;
    bool m_movieShown = false;
    bool m_shiftShown = false;
    bool m_attached = false;
};

// Installs the cutline dialog as the tool manager's maker of kind 2.
void installCutlineTool();

} // namespace Zp2d
