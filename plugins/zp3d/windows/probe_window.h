#pragma once
// The "Probe View" tool window of the 3D views: the probed point, material,
// element and region, a table of every quantity at every node of the probed
// element, and the element itself in a small 3D view of its own. While the
// window is visible it is attached to one 3D view, whose probe cursor it
// switches on; hidden, it is attached to none and that cursor is off.

#include <zp3d/view/view_services.h>

#include <framework/dialogs/persistentgeometry.h>
#include <framework/views/viewwatch.h>

#include <functional>

class QCheckBox;
class QDialog;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace Zp3d {

class ProbeView;
class View;

class ProbeViewUtilWin : public CToolWindow, public Zp5d::TPersistentGeometry<ProbeViewUtilWin> {
public:
    explicit ProbeViewUtilWin(QWidget* parent);
    ~ProbeViewUtilWin() override;

    // Attaches the window to the view (null: the current 3D view, which may
    // be none), moving the probe cursor from the previously attached view.
    void SetView(View* view);
    // CToolWindow: the move kind makes no difference to the probe window.
    void SetView(View* view, int moveKind) override;
    // Shows the view's probe; empties the window for none or an empty probe.
    void Fill(View* view) override;
    bool snap() const override;
    bool snapToVertex() const override { return false; }
    bool anchorRuler() const override { return false; }
    // The "..." button: the position dialog on the current 3D view's probe.
    void OnPosition();

    View* attachedView() const { return mAttached; }
    ProbeView* probeView() const { return mProbeView; }

    // Where the current 3D view comes from (the view manager's by default);
    // an empty function restores the default.
    static void setCurrentViewSource(std::function<View*()> source);
    static View* currentView();

    QLabel* label;
    QFrame* frame;
    QLabel* m_pPositionLabel;
    QPushButton* m_pPositionPushButton;
    QCheckBox* m_pSnapProbeCheckBox;
    QLabel* m_pMaterialNameLabel;
    QLabel* m_pElementIdLabel;
    QLabel* m_pRegionNameLabel;
    QLabel* m_pRegionNumberLabel;
    QSplitter* m_pSplitter;
    QFrame* m_pProbeViewFrame;
    QTableWidget* m_pTableWidget;
    QDialogButtonBox* m_pButtonBox;

    // Values and coordinates are shown with this many significant digits.
    static constexpr int kSignificantDigits = 12;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    void clearLabels();
    void setCell(int row, int column, const QString& text);

    // The attached view; none once its close was asked (the probe view's
    // copy of its probe goes through the probe scene's own watch).
    Zp5d::TViewPointer<View> mAttached;
    ProbeView* mProbeView = nullptr;
};

// Provides the probe window's maker under its kind.
void installProbeWindow();

} // namespace Zp3d
