#pragma once
// The particle tracers tool (kind 8 of the tool manager): clicks drop
// tracers on a mesh plot, Calculate integrates their paths through the
// chosen vector quantity, and a timer walks their heads along the paths.
// The options live in the extension panel that Setup folds out below.

#include <zp2d/view/tools/tracerscore.h>

#include <zp2d/view/toolbase.h>

#include <QColor>
#include <QDialog>
#include <QPalette>
#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace Zp2d {

class CView;
class Plot;

// The tracers' options: the colour of the next tracer, the cycle rule that
// ends the animation, and the shortest and longest step in pixels.
class TracersExt : public QWidget {
public:
    explicit TracersExt(QWidget* parent = nullptr);

    void resetDefaults();
    void chooseColor();
    QColor currentColor() const;
    double maxJump() const;
    double minJump() const;
    // Winner over EndAll over Repeat, whatever else is checked.
    CycleMode cycleMode() const;
    bool linesOn() const;

    QLabel* mpColorLbl;
    QLabel* mpColor;
    QPushButton* mpButton;
    QLabel* mpCycleLbl;
    QGroupBox* mpGroup;
    QPushButton* mpWinner;
    QPushButton* mpEndAll;
    QPushButton* mpRepeat;
    QLabel* mpMaxJumpLbl;
    QLineEdit* mpMaxJump;
    QGroupBox* mpLinesGrp;
    QRadioButton* mpOn;
    QRadioButton* mpOff;
    QLabel* mpMinJumpLbl;
    QLineEdit* mpMinJump;

private:
    void setSwatch(const QColor& colour);

    QPalette swatchPalette;
};

class TracersDlg : public ToolBase, public QDialog {
public:
    static constexpr int MaxTracers = TracersCore::kMaxTracers;
    // Animation intervals in milliseconds.
    static constexpr int kSlowMs = 100;
    static constexpr int kMedMs = 50;
    static constexpr int kFastMs = 25;

    explicit TracersDlg(QWidget* parent);
    ~TracersDlg() override;

    void mousePress(QMouseEvent* event, CView* view) override;
    void mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
    void setView(CView* view) override;
    void paintOverlay(QPainter* painter, CView* view) override;

    void resetForPlot();
    void calculate();
    void toggleSetup();
    void rewind();
    void play();
    void stop();
    // One animation tick.
    void step();

    CView* view() const { return m_view; }
    Plot* plot() const { return m_taken.plot; }
    int tracerCount() const { return int(core.tracers.size()); }
    int xComponentId = -1;
    int interval = kSlowMs;
    bool extensionShown = false;

    TracersCore core;
    QTimer* timer;
    TracersExt* extension;

    QLabel* mpQuantityLbl;
    QComboBox* mpQuantity;
    QLabel* mpPlacedLbl;
    QLabel* mpPlaced;
    QGroupBox* mpBtnGrp;
    QPushButton* mpRewind;
    QPushButton* mpPlay;
    QPushButton* mpStop;
    QGroupBox* mpSpeedGrp;
    QRadioButton* mpSlow;
    QRadioButton* mpMed;
    QRadioButton* mpFast;
    QPushButton* mpCalcBtn;
    QComboBox* mpCalc;
    QPushButton* mpSetup;
    QPushButton* mpOk;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    void showPlaced();
    void refreshView();

    // What the tool took from its view and plot; a detach drops it whole.
    struct Taken {
        Plot* plot = nullptr;
    };
    Taken m_taken;
    AttachedView m_view{this, m_taken};
};

// Heads as discs, then paths of two or more points as polylines, clipped
// to the plot area.
void drawTracersOverlay(QPainter* painter, const Plot& plot, const TracersDlg& dialog);

// Installs the dialog as the tool manager's maker of kind 8.
void installTracersTool();

} // namespace Zp2d
