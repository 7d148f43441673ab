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

QString LevelNamesDlg::rowText(int index, const QString& name)
{
    return QStringLiteral("L %1 : %2").arg(index + 1).arg(name);
}

QString LevelNamesDlg::rowName(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : text.mid(colon + kNameOffset);
}

void LevelNamesDlg::fill(Plot* plot)
{
    if (!plot)
        return;
    m_plot.keep(plot);
    m_plotView = plot->view ? plot->view : m_view;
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

void LevelNamesDlg::changeName()
{
    const QSignalBlocker block(mpLevels);
    const int row = mpLevels->currentRow();
    if (row < 0)
        return;
    mpLevels->item(row)->setText(rowText(row, mpName->text()));
    mpLevels->setCurrentRow(row);
}

void LevelNamesDlg::move(int from, int to)
{
    Plot* plot = this->plot();
    if (!plot || from < 0 || to < 0 || size_t(from) >= plot->levels.size() || size_t(to) >= plot->levels.size())
        return;
    std::swap(plot->levels[size_t(from)], plot->levels[size_t(to)]);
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
        for (int i = 0; i < names.size() && size_t(i) < plot->levels.size(); ++i)
            plot->setLevelName(i, names[i]);
        view->requestRedraw();
    }
}

void LevelNamesDlg::okClicked()
{
    apply();
    accept();
}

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
    std::map<const CView*, int> deleted;
    for (int row : rows) {
        for (CView* view : views) {
            Plot* plot = view->plot();
            if (!plot)
                continue;
            const int p = row - deleted[view];
            if (p >= plot->levelCount)
                continue;
            if (plot->levelCount == 1) {
                messageBox(BoxInformation, trText("Zephrane Information"),
                           trText("Plot has only one level.\nUse \"Edit->Delete Selected\" to remove this plot."));
            } else {
                plot->deleteLevel(p);
                ++deleted[view];
            }
            retransform(*plot);
            view->requestRedraw();
        }
    }
    if (!views.empty())
        fill(views.front()->plot());
}

} // namespace Zp2d
