#pragma once
// The Poisson tool (kind 9 of the tool manager) on cross-section plots: it
// splits the cut into layers at material interfaces and p-n junctions, asks
// the one-dimensional solver which layers are metal, semiconductor or
// insulator, lists them with their biases, lets the user pick a layer with
// the mouse or the list, solves the stack and writes the solved quantities
// back into the cut as new quantities of the plot.

#include <zp2d/view/toolbase.h>

#include <QDialog>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

struct misc_OldStructure;
struct p1d_result;

namespace Zp2d {

class CView;
class Plot;
class PoissonExt;

// The solver's layer list and the tool's list end here.
constexpr int kMaxPoissonMarkers = 50;

// One layer of the cut, in micrometres along it.
struct PoissonMarker {
    double start = 0.0;
    double end = 0.0;
    int material = 0;
    int type = 0; // 0 none, 1 N, 2 P
    double bias = 0.0;
};

class PoissonDlg : public ToolBase, public QDialog {
public:
    // Option flags of the solve.
    enum OptionFlag : int { FieldMobility = 1, TemperatureGiven = 2, WorkFunctionGiven = 4, SoiDevice = 8 };

    explicit PoissonDlg(QWidget* parent);
    ~PoissonDlg() override;

    // Press and move pick the layer under the pointer; release does nothing.
    void mousePress(QMouseEvent* event, CView* view) override;
    void mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
    void setView(CView* view) override;
    void paintOverlay(QPainter* painter, CView* view) override;

    // Resets the options, shows the net doping and rebuilds the layers.
    void setup(Plot* plot);
    void fillBiasList(int row);
    void selectMarker(int i);
    void updateBias();
    void solve();
    void togglePanel();
    void fillPanel();
    void applyOptions();

    CView* view() const { return m_view; }
    Plot* plot() const { return m_taken.plot; }
    PoissonExt* panel() const { return m_panel; }
    double workFunction = 0.0;
    double temperature = 0.0;
    int optionFlags = 0;
    int runMode = 0;
    std::array<PoissonMarker, kMaxPoissonMarkers> markers{};
    int markerCount = 0;
    int currentMarker = 0;
    bool markersValid = false;
    std::vector<int> shownQuantities;
    int shownCount = 0;
    bool panelShown = false;

    // Shared by every Poisson dialog: the marker picked last (-1 none), and
    // the solver result kept until the next solve.
    static int& lastPickedMarker();
    static p1d_result*& lastResult();

    QLabel* mpElecLayerLbl;
    QLabel* mpBias1Lbl;
    QListWidget* mpList;
    QLabel* mpMarkerLbl;
    QSpinBox* mpMarker;
    QLabel* mpBias2Lbl;
    QLineEdit* mpBias;
    QLabel* mpVLbl;
    QPushButton* mpUpdate;
    QPushButton* mpSetup;
    QPushButton* mpSolve;
    QPushButton* mpOk;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildMarkers();
    void readLayerKinds(int slot);
    void listRowChanged(int row);
    void markerSpinChanged(int value);
    void pick(QMouseEvent* event);
    bool biasEditable(int i) const;
    void writeBack(int slot, const misc_OldStructure* solved);

    PoissonExt* m_panel = nullptr;
    // What the tool took from its view and plot; a detach drops it whole.
    struct Taken {
        Plot* plot = nullptr;
    };
    Taken m_taken;
    AttachedView m_view{this, m_taken};
    bool m_listGuard = false;
};

// Installs the Poisson dialog as the tool manager's maker of kind 9.
void installPoissonTool();

} // namespace Zp2d
