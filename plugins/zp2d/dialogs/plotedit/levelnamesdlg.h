#pragma once
// Zp2d::LevelNamesDlg: lists the levels of a 2D plot, renames them, switches
// one level's points and lines, moves levels up and down and deletes them.
// Built for one run of the Level Names command. Names reach the plots of
// the selected 2D views on Apply; moves, deletions and the two switches act
// at once. Nothing here is recorded for undo.

#include <zp2d/dialogs/plotedit/levelnamesdlgbase.h>

#include <zp2d/dialogs/display/displayframe.h>
#include <zp2d/view/viewwindows.h>

#include <QDialog>

#include <map>
#include <vector>

namespace Zp2d {

class CView;
class Plot;

class LevelNamesDlg : public QDialog, public ViewDialog, public Ui::LevelNamesDlgBase {
public:
    LevelNamesDlg(QWidget* parent, CView* view);
    ~LevelNamesDlg() override;

    void setPlot(Plot* plot) override
    {
        m_rowLevels.clear();
        fill(plot);
    }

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

    // The level of another view's plot that a row stands for, -1 for none.
    int levelOfRow(const CView* view, int row) const;

private:
    // A row's level in another selected view: the row's position until a
    // move reorders the dialog's plot alone, after which it is the level
    // that sat at the row's place before the move.
    using RowLevels = std::vector<int>;

    void setDetailsEnabled(bool on);
    void move(int from, int to);
    RowLevels& rowLevels(const CView* view);
    void followFirstView(const std::vector<CView*>& views);

    CView* m_view;
    // The view whose plot was filled last: the first selected view after a
    // deletion.
    CView* m_plotView = nullptr;
    KeptPlot m_plot;
    // Views absent here take rows by position.
    std::map<const CView*, RowLevels> m_rowLevels;
};

} // namespace Zp2d
