/*
 * Builds the response-surface display dialog and moves settings between its widgets and the
 * response plots of the selected 2D views. A mode button runs showMode, which writes the mode into
 * those plots at once and then fills the matching page from the kept plot. Apply goes the other
 * way: it gathers the page of the current mode into a scratch display set and a word of special
 * flags, and passes both on with a mask naming the display groups to write. Modes 1 and 2 share
 * the second page, so m_mode decides whether the twoD or the threeD record is filled.
 */
#include <zp2d/dialogs/display/displayrsmdlg.h>

#include <zp2d/dialogs/display/dialogwidgets.h>

#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/journal/journal.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace Zp2d {

namespace {

// There are two translation contexts, one for the form's fixed texts and one for texts added in
// code. kForm is also the fallback object name.
constexpr const char* kForm = "DisplayRsmDlgBase";
constexpr const char* kCode = "DisplayRsmDlg";
constexpr DialogTexts kTexts{kForm, kCode};
constexpr int kDialogWidth = 531;
constexpr int kDialogHeight = 556;

// Special-flag bits of the response-surface styles.
constexpr int kGridBit = 1 << 0;
constexpr int kXRangeBit = 1 << 1;
// The word built by apply carries this bit in modes 1 and 2 but not in mode 0. With the grid on it
// is 8 + 1 = 9.
constexpr int kTwoInputBit = 1 << 3;
constexpr int kPointsBit = 1 << 4;
constexpr int kLinesBit = 1 << 5;
constexpr int kSightBit = 1 << 7;
constexpr int kSpcBit = 1 << 14;
constexpr int kMeasuredBit = 1 << 15;

// Display groups: mode alone; and what Apply writes in mode 0 and in the
// two-input modes.
constexpr unsigned kModeMask = ResponseMode;
// apply fills a fresh PlotDisplaySet, so groups it leaves at their defaults must stay out of the
// mask. A new setting on this page needs its group added here.
constexpr unsigned kOneInputMask =
    ResponseMode | ResponseXAxis | ResponseYAxis | ResponseShowNormal | ResponseIncrement | ResponseFamily;
// ResponseShowNormal and ResponseFamily are left out because their widgets are on the one-input
// page.
constexpr unsigned kTwoInputMask = ResponseMode | ResponseXAxis | ResponseYAxis | ResponseContourFill |
                                   ResponseContourOutline | ResponseContourColours | ResponseIncrement |
                                   ResponsePerspective | ResponseRange | ResponseZScale;

// Curve-label codes by mpLabel row: none, left, right, centre.
constexpr int kLabelCodes[] = {5, 9, 7, 4};

// A group box holding two exclusive radio buttons.
QGroupBox* scaleGroup(QWidget* parent, const char* name, const char* title, QRadioButton*& linear,
                      const char* linearName, QRadioButton*& log, const char* logName)
{
    // A null title gives a group without a caption. The two radios are handed back through the
    // reference parameters.
    auto* group = new QGroupBox(title ? kTexts.form(title) : QString(), parent);
    group->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(group);
    linear = namedRadio(group, linearName, kTexts.form("Linear"));
    log = namedRadio(group, logName, kTexts.form("Log"));
    row->addWidget(linear);
    row->addWidget(log);
    // One radio has to be on from the start, because apply reads only the Linear one and takes
    // "not linear" as log.
    linear->setChecked(true);
    return group;
}

// The last entry whose text equals the name; 0 when none does.
int lastIndexOf(const QComboBox* box, const QString& name)
{
    // Searching from the end lets a later entry win over an equal earlier one: an input that is
    // itself called "None" is found at its own row, not at the leading row 0.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemText(i) == name)
            return i;
    }
    // In boxes filled by fillNames row 0 is "None", so a name the technology does not have shows
    // as no choice.
    return 0;
}

// Input i lands on row i + 1, behind "None"; the choice of a default Y input counts on that
// offset. The word is left untranslated because apply compares the group box's text with the same
// literal.
void fillNames(QComboBox* box, const QStringList& names)
{
    // After the clear, Qt makes the first added item current, so a refilled box stands on "None"
    // until a row is chosen.
    box->clear();
    box->addItem(QStringLiteral("None"));
    box->addItems(names);
}

} // namespace

// The constructor only builds and connects. The boxes and lists that hold input and output names
// stay empty until showMode fills a page.
DisplayRsmDlg::DisplayRsmDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    // A name that is already set is kept.
    if (objectName().isEmpty())
        setObjectName(QLatin1String(kForm));
    setWindowTitle(kTexts.form("Display (RSM)"));
    resize(kDialogWidth, kDialogHeight);
    auto* outer = new QVBoxLayout(this);

    auto* modeRow = new QHBoxLayout;
    mpModeLbl = namedLabel(this, "mpModeLbl", kTexts.form("Mode:"));
    mpRsm1D = iconToggleButton(this, "mpRsm1D", "rsm1d");
    mpRsm2D = iconToggleButton(this, "mpRsm2D", "rsm2d");
    mpRsm3D = iconToggleButton(this, "mpRsm3D", "rsm3d");
    QGroupBox* group83 = buttonRowGroup(this, "buttonGroup83", {mpRsm1D, mpRsm2D, mpRsm3D});
    group83->setMinimumSize(200, 52);
    // The button ids equal the mode numbers. Being exclusive, the group turns the old button off
    // when another is checked.
    modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    modeGroup->addButton(mpRsm1D, 0);
    modeGroup->addButton(mpRsm2D, 1);
    modeGroup->addButton(mpRsm3D, 2);
    modeRow->addWidget(mpModeLbl);
    modeRow->addWidget(group83, 1);
    outer->addLayout(modeRow);
    auto* densityRow = new QHBoxLayout;
    // The row number is stored directly as the plot's increment, from 0 for "Low" to 3 for
    // "Super", so the order of these texts matters.
    mpDensity = namedCombo(this, "mpDensity", translatedTexts(kCode, {"Low", "Medium", "High", "Super"}));
    densityRow->addWidget(namedLabel(this, "mpDensityLbl", kTexts.form("Density:")));
    densityRow->addWidget(mpDensity, 1);
    outer->addLayout(densityRow);

    mpWidgetStack = new QStackedWidget(this);
    mpWidgetStack->setObjectName(QStringLiteral("mpWidgetStack"));
    mpWidgetStack->setFrameStyle(QFrame::Box | QFrame::Raised);
    outer->addWidget(mpWidgetStack, 1);

    // Page 1: one input.
    auto* page1 = new QWidget(mpWidgetStack);
    page1->setObjectName(QStringLiteral("mpStackPage1"));
    auto* grid1 = new QGridLayout(page1);
    mpPoints = iconToggleButton(page1, "mpPoints", "xygpoints");
    mpLines = iconToggleButton(page1, "mpLines", "xyglines");
    mpSpc = iconToggleButton(page1, "mpSpc", "xygspc");
    mpXRange = iconToggleButton(page1, "mpXRange", "xygxrange");
    mpMeasured = iconToggleButton(page1, "mpMeasured", "xygmeasured");
    mpNormal = iconToggleButton(page1, "mpNormal", "xygnormal");
    mpSight = iconToggleButton(page1, "mpSight", "xygsight");
    QGroupBox* group87 =
        buttonRowGroup(page1, "buttonGroup87", {mpPoints, mpLines, mpSpc, mpXRange, mpMeasured, mpNormal, mpSight});
    group87->setMinimumSize(305, 52);
    mpXQ2Combo = namedCombo(page1, "mpXQ2Combo");
    QGroupBox* xScale2 = scaleGroup(page1, "mpXQuan2BtnGroup", "X Scale", mpXQ2Linear, "mpXQ2Linear", mpXQ2Log,
                                    "mpXQ2Log");
    QGroupBox* yScale2 = scaleGroup(page1, "mpYQuan2BtnGroup", "Y Scale", mpYQ2Linear, "mpYQ2Linear", mpYQ2Log,
                                    "mpYQ2Log");
    mpYLinearLbl = namedLabel(page1, "mpYLinearLbl", kTexts.form("Y Quantities (Linear):"));
    mpYLinearList = new QListWidget(page1);
    mpYLinearList->setObjectName(QStringLiteral("mpYLinearList"));
    // Several outputs can be picked at once; each selected row is meant to become one curve.
    mpYLinearList->setSelectionMode(QAbstractItemView::MultiSelection);
    mpYLogLbl = namedLabel(page1, "mpYLogLbl", kTexts.form("Y Quantities (Log):"));
    mpYLogList = new QListWidget(page1);
    mpYLogList->setObjectName(QStringLiteral("mpYLogList"));
    mpYLogList->setSelectionMode(QAbstractItemView::MultiSelection);
    mpGroup = namedCombo(page1, "mpGroup");
    mpLabelLbl = namedLabel(page1, "mpLabelLbl", kTexts.form("Label:"));
    mpLabel = namedCombo(page1, "mpLabel");
    // The rows must stay in the order of kLabelCodes: row 3, "Center", is stored as code 4.
    for (const char* entry : {"None", "Left", "Right", "Center"})
        mpLabel->addItem(kTexts.code(entry));
    grid1->addWidget(namedLabel(page1, "mpShowLbl", kTexts.form("Show:")), 0, 0);
    grid1->addWidget(group87, 0, 1, 1, 3);
    grid1->addWidget(namedLabel(page1, "mpXQ2Lbl", kTexts.form("X Quantity:")), 1, 0);
    grid1->addWidget(mpXQ2Combo, 1, 1, 1, 3);
    grid1->addWidget(xScale2, 2, 0, 1, 2);
    grid1->addWidget(yScale2, 2, 2, 1, 2);
    grid1->addWidget(mpYLinearLbl, 3, 0, 1, 2);
    grid1->addWidget(mpYLogLbl, 3, 2, 1, 2);
    grid1->addWidget(mpYLinearList, 4, 0, 1, 2);
    grid1->addWidget(mpYLogList, 4, 2, 1, 2);
    grid1->addWidget(namedLabel(page1, "mpGroupLbl", kTexts.form("Group:")), 5, 0);
    grid1->addWidget(mpGroup, 5, 1);
    grid1->addWidget(mpLabelLbl, 5, 2);
    grid1->addWidget(mpLabel, 5, 3);
    // Pages are addressed by the order of adding: this one is index 0 and the two-input page index
    // 1, as showMode expects.
    mpWidgetStack->addWidget(page1);

    // Page 2: two inputs.
    auto* page2 = new QWidget(mpWidgetStack);
    page2->setObjectName(QStringLiteral("mpStackPage2"));
    auto* grid2 = new QGridLayout(page2);
    mpXQ1Combo = namedCombo(page2, "mpXQ1Combo");
    mpYQ1Combo = namedCombo(page2, "mpYQ1Combo");
    QGroupBox* xScale1 = scaleGroup(page2, "mpXQuan1BtnGrp", "X Quantity", mpXQ1Linear, "mpXQ1Linear", mpXQ1Log,
                                    "mpXQ1Log");
    QGroupBox* yScale1 = scaleGroup(page2, "mpYQuan1BtnGroup", "Y Quantity", mpYQ1Linear, "mpYQ1Linear", mpYQ1Log,
                                    "mpYQ1Log");
    QGroupBox* zScale1 = scaleGroup(page2, "mpZQuan1BtnGroup", "Z Quantity", mpZQ1Linear, "mpZQ1Linear", mpZQ1Log,
                                    "mpZQ1Log");
    mpContLines = iconToggleButton(page2, "mpContLines", "contlines");
    mpContFill = iconToggleButton(page2, "mpContFill", "contfill");
    mpContOutlines = iconToggleButton(page2, "mpContOutlines", "contoutlines");
    mpGrid = iconToggleButton(page2, "mpGrid", "xyggrid");
    QGroupBox* group86 = buttonRowGroup(page2, "buttonGroup86", {mpContLines, mpContFill, mpContOutlines, mpGrid});
    group86->setMinimumSize(240, 64);
    // Radio buttons exclude each other within one parent, so projection and Z fit each get a box
    // of their own. In a shared parent, choosing "Perspective" would turn the Z fit choice off.
    auto* projection = new QGroupBox(page2);
    projection->setObjectName(QStringLiteral("mpProjectionGrp"));
    auto* projectionRow = new QHBoxLayout(projection);
    mpParallel = namedRadio(projection, "mpParallel", kTexts.form("Parallel"));
    mpPerspective = namedRadio(projection, "mpPerspective", kTexts.form("Perspective"));
    projectionRow->addWidget(mpParallel);
    projectionRow->addWidget(mpPerspective);
    mpParallel->setChecked(true);
    mpColors = namedCombo(page2, "mpColors");
    // The row number is what the plot stores as its colours value, for example 2 for "Rainbow".
    // Inserting or moving an entry would change the meaning of stored values.
    for (const char* entry : {"Blue To Red", "Red To Blue", "Rainbow", "Grays", "Reds", "Greens", "Blues",
                              "Level Colors", "Level Fixed"})
        mpColors->addItem(kTexts.code(entry));
    auto* zFit = new QGroupBox(page2);
    zFit->setObjectName(QStringLiteral("mpZFitGrp"));
    auto* zFitRow = new QHBoxLayout(zFit);
    mpModelRange = namedRadio(zFit, "mpModelRange", kTexts.form("Model Range"));
    mpZAxisRange = namedRadio(zFit, "mpZAxisRange", kTexts.form("Z-Axis Range"));
    zFitRow->addWidget(mpModelRange);
    zFitRow->addWidget(mpZAxisRange);
    mpZAxisRange->setChecked(true);
    grid2->addWidget(xScale1, 0, 0);
    grid2->addWidget(mpXQ1Combo, 0, 1);
    grid2->addWidget(yScale1, 1, 0);
    grid2->addWidget(mpYQ1Combo, 1, 1);
    // Z has a scale but no column box; the page offers a choice of inputs for X and Y only.
    grid2->addWidget(zScale1, 2, 0);
    grid2->addWidget(group86, 3, 0, 1, 2);
    grid2->addWidget(projection, 4, 0, 1, 2);
    grid2->addWidget(namedLabel(page2, "mpColorsLbl", kTexts.form("Colors:")), 5, 0);
    grid2->addWidget(mpColors, 5, 1);
    grid2->addWidget(zFit, 6, 0, 1, 2);
    mpWidgetStack->addWidget(page2);
    mpWidgetStack->setCurrentIndex(0);

    outer->addLayout(okCancelApplyRow(this, kForm, mpOk, mpCancel, mpApply));
    connectButtonRow(mpOk, mpCancel, mpApply);

    // The clicked signal comes from the user and not from setChecked, so showMode can set these
    // buttons without starting itself again.
    connect(mpRsm1D, &QPushButton::clicked, this, [this] { showOneInput(); });
    connect(mpRsm2D, &QPushButton::clicked, this, [this] { showTwoInputs(); });
    connect(mpRsm3D, &QPushButton::clicked, this, [this] { show3D(); });
    // activated and clicked are not raised by changes made in code, so the page fills have to set
    // the enabled states themselves.
    connect(mpGroup, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { groupActivated(i); });
    connect(mpYQ2Linear, &QRadioButton::clicked, this, [this] { yLinearClicked(); });
    connect(mpYQ2Log, &QRadioButton::clicked, this, [this] { yLogClicked(); });
    connect(mpContLines, &QPushButton::clicked, this, [this] { contourLinesClicked(); });
    connect(mpContFill, &QPushButton::clicked, this, [this] { contourFillClicked(); });
}

// Without a technology the list is empty, and the input boxes then hold "None" alone.
QStringList DisplayRsmDlg::inputNames() const
{
    QStringList names;
    if (const KTFTechnology* technology = ktf_technology())
        for (int i = 0; i < technology->inputCount; ++i)
            names << technology->inputs[i].name;
    return names;
}

// The names keep the technology's order. Both Y lists are filled from this one list, so an output
// has the same row in each.
QStringList DisplayRsmDlg::outputNames() const
{
    QStringList names;
    if (const KTFTechnology* technology = ktf_technology())
        for (int i = 0; i < technology->outputCount; ++i)
            names << technology->outputs[i].name;
    return names;
}

void DisplayRsmDlg::fillFrom(Plot&)
{
    // The pages are filled by the mode the view's display command shows.
}

// A mode other than 0, 1 or 2 changes nothing: the buttons, the plots and the shown page stay as
// they are.
void DisplayRsmDlg::showModePage(int mode)
{
    switch (mode) {
    case 0: showOneInput(); break;
    case 1: showTwoInputs(); break;
    case 2: show3D(); break;
    default: break;
    }
}

// The page fills do not touch the density box, so a caller sets it here. The value reaches the
// plots only through apply.
void DisplayRsmDlg::setSampleCountIndex(int index)
{
    mpDensity->setCurrentIndex(index);
}

void DisplayRsmDlg::showOneInput()
{
    showMode(0);
}

void DisplayRsmDlg::showTwoInputs()
{
    showMode(1);
}

void DisplayRsmDlg::show3D()
{
    showMode(2);
}

void DisplayRsmDlg::showMode(int mode)
{
    // Qt ignores unchecking the active button of an exclusive group. The old button goes off when
    // the new one is checked, so the order of these three lines does not matter.
    mpRsm1D->setChecked(mode == 0);
    mpRsm2D->setChecked(mode == 1);
    mpRsm3D->setChecked(mode == 2);
    // This has to come before the page fill, which picks its record by the mode stored in the
    // plot. Going from 2D to 3D the other way round would show the twoD names on the 3D page.
    setMode(mode);
    // Without a kept plot the page is still shown, with whatever its widgets held before.
    if (Plot* kept = plot()) {
        if (mode == 0)
            fillOneInputPage(*kept);
        else
            fillTwoInputPage(*kept);
    }
    mpWidgetStack->setCurrentIndex(mode == 0 ? 0 : 1);
}

void DisplayRsmDlg::setMode(int mode)
{
    // The mode is kept even when no selected view holds a response plot, since apply works from
    // this member and not from the buttons.
    m_mode = mode;
    // Only the mode is filled in and the rest stays at its defaults, so this set may be written
    // with kModeMask only; a wider mask would overwrite the plots' names and scales.
    PlotDisplaySet scratch;
    scratch.rsm.mode = mode;
    // The switch is shown at once and is not an undo step.
    for (CView* each : selectedViews2D(view())) {
        Plot* target = each->plot();
        if (!target || target->type != PlotTypeRsm)
            continue;
        // The pause belongs to this view's own journal and ends with this pass of the loop, before
        // the next view is handled.
        Zp5d::Journal::CRecordingPause pause(each->journal());
        target->setDisplay(scratch, kModeMask);
    }
}

void DisplayRsmDlg::fillOneInputPage(Plot& plot)
{
    const RsmDisplay& rsm = plot.display.rsm;
    // Most of the toggles come from this flag word, but the normal button comes from the display
    // record; apply splits them the same way.
    const int word = plot.flags[1];
    // A word with neither bit shows both buttons on: 0 gives points and lines, while 16 gives
    // points alone.
    const bool neither = !(word & kPointsBit) && !(word & kLinesBit);
    mpPoints->setChecked(neither || (word & kPointsBit));
    mpLines->setChecked(neither || (word & kLinesBit));
    mpSpc->setChecked(word & kSpcBit);
    mpXRange->setChecked(word & kXRangeBit);
    mpMeasured->setChecked(word & kMeasuredBit);
    mpNormal->setChecked(rsm.showNormal);
    mpSight->setChecked(word & kSightBit);

    const QStringList inputs = inputNames();
    fillNames(mpXQ2Combo, inputs);
    fillNames(mpGroup, inputs);
    // The X name of the plot's current mode record.
    QString xName = rsm.oneD.xName;
    int xLog = rsm.oneD.xLog;
    // After showMode(0) a selected plot is already in mode 0. These branches serve a plot still in
    // mode 1 or 2, whose X input is then carried over to this page.
    if (rsm.mode == 1) {
        xName = rsm.twoD.xName;
        xLog = rsm.twoD.xLog;
    } else if (rsm.mode == 2) {
        xName = rsm.threeD.xName;
        xLog = rsm.threeD.xLog;
    }
    // A name that is not found falls back to "None". For the scale, only the value 1 means log;
    // other values show Linear.
    mpXQ2Combo->setCurrentIndex(lastIndexOf(mpXQ2Combo, xName));
    (xLog == 1 ? mpXQ2Log : mpXQ2Linear)->setChecked(true);
    // An empty family name means no grouping. The box then stays on "None", where fillNames left
    // it, and the label choice is disabled.
    const bool grouped = !rsm.oneD.familyName.isEmpty();
    if (grouped)
        mpGroup->setCurrentIndex(lastIndexOf(mpGroup, rsm.oneD.familyName));
    mpLabelLbl->setEnabled(grouped);
    mpLabel->setEnabled(grouped);
    // A label code outside the four choices shows "Left", the default one.
    int labelRow = 1;
    // Code 7 gives row 2, "Right"; a code missing from the table, such as 3, leaves row 1.
    for (int row = 0; row < int(std::size(kLabelCodes)); ++row)
        if (kLabelCodes[row] == rsm.oneD.familyLabel)
            labelRow = row;
    mpLabel->setCurrentIndex(labelRow);

    const QStringList outputs = outputNames();
    mpYLinearList->clear();
    mpYLinearList->addItems(outputs);
    mpYLogList->clear();
    mpYLogList->addItems(outputs);
    // The count comes from the plot and indexes fixed arrays, so it is held between 0 and
    // kMaxResponseCurves.
    const int count = std::clamp(rsm.oneD.yCount, 0, kMaxResponseCurves);
    // Each curve is selected in the list of its own scale, and the last curve decides which list
    // ends up enabled. Curves written by apply come from one list and share one scale.
    for (int i = 0; i < count; ++i) {
        const bool log = rsm.oneD.yLog[size_t(i)] == 1;
        QListWidget* list = log ? mpYLogList : mpYLinearList;
        mpYLinearList->setEnabled(!log);
        mpYLinearLbl->setEnabled(!log);
        mpYLogList->setEnabled(log);
        mpYLogLbl->setEnabled(log);
        (log ? mpYQ2Log : mpYQ2Linear)->setChecked(true);
        // Only the first row with the name is selected; an output the technology no longer has
        // selects nothing.
        for (int row = 0; row < list->count(); ++row) {
            if (listItemText(list->item(row)) == rsm.oneD.yNames[size_t(i)]) {
                list->item(row)->setSelected(true);
                break;
            }
        }
    }
}

void DisplayRsmDlg::fillTwoInputPage(Plot& plot)
{
    const RsmDisplay& rsm = plot.display.rsm;
    // The axis names and scales are kept apart for 2D and 3D. The Z scale, contours, projection
    // and range are read from the same fields in both modes.
    const bool surface = rsm.mode == 2;
    const QString xName = surface ? rsm.threeD.xName : rsm.twoD.xName;
    const QString yName = surface ? rsm.threeD.yName : rsm.twoD.yName;
    const int xLog = surface ? rsm.threeD.xLog : rsm.twoD.xLog;
    const int yLog = surface ? rsm.threeD.yLog : rsm.twoD.yLog;
    const QStringList inputs = inputNames();
    fillNames(mpXQ1Combo, inputs);
    fillNames(mpYQ1Combo, inputs);
    mpXQ1Combo->setCurrentIndex(lastIndexOf(mpXQ1Combo, xName));
    mpYQ1Combo->setCurrentIndex(lastIndexOf(mpYQ1Combo, yName));
    (xLog == 1 ? mpXQ1Log : mpXQ1Linear)->setChecked(true);
    (yLog == 1 ? mpYQ1Log : mpYQ1Linear)->setChecked(true);
    (rsm.zLog == 1 ? mpZQ1Log : mpZQ1Linear)->setChecked(true);
    // No Y input yet: the one after the X input, or the first after the last.
    if (mpYQ1Combo->currentIndex() == 0) {
        // With three inputs on rows 1 to 3, X on row 1 gives Y row 2, X on row 3 wraps to row 1,
        // and X on "None" gives row 1. With a single input both boxes show it, and apply refuses
        // equal names.
        const int x = mpXQ1Combo->currentIndex();
        mpYQ1Combo->setCurrentIndex(x == int(inputs.size()) ? 1 : x + 1);
    }
    // Fill and lines are two faces of one value, so exactly one of them is on; the outline is
    // independent of both.
    const bool filled = rsm.contours.fill != 0;
    mpContFill->setChecked(filled);
    mpContLines->setChecked(!filled);
    mpContOutlines->setChecked(rsm.contours.outline);
    // The grid is a bit of the flag word, unlike the contour settings around it.
    mpGrid->setChecked(plot.flags[1] & kGridBit);
    (rsm.transform.perspective != 0 ? mpPerspective : mpParallel)->setChecked(true);
    (rsm.range == 1 ? mpZAxisRange : mpModelRange)->setChecked(true);
    mpColors->setCurrentIndex(rsm.contours.colours);
}

// Row 0 is "None", and curve labels can only be chosen with a group.
void DisplayRsmDlg::groupActivated(int index)
{
    const bool on = index > 0;
    mpLabelLbl->setEnabled(on);
    mpLabel->setEnabled(on);
}

void DisplayRsmDlg::yLinearClicked()
{
    // If nothing is selected yet, the first output is taken, so the newly active list offers at
    // least one curve whenever it has rows.
    if (mpYLinearList->selectedItems().isEmpty() && mpYLinearList->count() > 0)
        mpYLinearList->item(0)->setSelected(true);
    mpYLinearList->setEnabled(true);
    mpYLinearLbl->setEnabled(true);
    // The log list is disabled but keeps its selection, so switching back brings the earlier
    // choice up again.
    mpYLogList->setEnabled(false);
    mpYLogLbl->setEnabled(false);
}

// The mirror image of yLinearClicked. The two handlers keep exactly one list enabled, the one
// apply will read.
void DisplayRsmDlg::yLogClicked()
{
    if (mpYLogList->selectedItems().isEmpty() && mpYLogList->count() > 0)
        mpYLogList->item(0)->setSelected(true);
    mpYLogList->setEnabled(true);
    mpYLogLbl->setEnabled(true);
    mpYLinearList->setEnabled(false);
    mpYLinearLbl->setEnabled(false);
}

void DisplayRsmDlg::contourLinesClicked()
{
    // The click has already toggled the button, so clicking it while on would have left both
    // contour buttons off. Checking it again keeps one of the two on.
    mpContLines->setChecked(true);
    mpContFill->setChecked(false);
}

void DisplayRsmDlg::contourFillClicked()
{
    // Turning lines off here is what makes fill count, because apply looks only at mpContLines.
    mpContFill->setChecked(true);
    mpContLines->setChecked(false);
}

void DisplayRsmDlg::apply()
{
    // Everything is gathered here first, so no plot is touched until the input has passed its
    // checks.
    PlotDisplaySet scratch;
    RsmDisplay& rsm = scratch.rsm;
    rsm.mode = m_mode;
    rsm.increment = mpDensity->currentIndex();
    int word = 0;
    unsigned mask = 0;
    if (m_mode == 0) {
        // The bits add up to one word: points and lines give 16 + 32 = 48, and the X range makes
        // it 50.
        word = (mpPoints->isChecked() ? kPointsBit : 0) | (mpLines->isChecked() ? kLinesBit : 0)
               | (mpSpc->isChecked() ? kSpcBit : 0) | (mpXRange->isChecked() ? kXRangeBit : 0)
               | (mpMeasured->isChecked() ? kMeasuredBit : 0) | (mpSight->isChecked() ? kSightBit : 0);
        rsm.showNormal = mpNormal->isChecked();
        rsm.oneD.xName = mpXQ2Combo->currentText();
        rsm.oneD.xLog = mpXQ2Linear->isChecked() ? 0 : 1;
        // "None" is turned back into an empty family name, the form in which fillOneInputPage
        // recognises an ungrouped plot.
        rsm.oneD.familyName = mpGroup->currentText() == QLatin1String("None") ? QString() : mpGroup->currentText();
        const int labelRow = mpLabel->currentIndex();
        // The range check covers the row -1 that Qt reports when nothing is chosen; the label then
        // gets code 5, the same as "None".
        rsm.oneD.familyLabel = labelRow >= 0 && labelRow < int(std::size(kLabelCodes)) ? kLabelCodes[labelRow] : 5;
        // Only the list of the chosen scale is read, and all its curves get that scale. A
        // selection left in the disabled list is not written.
        const bool linear = mpYQ2Linear->isChecked();
        const QListWidget* list = linear ? mpYLinearList : mpYLogList;
        rsm.oneD.yCount = takeResponseCurves(list, linear ? 0 : 1, kCode, rsm.oneD.yNames, rsm.oneD.yLog);
        mask = kOneInputMask;
    } else {
        // The point, line and other one-input bits are left out of this word.
        word = kTwoInputBit | (mpGrid->isChecked() ? kGridBit : 0);
        rsm.contours.fill = mpContLines->isChecked() ? 0 : 1;
        rsm.contours.outline = mpContOutlines->isChecked();
        rsm.contours.colours = mpColors->currentIndex();
        rsm.transform.perspective = mpParallel->isChecked() ? 0 : 1;
        rsm.range = mpModelRange->isChecked() ? 0 : 1;
        rsm.zLog = mpZQ1Linear->isChecked() ? 0 : 1;
        const QString xName = mpXQ1Combo->currentText();
        const QString yName = mpYQ1Combo->currentText();
        // Equal names end the call before any view is reached, so no plot changes and no undo step
        // arises. This also catches both boxes standing on "None".
        if (xName == yName) {
            std::fprintf(stderr, "X and Y must be different!\n");
            return;
        }
        // One pair of boxes serves both modes, so the mode decides which record takes the names
        // and scales.
        if (m_mode == 1) {
            rsm.twoD.xName = xName;
            rsm.twoD.xLog = mpXQ1Linear->isChecked() ? 0 : 1;
            rsm.twoD.yName = yName;
            rsm.twoD.yLog = mpYQ1Linear->isChecked() ? 0 : 1;
        } else {
            rsm.threeD.xName = xName;
            rsm.threeD.xLog = mpXQ1Linear->isChecked() ? 0 : 1;
            rsm.threeD.yName = yName;
            rsm.threeD.yLog = mpYQ1Linear->isChecked() ? 0 : 1;
        }
        mask = kTwoInputMask;
    }
    applyToSelectedViews(
        view(), PlotTypeRsm, QT_TRANSLATE_NOOP("Undo", "RSM Display Properties"),
        [&](CView&, Plot& target) {
            // The flag word is not part of the display record, so it is set even when the record
            // compares equal and the next step is skipped.
            setSpecialFlags(target, word);
            // The comparison covers the whole record, including fields this page leaves at their
            // defaults. A difference there also leads to setDisplay, and the mask then limits what
            // is written.
            if (!(target.display.rsm == scratch.rsm))
                target.setDisplay(scratch, mask);
        },
        ApplyCommitEveryView);
}

// This has to run before a view can open the response-surface dialog through its maker.
void installRsmDisplayDialog()
{
    // The maker only creates the dialog; filling starts when a mode is shown.
    setViewDialogMaker(DisplayRsmDialog,
                       [](QWidget* parent, CView* view) -> QDialog* { return new DisplayRsmDlg(parent, view); });
}

} // namespace Zp2d
