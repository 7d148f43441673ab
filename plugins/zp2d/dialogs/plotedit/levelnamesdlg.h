#pragma once
// Zp2d::LevelNamesDlg: lists the levels of a 2D plot, renames them, switches
// one level's points and lines, moves levels up and down and deletes them.
// Built for one run of the Level Names command. Names reach the plots of
// the selected 2D views by position on Apply; moves, deletions and the two
// switches act at once. Nothing here is recorded for undo.

#include <zp2d/dialogs/plotedit/levelnamesdlgbase.h>

#include <zp2d/dialogs/display/displayframe.h>
#include <zp2d/view/viewwindows.h>

#include <QDialog>

namespace Zp2d {

class CView;
class Plot;

class LevelNamesDlg : public QDialog, public ViewDialog, public Ui::LevelNamesDlgBase {
public:
    LevelNamesDlg(QWidget* parent, CView* view);
    ~LevelNamesDlg() override;

    void setPlot(Plot* plot) override { fill(plot); }

    void fill(Plot* plot);
    void apply();
    void okClicked();
    void levelSelectionChanged();
    void pointsToggled(bool on);
    void linesToggled(bool on);
    void changeName();
    void moveUp();
    void moveDown();
    void deleteLevels();

    // "L <n> : <name>" for level index i, and the name read back from a row.
    static QString rowText(int index, const QString& name);
    static QString rowName(const QString& text);

    // The plot of the last fill while its view still shows it.
    Plot* plot() const { return m_plot.in(m_plotView); }

private:
    void setDetailsEnabled(bool on);
    void move(int from, int to);

    CView* m_view;
    // The view whose plot was filled last: the first selected view after a
    // deletion.
    CView* m_plotView = nullptr;
    KeptPlot m_plot;
};

} // namespace Zp2d
