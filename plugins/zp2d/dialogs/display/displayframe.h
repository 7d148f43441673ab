#pragma once
// What every display and layer dialog of the 2D plug-in shares: the kept
// view and plot, the OK / Cancel / Apply row, the apply loop that changes
// the plots of the selected 2D views with one labelled undo transaction per
// view, the special-flag and mesh-layer setters, the icon toggles and the
// text by which a list row is identified.

#include <zp2d/view/viewwindows.h>

#include <QDialog>
#include <QIcon>
#include <QString>

#include <functional>
#include <vector>

class QDoubleValidator;
class QLineEdit;
class QListWidgetItem;
class QObject;
class QPushButton;

namespace Zp2d {

class CView;
class Plot;
class PlotDisplaySet;

// Icon toggles show their picture at this size.
constexpr int kToggleIconSize = 32;

// A list row is identified by its text: the display-role data as a string.
QString listItemText(const QListWidgetItem* item);

// The picture ":/icons/images/zp2d_<name>.png" as an icon.
QIcon displayIcon(const QString& name);
// A checkable push button that shows only the icon, 32 by 32 pixels.
void setupIconToggle(QPushButton* button, const QIcon& icon);

// Number edits check and read numbers in one locale, the C locale (a point
// as the decimal separator), so that what the validator lets through is
// what the apply reads. The validator has the default unlimited range.
QDoubleValidator* numberValidator(QObject* parent);
// The edit's text as a number; text that is not one reads as 0.
double editNumber(const QLineEdit* edit);

// The selected 2D views of the view's manager, in the manager's order; none
// without a view or a manager.
std::vector<CView*> selectedViews2D(const CView* view);

// The plot a dialog was last filled from, held by its journal id so that a
// deleted plot is never handed out, and only while its view still shows it
// (a load replaces the view's plot behind the dialog's back).
class KeptPlot {
public:
    void keep(const Plot* plot);
    void clear() { m_id = 0; }
    Plot* in(const CView* view) const;

private:
    unsigned m_id = 0;
};

// How applyToSelectedViews treats the selected views.
enum ApplyOption : unsigned {
    ApplyMatchingOnly = 0,
    // Views whose plot has another type are left unchanged but still get the
    // commit and the repaint (the layer dialogs).
    ApplyCommitEveryView = 0x1,
    // The main window's menus are refreshed after each commit (the 2D mesh
    // display dialog: its apply moves the View-menu modes).
    ApplyRefreshMenus = 0x2,
};

// One change of one plot shown by a view.
using PlotChange = std::function<void(CView& target, Plot& plot)>;

// Runs the change on one view inside a transaction scope of its journal,
// then commits with the label (context "Undo") when the journal records,
// refreshes the menus when asked and requests the view's repaint. Whatever
// the change recorded but did not get committed is rolled back.
void applyToView(CView& target, const char* undoLabel, const std::function<void()>& change,
                 unsigned options = ApplyMatchingOnly);

// The apply loop: for each selected 2D view of the dialog's view manager, a
// view whose plot has the type is changed by `change` and committed under
// the label; other views are skipped unless ApplyCommitEveryView is given.
// Returns how many views had a plot of the type.
int applyToSelectedViews(CView* view, int plotType, const char* undoLabel, const PlotChange& change,
                         unsigned options = ApplyMatchingOnly);

// Stores the special flag word with its undo step, only when it differs
// from the plot's. True when it changed.
bool setSpecialFlags(Plot& plot, int word);

// One mesh display set of a layer dialog applied to one plot: for a 2D mesh
// plot whose mesh record differs from the scratch one, Plot::setDisplay with
// the mask; then the layer's bit of the special flag word switched on when
// it is off, so that applying a layer also shows it. Other plots are left.
void applyMeshLayer(Plot& plot, const PlotDisplaySet& scratch, unsigned mask, int layerBit);
// The same on the plots of the selected 2D views, every selected view
// committed and repainted.
void applyMeshLayerToSelection(CView* view, const PlotDisplaySet& scratch, unsigned mask, int layerBit,
                               const char* undoLabel);

// The base of the display and layer dialogs: modeless, made once per view
// (or per mesh display dialog) and refilled each time it is opened. OK
// applies and hides, Cancel and Escape only hide, Apply leaves it open.
class DisplayDialog : public QDialog, public ViewDialog {
public:
    DisplayDialog(QWidget* parent, CView* view);
    ~DisplayDialog() override;

    CView* view() const { return m_view; }
    // The plot of the last fill while the view still shows it; none else.
    Plot* plot() const { return m_plot.in(m_view); }

    // Given no plot, nothing; otherwise keeps the plot and sets every
    // control from it. Never changes the plot.
    void fill(Plot* plot);
    void setPlot(Plot* plot) override { fill(plot); }

    virtual void apply() = 0;
    void okClicked();

protected:
    virtual void fillFrom(Plot& plot) = 0;
    // OK (made the default button) to okClicked, Cancel to reject, Apply to
    // apply.
    void connectButtonRow(QPushButton* ok, QPushButton* cancel, QPushButton* applyButton);

private:
    CView* m_view;
    KeptPlot m_plot;
};

} // namespace Zp2d
