/*
 * Builds one page of controls per chart type, loads the pages from a statistics plot and writes
 * the chosen one back. A plot's state is split in two: columns and chart options sit in its
 * display record, while the style buttons other than mpBarCum are bits of flags[1]. fillFrom takes
 * the chart from the plot and goes through chartTypeActivated to fillPage; apply runs the other
 * way, collecting the chosen page into a scratch record and a new flag word. The chart number ties
 * these together, so a new chart type needs an entry in the combo, the stack and the switches of
 * fillPage and apply.
 */
#include <zp2d/dialogs/display/displaystatsdlg.h>

#include <zp2d/dialogs/display/dialogwidgets.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Zp2d {

namespace {

constexpr const char* kForm = "DisplayStatsDlgBase";
constexpr const char* kCode = "DisplayStatsDlg";
constexpr DialogTexts kTexts{kForm, kCode};
constexpr int kDialogWidth = 472;
constexpr int kDialogHeight = 390;

// These values serve as the stored chart number, the row in mpType and the page index in
// mpWidgetStack, so the order of the combo texts and of the addWidget calls in the constructor
// must follow them.
enum Chart : int { Histogram = 0, Pie = 1, Scatter = 2, Box = 3, Sunray = 4 };

// Special-flag bits of the chart styles.
constexpr int kBit1 = 1 << 1;
// A bit has meaning only together with the chart type: bit 2 is mpBarBox on a histogram but
// mpRayFill on a sunray plot, and bit 14 is mpBarSpc or mpSctMeans. A word must therefore never be
// carried over from one chart type to another.
constexpr int kBit2 = 1 << 2;
constexpr int kBit4 = 1 << 4;
constexpr int kBit5 = 1 << 5;
constexpr int kBit6 = 1 << 6;
constexpr int kBit13 = 1 << 13;
constexpr int kBit14 = 1 << 14;
// A pie chart's word: bit 2 alone.
constexpr int kPieWord = kBit2;

// Display groups of a statistics plot each chart writes (chart type,
// columns, the empty bin list, and the chart's own record).
constexpr unsigned kHistogramMask = 0x10B;
// The five masks share 0x00B and add one bit of their own, from 0x100 for the histogram to 0x1000
// for the sunray plot. The scatter mask also has 0x004, and scatter is the one chart whose apply
// case fills yColumns besides columns.
constexpr unsigned kPieMask = 0x20B;
constexpr unsigned kScatterMask = 0x40F;
constexpr unsigned kBoxMask = 0x80B;
constexpr unsigned kSunrayMask = 0x100B;

// MultiSelection lets a plain click toggle one row and leave the others selected, so several
// columns can be picked without a modifier key.
QListWidget* columnList(QWidget* parent, const char* name, const QFont& font)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setFont(font);
    return list;
}

QPushButton* styleButton(QWidget* parent, const char* name, const char* icon, int side)
{
    auto* button = iconToggleButton(parent, name, icon);
    button->setFixedSize(side, side);
    return button;
}

// The checked state counts even while the button is disabled. The scatter page relies on this: its
// style buttons are locked, yet their bits must survive Apply.
int bitIf(const QPushButton* button, int bit)
{
    return button->isChecked() ? bit : 0;
}

// The selected rows of a list in list order, at most the record's room.
int takeSelection(const QListWidget* list, std::vector<QString>& names)
{
    // Names are assigned by index, not appended, so the vector must already hold kMaxStatsColumns
    // entries. Selected rows beyond that limit are left out, and entries past the returned count
    // keep their old content. With rows A, B, C and a stored order of C, A, the result is A, C and
    // the count 2.
    int count = 0;
    for (int row = 0; row < list->count() && count < kMaxStatsColumns; ++row) {
        if (list->item(row)->isSelected())
            names[size_t(count++)] = listItemText(list->item(row));
    }
    return count;
}

} // namespace

DisplayStatsDlg::DisplayStatsDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    // The name is set only if the base constructor left it empty, so a name given there wins.
    if (objectName().isEmpty())
        setObjectName(QLatin1String(kForm));
    setWindowTitle(kTexts.form("Display (Statistics)"));
    resize(kDialogWidth, kDialogHeight);
    // The type-writer hint makes Qt look for another fixed-pitch font where Courier is not
    // installed.
    QFont listFont(QStringLiteral("Courier"), font().pointSize());
    listFont.setStyleHint(QFont::TypeWriter);

    auto* outer = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    mpTypeLbl = namedLabel(this, "mpTypeLbl", kTexts.form("Type:"));
    // Two translation contexts are in use: combo entries are looked up under kCode, labels and
    // button texts under kForm. Moving a text from one to the other loses its translation.
    mpType = namedCombo(this, "mpType",
                        translatedTexts(kCode, {"Histogram", "Pie Chart", "Scatter Plot", "Box Plot", "Sunray Plot"}));
    typeRow->addWidget(mpTypeLbl);
    typeRow->addWidget(mpType, 1);
    outer->addLayout(typeRow);
    mpWidgetStack = new QStackedWidget(this);
    mpWidgetStack->setObjectName(QStringLiteral("mpWidgetStack"));
    outer->addWidget(mpWidgetStack, 1);

    // Page 1: histogram.
    auto* page1 = new QWidget(mpWidgetStack);
    page1->setObjectName(QStringLiteral("mpStackPage1"));
    auto* grid1 = new QGridLayout(page1);
    // The row index of these option combos is stored in the record as it stands, here as the bar
    // orientation and the fit, so reordering or inserting texts changes what existing plots show.
    mpStack = namedCombo(page1, "mpStack", translatedTexts(kCode, {"Vertical", "Horizontal", "Depth"}));
    mpFit = namedCombo(page1, "mpFit", translatedTexts(kCode, {"None", "Gaussian", "Exponential", "Log Normal"}));
    mpEditFit = new QPushButton(kTexts.form("&Edit Fit..."), page1);
    mpEditFit->setObjectName(QStringLiteral("mpEditFit"));
    // mpEditBtn on page 3 uses the same key. The stack shows one page at a time and Qt ignores
    // shortcuts of hidden widgets, so the two do not compete.
    mpEditFit->setShortcut(QKeySequence(kTexts.form("Alt+E")));
    mpXAxisList = columnList(page1, "mpXAxisList", listFont);
    mpBarLine = styleButton(page1, "mpBarLine", "barline", 51);
    mpBarBox = styleButton(page1, "mpBarBox", "barbox", 51);
    mpJitter = styleButton(page1, "mpJitter", "jitter", 51);
    mpBarCum = styleButton(page1, "mpBarCum", "barcum", 50);
    mpBarSpc = styleButton(page1, "mpBarSpc", "barspc", 51);
    QGroupBox* group91 = buttonRowGroup(page1, "buttonGroup91", {mpBarLine, mpBarBox, mpJitter, mpBarCum, mpBarSpc});
    group91->setMinimumHeight(60);
    grid1->addWidget(namedLabel(page1, "mpStackLbl", kTexts.form("Stack:")), 0, 0);
    grid1->addWidget(mpStack, 0, 1);
    grid1->addWidget(namedLabel(page1, "mpFitLbl", kTexts.form("Fit:")), 1, 0);
    grid1->addWidget(mpFit, 1, 1);
    grid1->addWidget(mpEditFit, 1, 2);
    grid1->addWidget(namedLabel(page1, "mpXAxisLbl", kTexts.form("X Axis:")), 2, 0);
    grid1->addWidget(mpXAxisList, 2, 1, 1, 2);
    grid1->addWidget(group91, 3, 0, 1, 3);
    mpWidgetStack->addWidget(page1);

    // Page 2: pie chart.
    auto* page2 = new QWidget(mpWidgetStack);
    page2->setObjectName(QStringLiteral("mpStackPage2"));
    auto* grid2 = new QGridLayout(page2);
    // The starting text equals the value apply falls back to when the text is not a number.
    mpRemoveSlice = new QLineEdit(QStringLiteral("0"), page2);
    mpRemoveSlice->setObjectName(QStringLiteral("mpRemoveSlice"));
    mpQuantitiesList = columnList(page2, "mpQuantitiesList", listFont);
    grid2->addWidget(namedLabel(page2, "mpRemoveSliceLbl", kTexts.form("Remove Slice:")), 0, 0);
    grid2->addWidget(mpRemoveSlice, 0, 1);
    grid2->addWidget(namedLabel(page2, "mpQuantitiesLbl", kTexts.form("Quantities:")), 1, 0);
    grid2->addWidget(mpQuantitiesList, 1, 1);
    mpWidgetStack->addWidget(page2);

    // Page 3: scatter plot.
    auto* page3 = new QWidget(mpWidgetStack);
    page3->setObjectName(QStringLiteral("mpStackPage3"));
    auto* grid3 = new QGridLayout(page3);
    mpResiduals = namedCombo(page3, "mpResiduals", translatedTexts(kCode, {"None", "Y vs X", "Y-X vs X"}));
    mpEllipses = namedCombo(page3, "mpEllipses", translatedTexts(kCode, {"None", "Lines", "Filled"}));
    mpControlLimits = namedCombo(page3, "mpControlLimits", translatedTexts(kCode, {"None", "Standard", "Specified"}));
    mpEditBtn = new QPushButton(kTexts.form("&Edit..."), page3);
    mpEditBtn->setObjectName(QStringLiteral("mpEditBtn"));
    mpEditBtn->setShortcut(QKeySequence(kTexts.form("Alt+E")));
    mpEdit = new QComboBox(page3);
    mpEdit->setObjectName(QStringLiteral("mpEdit"));
    mpSctPoints = styleButton(page3, "mpSctPoints", "sctpoints", 51);
    mpSctFit = styleButton(page3, "mpSctFit", "sctfit", 51);
    mpSctMeans = styleButton(page3, "mpSctMeans", "sctmeans", 51);
    mpSctSticks = styleButton(page3, "mpSctSticks", "sctsticks", 51);
    QGroupBox* group88 = buttonRowGroup(page3, "buttonGroup88", {mpSctPoints, mpSctFit, mpSctMeans, mpSctSticks});
    group88->setMinimumSize(235, 52);
    mpXAxis = new QComboBox(page3);
    mpXAxis->setObjectName(QStringLiteral("mpXAxis"));
    mpYAxisList = columnList(page3, "mpYAxisList", listFont);
    grid3->addWidget(namedLabel(page3, "mpResidualsLbl", kTexts.form("Residuals:")), 0, 0);
    grid3->addWidget(mpResiduals, 0, 1);
    grid3->addWidget(namedLabel(page3, "mpEllipsesLbl", kTexts.form("Ellipses:")), 1, 0);
    grid3->addWidget(mpEllipses, 1, 1);
    grid3->addWidget(namedLabel(page3, "mpControlLimitsLbl", kTexts.form("Control Limits:")), 2, 0);
    grid3->addWidget(mpControlLimits, 2, 1);
    grid3->addWidget(mpEditBtn, 3, 0);
    grid3->addWidget(mpEdit, 3, 1);
    grid3->addWidget(group88, 4, 0, 1, 2);
    grid3->addWidget(namedLabel(page3, "mpXAxis2Lbl", kTexts.form("X Axis:")), 5, 0);
    grid3->addWidget(mpXAxis, 5, 1);
    grid3->addWidget(namedLabel(page3, "mpYAxisLbl", kTexts.form("Y Axis:")), 6, 0);
    grid3->addWidget(mpYAxisList, 6, 1);
    mpWidgetStack->addWidget(page3);

    // Page 4: box plot.
    auto* page4 = new QWidget(mpWidgetStack);
    page4->setObjectName(QStringLiteral("mpStackPage4"));
    auto* grid4 = new QGridLayout(page4);
    mpDirection = namedCombo(page4, "mpDirection", translatedTexts(kCode, {"Vertical", "Horizontal"}));
    mpJitter2 = styleButton(page4, "mpJitter2", "jitter", 51);
    buttonGroup89 = buttonRowGroup(page4, "buttonGroup89", {mpJitter2});
    buttonGroup89->setMinimumSize(60, 60);
    mpQuantities2List = columnList(page4, "mpQuantities2List", listFont);
    grid4->addWidget(namedLabel(page4, "mpDirectionLbl", kTexts.form("Direction:")), 0, 0);
    grid4->addWidget(mpDirection, 0, 1);
    grid4->addWidget(buttonGroup89, 1, 0, 1, 2);
    grid4->addWidget(namedLabel(page4, "mpQuantities2Lbl", kTexts.form("Quantities:")), 2, 0);
    grid4->addWidget(mpQuantities2List, 2, 1);
    mpWidgetStack->addWidget(page4);

    // Page 5: sunray plot.
    auto* page5 = new QWidget(mpWidgetStack);
    page5->setObjectName(QStringLiteral("mpStackPage5"));
    auto* grid5 = new QGridLayout(page5);
    mpRayFill = styleButton(page5, "mpRayFill", "rayfill", 51);
    mpRaySpikes = styleButton(page5, "mpRaySpikes", "rayspikes", 51);
    mpRayCircle = styleButton(page5, "mpRayCircle", "raycirc", 51);
    QGroupBox* group90 = buttonRowGroup(page5, "buttonGroup90", {mpRayFill, mpRaySpikes, mpRayCircle});
    group90->setMinimumSize(175, 60);
    mpQuantities3List = columnList(page5, "mpQuantities3List", listFont);
    grid5->addWidget(group90, 0, 0, 1, 2);
    grid5->addWidget(namedLabel(page5, "mpQuantities3Lbl", kTexts.form("Quantities:")), 1, 0);
    grid5->addWidget(mpQuantities3List, 1, 1);
    mpWidgetStack->addWidget(page5);

    outer->addLayout(okCancelApplyRow(this, kForm, mpOk, mpCancel, mpApply));
    connectButtonRow(mpOk, mpCancel, mpApply);
    // activated fires for a user's choice only, not for setCurrentIndex, so fillFrom has to call
    // the handler itself. It also fires when the current entry is picked again, which reloads the
    // page and drops edits not yet applied.
    connect(mpType, QOverload<int>::of(&QComboBox::activated), this, [this](int chart) { chartTypeActivated(chart); });
}

// The list is cut to the count that collectStatsColumns returns, so that the pages offer just the
// counted names.
QStringList DisplayStatsDlg::columns() const
{
    QStringList names;
    const int count = collectStatsColumns(view(), names);
    return names.mid(0, count);
}

// Rebuilds the list from scratch, which also clears the old selection, so filling a page twice
// adds no duplicate rows. A stored name that matches no row is passed over and will be missing
// from the selection that Apply saves.
void DisplayStatsDlg::fillList(QListWidget* list, const QStringList& names, const std::vector<QString>& chosen,
                               int count)
{
    list->clear();
    list->addItems(names);
    // The count and the vector are separate fields and may disagree: with three names, a count of
    // 5 becomes 3 and a count of -1 becomes 0, which keeps the index below in range.
    const int n = std::clamp(count, 0, int(chosen.size()));
    for (int i = 0; i < n; ++i) {
        for (int row = 0; row < list->count(); ++row) {
            if (listItemText(list->item(row)) == chosen[size_t(i)])
                list->item(row)->setSelected(true);
        }
    }
}

void DisplayStatsDlg::fillHistogramPage(Plot& plot)
{
    const StatsDisplay& stats = plot.display.stats;
    fillList(mpXAxisList, columns(), stats.columns, stats.columnCount);
    mpStack->setCurrentIndex(stats.types.bar.orientation);
    mpFit->setCurrentIndex(stats.types.bar.fit);
    const int word = plot.flags[1];
    mpBarLine->setChecked(word & kBit5);
    mpBarBox->setChecked(word & kBit2);
    mpJitter->setChecked(word & kBit13);
    // Unlike its neighbours, this button is backed by a field of the bar record and not by the
    // flag word; apply splits them the same way.
    mpBarCum->setChecked(stats.types.bar.cumulative);
    mpBarSpc->setChecked(word & kBit14);
    mpEditFit->setEnabled(false);
}

void DisplayStatsDlg::fillPiePage(Plot& plot)
{
    const StatsDisplay& stats = plot.display.stats;
    fillList(mpQuantitiesList, columns(), stats.columns, stats.columnCount);
    mpRemoveSlice->setText(QString::number(stats.types.pie.slice));
}

void DisplayStatsDlg::fillScatterPage(Plot& plot)
{
    const StatsDisplay& stats = plot.display.stats;
    const QStringList names = columns();
    mpYAxisList->clear();
    mpYAxisList->addItems(names);
    // The Y columns have their own count and vector; columns holds the X column on this chart.
    const int n = std::clamp(stats.yColumnCount, 0, int(stats.yColumns.size()));
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int row = 0; row < mpYAxisList->count(); ++row) {
            if (listItemText(mpYAxisList->item(row)) == stats.yColumns[size_t(i)]) {
                mpYAxisList->item(row)->setSelected(true);
                found = true;
            }
        }
        // A stored Y column that matches no row selects the first row instead, unlike in fillList.
        // With rows A and B and a stored Z, A ends up selected.
        if (!found && mpYAxisList->count() > 0)
            mpYAxisList->item(0)->setSelected(true);
    }
    mpXAxis->clear();
    // This entry takes index 0 and column names start at 1. Adding it to the empty combo makes it
    // current, so it stays chosen when no X column is stored or the stored one is not in the list.
    mpXAxis->addItem(kTexts.code("None"));
    mpXAxis->addItems(names);
    if (stats.columnCount > 0) {
        const int index = mpXAxis->findText(stats.columns[0], Qt::MatchExactly);
        if (index >= 0)
            mpXAxis->setCurrentIndex(index);
    }
    mpResiduals->setCurrentIndex(stats.types.scatter.compare);
    mpEllipses->setCurrentIndex(stats.types.scatter.lineMode);
    mpControlLimits->setCurrentIndex(stats.types.scatter.limitMode);
    const int word = plot.flags[1];
    mpSctPoints->setChecked(word & kBit4);
    mpSctFit->setChecked(word & kBit6);
    mpSctMeans->setChecked(word & kBit14);
    mpSctSticks->setChecked(word & kBit1);
    // Only the X and Y columns can be changed on this page; Apply writes the
    // rest back as filled.
    for (QWidget* w : std::initializer_list<QWidget*>{mpResiduals, mpEllipses, mpControlLimits, mpEditBtn, mpEdit,
                                                      mpSctPoints, mpSctFit, mpSctMeans, mpSctSticks})
        w->setEnabled(false);
}

void DisplayStatsDlg::fillBoxPage(Plot& plot)
{
    const StatsDisplay& stats = plot.display.stats;
    fillList(mpQuantities2List, columns(), stats.columns, stats.columnCount);
    mpDirection->setCurrentIndex(stats.types.box.orientation);
    // Orientation 1 is the "Horizontal" row of mpDirection. The button is locked for the other
    // direction but still loads its stored bit, which apply writes back.
    mpJitter2->setEnabled(stats.types.box.orientation == 1);
    mpJitter2->setChecked(plot.flags[1] & kBit13);
}

void DisplayStatsDlg::fillSunrayPage(Plot& plot)
{
    const StatsDisplay& stats = plot.display.stats;
    fillList(mpQuantities3List, columns(), stats.columns, stats.columnCount);
    const int word = plot.flags[1];
    mpRayFill->setChecked(word & kBit2);
    mpRaySpikes->setChecked(word & kBit4);
    mpRayCircle->setChecked(word & kBit1);
}

// A chart number outside the enum leaves all pages as they are.
void DisplayStatsDlg::fillPage(int chart, Plot& plot)
{
    switch (chart) {
    case Histogram: fillHistogramPage(plot); break;
    case Pie: fillPiePage(plot); break;
    case Scatter: fillScatterPage(plot); break;
    case Box: fillBoxPage(plot); break;
    case Sunray: fillSunrayPage(plot); break;
    default: break;
    }
}

void DisplayStatsDlg::fillFrom(Plot& plot)
{
    const int chart = plot.display.stats.chart;
    mpType->setCurrentIndex(chart);
    // This call is needed to bring the right page to the front, but it also checks the default
    // style button. For a histogram stored with bit 5 alone, the word is 32 and mpBarBox comes out
    // checked; the second fill unchecks it, since 32 & 4 is 0.
    chartTypeActivated(chart);
    // Again, so that the page shows the stored state without the default
    // style the chart switch turned on.
    fillPage(chart, plot);
}

void DisplayStatsDlg::chartTypeActivated(int chart)
{
    // Filling comes first because it sets the style buttons from the plot's word, which would undo
    // the default turned on below. Without a kept plot the page keeps its contents and only the
    // default is set.
    if (Plot* kept = plot())
        fillPage(chart, *kept);
    switch (chart) {
    case Histogram: mpBarBox->setChecked(true); break;
    case Scatter: mpSctPoints->setChecked(true); break;
    case Sunray: mpRayFill->setChecked(true); break;
    default: break;
    }
    // The bounds check keeps the current page when the chart number has none.
    if (chart >= 0 && chart < mpWidgetStack->count())
        mpWidgetStack->setCurrentIndex(chart);
}

// Gathers the controls once, before any plot is touched, so that each target gets the same values.
// Only the page of the chosen chart is read; edits on other pages are not applied.
void DisplayStatsDlg::apply()
{
    PlotDisplaySet scratch;
    StatsDisplay& stats = scratch.stats;
    stats.chart = mpType->currentIndex();
    // The word starts at zero and not from the plot's old word, so bits of a former chart type
    // vanish. A scatter plot with points and fit has 16 + 64 = 80; turned into a box plot without
    // jitter it gets 0.
    int word = 0;
    unsigned mask = 0;
    switch (stats.chart) {
    case Histogram:
        stats.types.bar.orientation = mpStack->currentIndex();
        stats.types.bar.fit = mpFit->currentIndex();
        stats.types.bar.cumulative = mpBarCum->isChecked();
        stats.columnCount = takeSelection(mpXAxisList, stats.columns);
        word = bitIf(mpBarLine, kBit5) | bitIf(mpBarBox, kBit2) | bitIf(mpJitter, kBit13) | bitIf(mpBarSpc, kBit14);
        mask = kHistogramMask;
        break;
    case Pie: {
        bool ok = false;
        const int slice = mpRemoveSlice->text().toInt(&ok, 10);
        // Text that is not a whole decimal number, such as an empty field or "abc", gives slice 0.
        stats.types.pie.slice = ok ? slice : 0;
        stats.columnCount = takeSelection(mpQuantitiesList, stats.columns);
        word = kPieWord;
        mask = kPieMask;
        break;
    }
    case Scatter:
        stats.types.scatter.compare = mpResiduals->currentIndex();
        stats.types.scatter.lineMode = mpEllipses->currentIndex();
        stats.types.scatter.limitMode = mpControlLimits->currentIndex();
        stats.columns[0] = mpXAxis->currentText();
        // A scatter plot has a single X column, and fillScatterPage reads back just columns[0].
        stats.columnCount = 1;
        stats.yColumnCount = takeSelection(mpYAxisList, stats.yColumns);
        word = bitIf(mpSctPoints, kBit4) | bitIf(mpSctFit, kBit6) | bitIf(mpSctMeans, kBit14)
               | bitIf(mpSctSticks, kBit1);
        mask = kScatterMask;
        break;
    case Box:
        stats.columnCount = takeSelection(mpQuantities2List, stats.columns);
        stats.types.box.orientation = mpDirection->currentIndex();
        word = bitIf(mpJitter2, kBit13);
        mask = kBoxMask;
        break;
    case Sunray:
        stats.columnCount = takeSelection(mpQuantities3List, stats.columns);
        word = bitIf(mpRayFill, kBit2) | bitIf(mpRaySpikes, kBit4) | bitIf(mpRayCircle, kBit1);
        mask = kSunrayMask;
        break;
    // With no valid chart chosen, such as index -1 of an empty combo, no plot is changed.
    default: return;
    }
    // The flag word is recorded and replaced without comparing first.
    applyToSelectedViews(view(), PlotTypeStats, QT_TRANSLATE_NOOP("Undo", "Statistics Display Properties"),
                         [&](CView&, Plot& target) {
                             // Word 1 is the one the fill methods read as flags[1].
                             target.setFlagWord(1, word);
                             target.setDisplay(scratch, mask);
                         });
}

// Registers a maker and builds no dialog yet; each call of the maker creates a new one for the
// view it is given.
void installStatsDisplayDialog()
{
    setViewDialogMaker(DisplayStatsDialog,
                       [](QWidget* parent, CView* view) -> QDialog* { return new DisplayStatsDlg(parent, view); });
}

} // namespace Zp2d
