/*
 * Edits how the line records of mesh plots are drawn. The stored mode is split over an exclusive
 * pair of buttons and an outline toggle that is open to the user just while bands are chosen;
 * applying joins them into one mode again. The result goes to the selected mesh plots, except
 * those with mask lines.
 */
#include <zp2d/dialogs/display/linesdlg.h>

#include <zp2d/dialogs/display/coloursetchoices.h>

#include <zp2d/graphics/plot.h>

#include <QButtonGroup>

namespace Zp2d {

namespace {

const char kContext[] = "LinesDlg";
const char kUndoLabel[] = QT_TRANSLATE_NOOP("Undo", "Line Display Properties");
// The lines set's mask and the lines layer's bit.
constexpr unsigned kLinesSetMask = 0x80;
constexpr int kLinesBit = 0x4000;
// Lines-set modes.
constexpr int kModeLines = 0;
constexpr int kModeBands = 1;
constexpr int kModeBandsWithLines = 2;

} // namespace

bool hasMaskLines(const Plot& plot)
{
    // Mask lines are recognised by the legend title the plot reports for index 0, not by looking
    // at the records here.
    QString title;
    plot.linesLegendTitle(0, title);
    return title.startsWith(QLatin1String("Mask Lines"));
}

LinesDlg::LinesDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    setupUi(this);
    connectButtonRow(mpOkBtn, mpCancelBtn, mpApply);
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->setExclusive(true);
    m_typeGroup->addButton(mpLines);
    m_typeGroup->addButton(mpFill);
    connect(mpLines, &QPushButton::toggled, this, [this] { updateOutlinesEnabled(); });
    connect(mpFill, &QPushButton::toggled, this, [this] { updateOutlinesEnabled(); });
    fillColourSetCombo(mpColors, ColourSetsOfLines, kContext);
    setupIconToggle(mpLines, displayIcon(QStringLiteral("contlines")));
    setupIconToggle(mpFill, displayIcon(QStringLiteral("contfill")));
    setupIconToggle(mpOutlines, displayIcon(QStringLiteral("contoutlines")));
    mpOutlines->setEnabled(false);
}

LinesDlg::~LinesDlg() = default;

void LinesDlg::updateOutlinesEnabled()
{
    mpOutlines->setEnabled(mpFill->isChecked());
}

void LinesDlg::fillFrom(Plot& plot)
{
    const LinesSet& set = plot.display.mesh.lines;
    (set.mode == kModeLines ? mpLines : mpFill)->setChecked(true);
    mpOutlines->setChecked(set.mode == kModeBandsWithLines);
    mpColors->setCurrentIndex(colourSetEntryOf(ColourSetsOfLines, set.colours));
    // Called directly because Qt emits toggled() on a change alone; a refill that leaves both
    // buttons as they were would send no signal.
    updateOutlinesEnabled();
}

void LinesDlg::apply()
{
    PlotDisplaySet scratch;
    LinesSet& set = scratch.mesh.lines;
    // Lines gives 0, bands 1 and bands with outlines 2; the outline toggle is ignored while lines
    // are chosen.
    if (mpLines->isChecked())
        set.mode = kModeLines;
    else if (mpFill->isChecked())
        set.mode = mpOutlines->isChecked() ? kModeBandsWithLines : kModeBands;
    else
        set.mode = kModeBandsWithLines;
    set.highlight = 0;
    set.colours = colourSetCodeOf(ColourSetsOfLines, mpColors->currentIndex());
    applyToSelectedViews(view(), PlotTypeMesh, kUndoLabel, [&](CView&, Plot& plot) {
        // The test runs per plot, so one selection can mix changed and skipped plots.
        if (!hasMaskLines(plot))
            applyMeshLayer(plot, scratch, kLinesSetMask, kLinesBit);
    }, ApplyCommitEveryView);
}

} // namespace Zp2d
