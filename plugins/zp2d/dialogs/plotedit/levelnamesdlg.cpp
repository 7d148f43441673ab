/*
 * Edits the levels of one plot through a list of rows and carries the result over to the plots of
 * the other selected views. fill() loads the rows from a plot, changeName() alters row text only,
 * and apply() writes the row names to the plots. Moves and deletions change plots at once and then
 * call fill() again. Because a move reorders just the dialog's own plot, m_rowLevels records for
 * the other views which level a row stands for; names and deletions go through that mapping.
 */
#include <zp2d/dialogs/plotedit/levelnamesdlg.h>

#include <zp2d/dialogs/plotedit/editsupport.h>

#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <map>
#include <utility>

namespace Zp2d {

using namespace PlotEdit;

namespace {

// Texts set by code take the dialog class's context; a member tr() would
// take the QDialog one.
QString trText(const char* text)
{
    return QCoreApplication::translate("LevelNamesDlg", text);
}

// Where a row's name starts after the first ':' ("L 1 : name").
constexpr int kNameOffset = 2;

} // namespace

// setupUi() comes first because the icons and connections below need the widgets it creates. The
// list stays without real levels until fill() runs.
LevelNamesDlg::LevelNamesDlg(QWidget* parent, CView* view) : QDialog(parent), m_view(view)
{
    setupUi(this);
    setIconButton(mpUp, ":/icons/images/zp2d_up.png");
    setIconButton(mpDown, ":/icons/images/zp2d_down.png");
    setIconButton(mpMarks, ":/icons/images/zp2d_xygpointsm.png");
    setIconButton(mpLines, ":/icons/images/zp2d_xyglines16.png");

    connect(mpLevels, &QListWidget::itemSelectionChanged, this, [this] { levelSelectionChanged(); });
    connect(mpChange, &QPushButton::clicked, this, [this] { changeName(); });
    connect(mpMarks, &QPushButton::toggled, this, [this](bool on) { pointsToggled(on); });
    connect(mpLines, &QPushButton::toggled, this, [this](bool on) { linesToggled(on); });
    connect(mpUp, &QPushButton::clicked, this, [this] { moveUp(); });
    connect(mpDown, &QPushButton::clicked, this, [this] { moveDown(); });
    connect(mpDelete, &QPushButton::clicked, this, [this] { deleteLevels(); });
    connect(mpApply, &QPushButton::clicked, this, [this] { apply(); });
    connect(mpOk, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(mpCancel, &QPushButton::clicked, this, &QDialog::reject);
}

LevelNamesDlg::~LevelNamesDlg() = default;

// The name is inserted last, so a "%1" inside it is kept as plain text. Index 1 with the name "a"
// gives "L 2 : a".
QString LevelNamesDlg::rowText(int index, const QString& name)
{
    return QStringLiteral("L %1 : %2").arg(index + 1).arg(name);
}

// The prefix holds no colon of its own, so the first one is the separator and a name such as "a:b"
// comes back whole. In "L 2 : a" the colon is at 4 and the name starts at 6. Text without a colon
// gives an empty name.
QString LevelNamesDlg::rowName(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : text.mid(colon + kNameOffset);
}

void LevelNamesDlg::fill(Plot* plot)
{
    if (!plot)
        return;
    // plot() looks the kept plot up in m_plotView, so the two must be set together. A plot without
    // a view falls back to the view the dialog was opened for.
    m_plot.keep(plot);
    m_plotView = plot->view ? plot->view : m_view;
    // Clearing and refilling would otherwise run levelSelectionChanged() on a half-built list; the
    // name and switches are therefore set by hand below.
    const QSignalBlocker blockList(mpLevels);
    // Level 0's switches must not be written into whatever row was current.
    const QSignalBlocker blockMarks(mpMarks);
    const QSignalBlocker blockLines(mpLines);
    mpLevels->clear();
    QStringList rows;
    for (int i = 0; i < int(plot->levels.size()); ++i)
        rows << rowText(i, plot->levelName(i));
    mpLevels->addItems(rows);
    if (!plot->levels.empty()) {
        mpMarks->setChecked(plot->levels[0].symbolsOn);
        mpLines->setChecked(plot->levels[0].linesOn);
    }
    mpLevels->setCurrentRow(0);
    mpName->setText(plot->levelName(0));
    // One row is selected now, so its controls are usable.
    setDetailsEnabled(!rows.isEmpty());
}

void LevelNamesDlg::setDetailsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{mpNameLbl, mpName, mpChange, mpShowLbl, mpMarks, mpLines, mpUp,
                                                      mpDown})
        w->setEnabled(on);
}

// Name and switches describe one level, so with no row or several rows selected they are disabled
// and the name is emptied. With one row, the name comes from the row text, which may hold a change
// not yet applied, while the switches come from the plot.
void LevelNamesDlg::levelSelectionChanged()
{
    const QList<QListWidgetItem*> selected = mpLevels->selectedItems();
    if (selected.size() != 1) {
        setDetailsEnabled(false);
        mpName->clear();
        return;
    }
    setDetailsEnabled(true);
    QListWidgetItem* item = selected.first();
    mpName->setText(rowName(item->data(Qt::DisplayRole).toString()));
    const int row = mpLevels->row(item);
    const Plot* plot = this->plot();
    if (plot && row >= 0 && size_t(row) < plot->levels.size()) {
        mpMarks->setChecked(plot->levels[size_t(row)].symbolsOn);
        mpLines->setChecked(plot->levels[size_t(row)].linesOn);
    }
}

// Writes the flag straight into the dialog's plot; the other selected plots are not touched. A
// later apply() redraws the selected views.
void LevelNamesDlg::pointsToggled(bool on)
{
    const int row = mpLevels->currentRow();
    Plot* plot = this->plot();
    if (plot && row >= 0 && size_t(row) < plot->levels.size())
        plot->levels[size_t(row)].symbolsOn = on;
}

void LevelNamesDlg::linesToggled(bool on)
{
    const int row = mpLevels->currentRow();
    Plot* plot = this->plot();
    if (plot && row >= 0 && size_t(row) < plot->levels.size())
        plot->levels[size_t(row)].linesOn = on;
}

// Rewrites the row text and leaves the plots alone until apply() reads the rows back. The number
// in the prefix is rebuilt from the row, so the user edits just the name.
void LevelNamesDlg::changeName()
{
    const QSignalBlocker block(mpLevels);
    const int row = mpLevels->currentRow();
    if (row < 0)
        return;
    mpLevels->item(row)->setText(rowText(row, mpName->text()));
    mpLevels->setCurrentRow(row);
}

// Swaps two levels of the dialog's plot. Both indices must lie inside its levels, otherwise
// nothing changes, neither the plot nor the row mapping.
void LevelNamesDlg::move(int from, int to)
{
    Plot* plot = this->plot();
    if (!plot || from < 0 || to < 0 || size_t(from) >= plot->levels.size() || size_t(to) >= plot->levels.size())
        return;
    std::swap(plot->levels[size_t(from)], plot->levels[size_t(to)]);
    // The other selected plots keep their order, so their levels follow the
    // rows that moved and keep their own names on the apply below.
    for (CView* view : selectedViews2D(m_view)) {
        if (view == m_plotView)
            continue;
        // Swapping rows 0 and 1 turns {0, 1, 2} into {1, 0, 2}: the name now in row 0 is then
        // written to level 1 of this view, where it was before.
        RowLevels& levels = rowLevels(view);
        std::swap(levels[size_t(from)], levels[size_t(to)]);
    }
    // fill() leaves row 0 selected, so the moved row is selected again afterwards. That also gives
    // apply() the single selection it insists on.
    fill(plot);
    {
        const QSignalBlocker block(mpLevels);
        mpLevels->setCurrentRow(to);
    }
    // The name field and the switches follow the moved level, so that a
    // Change or a switch acts on what the row shows.
    levelSelectionChanged();
    apply();
}

// The first row has nowhere to go, and a list with fewer than two rows has nothing to swap.
void LevelNamesDlg::moveUp()
{
    const int row = mpLevels->currentRow();
    if (row > 0 && mpLevels->count() >= 2)
        move(row, row - 1);
}

void LevelNamesDlg::moveDown()
{
    const int row = mpLevels->currentRow();
    if (row >= 0 && row < mpLevels->count() - 1 && mpLevels->count() >= 2)
        move(row, row + 1);
}

// Writes the names of all rows, not just the selected one, to the plots of the selected views. It
// still refuses to run unless exactly one row is selected.
void LevelNamesDlg::apply()
{
    if (mpLevels->selectedItems().size() != 1) {
        messageBox(BoxInformation, trText("Zephrane Information"),
                   trText("Please select one level at a time when changing\nthe level name"));
        return;
    }
    QStringList names;
    for (int i = 0; i < mpLevels->count(); ++i)
        names << rowName(mpLevels->item(i)->data(Qt::DisplayRole).toString());
    for (CView* view : selectedViews2D(m_view)) {
        Plot* plot = view->plot();
        if (!plot)
            continue;
        for (int i = 0; i < names.size(); ++i) {
            // A row whose level was deleted in this view gives -1 and is skipped, as is a row
            // beyond the plot's levels: with three rows and a two-level plot, the third name is
            // dropped.
            const int level = levelOfRow(view, i);
            if (level >= 0 && size_t(level) < plot->levels.size())
                plot->setLevelName(level, names[i]);
        }
        view->requestRedraw();
    }
}

void LevelNamesDlg::okClicked()
{
    apply();
    accept();
}

// Deletes the selected rows' levels from the plots of all selected views after one question. Rows
// are handled in ascending order, and each deletion updates the view's mapping before the next row
// is looked up.
void LevelNamesDlg::deleteLevels()
{
    std::vector<int> rows;
    for (QListWidgetItem* item : mpLevels->selectedItems())
        rows.push_back(mpLevels->row(item));
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end());
    const QString question = rows.size() == 1 ? trText("Deleting level from selected plot...\nAre you sure?")
                                               : trText("Deleting multiple levels from selected plot...\nAre you sure?");
    if (!askQuestion(trText("Zephrane Question"), question))
        return;
    const std::vector<CView*> views = selectedViews2D(m_view);
    for (int row : rows) {
        for (CView* view : views) {
            Plot* plot = view->plot();
            if (!plot)
                continue;
            // Every view's rows are followed here, so that later rows still
            // find their levels once earlier ones are gone.
            RowLevels& levels = rowLevels(view);
            // The row is turned into this view's current level; -1 means the level is already gone
            // or the view has none for that row.
            const int p = size_t(row) < levels.size() ? levels[size_t(row)] : -1;
            if (p < 0 || p >= plot->levelCount)
                continue;
            // A plot keeps its last level: the user is told how to remove the whole plot instead,
            // and the mapping stays as it was.
            if (plot->levelCount == 1) {
                messageBox(BoxInformation, trText("Zephrane Information"),
                           trText("Plot has only one level.\nUse \"Edit->Delete Selected\" to remove this plot."));
            } else {
                plot->deleteLevel(p);
                // The deleted level becomes -1 and higher ones drop by one. Deleting rows 1 and 2
                // of four gives {0, -1, 1, 2} and then, as row 2 now means level 1, {0, -1, -1,
                // 1}.
                for (int& level : levels)
                    level = level == p ? -1 : level > p ? level - 1 : level;
            }
            retransform(*plot);
            view->requestRedraw();
        }
    }
    if (views.empty()) {
        m_rowLevels.clear();
        return;
    }
    // This must run before fill(), because a mapping created here takes its size from the list,
    // which still shows the old rows.
    followFirstView(views);
    fill(views.front()->plot());
}

// Without an entry, or for a row outside it, the row number itself is the level. Callers must
// check the result against the plot, since it can be -1 or too large.
int LevelNamesDlg::levelOfRow(const CView* view, int row) const
{
    const auto found = m_rowLevels.find(view);
    if (found == m_rowLevels.end() || row < 0 || size_t(row) >= found->second.size())
        return row;
    return found->second[size_t(row)];
}

// Creates the mapping on first use as {0, 1, 2, ...}, one entry per row now in the list. The
// returned reference stays valid when other views are added, since std::map does not move its
// elements.
LevelNamesDlg::RowLevels& LevelNamesDlg::rowLevels(const CView* view)
{
    auto found = m_rowLevels.find(view);
    if (found != m_rowLevels.end())
        return found->second;
    RowLevels levels(size_t(std::max(mpLevels->count(), 0)));
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = int(i);
    return m_rowLevels.emplace(view, std::move(levels)).first->second;
}

void LevelNamesDlg::followFirstView(const std::vector<CView*>& views)
{
    // The rows are about to become the first view's levels: each other view
    // keeps, for each of them, the level the old row it came from stood for.
    const CView* first = views.front();
    const Plot* firstPlot = first->plot();
    // The first view gets no entry in the new map: fill() lists its levels in order, so its rows
    // go by position again.
    const RowLevels firstLevels = rowLevels(first);
    std::map<const CView*, RowLevels> next;
    for (const CView* view : views) {
        const Plot* plot = view->plot();
        if (view == first || !plot || !firstPlot)
            continue;
        const RowLevels& old = rowLevels(view);
        // One slot per remaining level of the first plot, -1 until a partner is found.
        RowLevels levels(size_t(std::max(firstPlot->levelCount, 0)), -1);
        std::vector<bool> followed(levels.size(), false);
        for (size_t r = 0; r < firstLevels.size(); ++r) {
            const int j = firstLevels[r];
            if (j < 0 || size_t(j) >= levels.size())
                continue;
            // Old row r showed level j of the first plot, so new row j inherits what row r meant
            // here. With first {0, -1, 1} and old {1, -1, 0}, the new mapping is {1, 0}.
            levels[size_t(j)] = r < old.size() ? old[r] : -1;
            followed[size_t(j)] = true;
        }
        // Levels of the first plot that no row showed pair by position, as
        // long as that level is not another row's already.
        for (size_t j = 0; j < levels.size(); ++j) {
            if (followed[j] || int(j) >= plot->levelCount)
                continue;
            // Keeps two rows from sharing a level. If {2, -1, -1} has just slot 0 followed and the
            // plot has three levels, slot 1 takes level 1, but slot 2 stays -1 because level 2 is
            // taken.
            if (std::find(levels.begin(), levels.end(), int(j)) == levels.end())
                levels[j] = int(j);
        }
        next.emplace(view, std::move(levels));
    }
    m_rowLevels = std::move(next);
}

} // namespace Zp2d
