#pragma once
// Zp2d::AnnotationDlg: titles, axis labels, footers, the display switches
// of the general flag word, axis inversion and user axis limits of the
// plots of the selected 2D views, or the user-defined bins for statistics
// plots. Built for one run of the Annotation command; an apply is one
// labelled undo step per view. The Auto buttons of the axes and the invert
// buttons act on the plots at once, outside the journal.

#include <zp2d/dialogs/plotedit/annotationdlgbase.h>

#include <zp2d/dialogs/display/displayframe.h>
#include <zp2d/view/viewwindows.h>

#include <QDialog>

#include <vector>

namespace Zp2d {

class CView;
class Plot;
class PlotDisplaySet;
class StatBin;

class AnnotationDlg : public QDialog, public ViewDialog, public Ui::AnnotationDlgBase {
public:
    // The dialog is a statistics dialog (bins page) for plots of this mode.
    static constexpr int kStatsMode = 5;

    AnnotationDlg(QWidget* parent, CView* view);
    ~AnnotationDlg() override;

    void setPlot(Plot* plot) override { fill(plot); }

    void fill(Plot* plot);
    void apply();
    void okClicked();
    // Axis 0 X, 1 Y1, 2 Y2.
    void axisModeReleased(int axis);
    void invertX();
    void invertY();
    void generateBins(const QString& text);
    // The bins of the list, or none (and a box) when a row is not a number.
    std::vector<StatBin> validateBins();

    int mode() const { return m_mode; }
    Plot* plot() const { return m_plot.in(m_view); }

private:
    struct AxisControls {
        QRadioButton* autoButton;
        QRadioButton* specifyButton;
        QLineEdit* min;
        QLineEdit* max;
        QLineEdit* div;
        QLineEdit* ticks;
    };
    AxisControls axis(int a) const;
    bool hasSecondYAxis(const Plot* plot) const;
    void fillAxis(const Plot& plot, int a, double minimum, double maximum);
    void enableAxisEdits(int a, bool on);
    void enableBins(bool on);
    void applyToPlot(Plot& plot, const PlotDisplaySet& bins);
    void applyLimits(Plot& plot, int a);
    void invert(bool x);

    CView* m_view;
    KeptPlot m_plot;
    int m_mode = 0;
};

} // namespace Zp2d
