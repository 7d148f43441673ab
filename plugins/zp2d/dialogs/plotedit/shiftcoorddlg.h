#pragma once
// Zp2d::ShiftCoordDlg: a pair of formulas, one for x and one for y, for one
// curve of the plot of its 2D view, kept in the plug-in's coordinate-shift
// table. The dialog only edits the table; the plot's transforms and the
// renderers evaluate the formulas. One dialog per view, run modally; what
// Apply stored stays after Cancel and is not an undo step.

#include <zp2d/dialogs/plotedit/shiftcoorddlgbase.h>

#include <zp2d/dialogs/display/displayframe.h>
#include <zp2d/view/viewwindows.h>

#include <QDialog>
#include <QStringList>

namespace Zp2d {

class CView;
class CoordShiftTable;
class Plot;

class ShiftCoordDlg : public QDialog, public ViewDialog, public Ui::ShiftCoordDlgBase {
public:
    ShiftCoordDlg(QWidget* parent, CView* view);
    ~ShiftCoordDlg() override;

    void setPlot(Plot* plot) override { fill(plot); }

    void fill(Plot* plot);
    void apply();
    void okClicked();
    void curveActivated(int index);

    // The curve names the dialog lists and the drawing looks entries up by:
    // the level names of a plot with two or more levels, else the names of
    // its plotted quantities.
    static QStringList curveNames(const Plot& plot);

    CoordShiftTable* table() const { return m_table; }
    Plot* plot() const { return m_plot.in(m_view); }

private:
    void showFormulas(const QString& name);

    CView* m_view;
    KeptPlot m_plot;
    CoordShiftTable* m_table = nullptr;
};

} // namespace Zp2d
