/*
 * Lets the user view and change how HRX plots are drawn, in three modes: one input, two inputs and
 * 3D. Filling the dialog or clicking a mode button runs the same entry step, which writes the mode
 * to the selected HRX plots, fills the controls from the kept plot and turns to the matching page.
 * Apply gathers the controls into a scratch display set, a flag word and a group mask, and passes
 * them to the shared loop over the selected views. A second dialog shows the data rows and edits
 * which of them count as valid. The current mode in m_mode decides which page Apply reads, so it
 * must be set before Apply has any effect.
 */
#include <zp2d/dialogs/display/displayhrxdlg.h>

#include <zp2d/dialogs/display/dialogwidgets.h>
#include <zp2d/dialogs/display/filtervaluesdlg.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/journal/journal.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>
#include <set>

namespace Zp2d {

namespace {

// Serves both as the dialog's object name and as the text source of the form labels; kCode is the
// source of the texts added by code, such as the colour entries.
constexpr const char* kForm = "DisplayHrxDlgBase";
constexpr const char* kCode = "DisplayHrxDlg";
constexpr DialogTexts kTexts{kForm, kCode};
constexpr int kDialogWidth = 597;
constexpr int kDialogHeight = 589;
constexpr int kLayoutSpacing = 6;
constexpr int kLayoutMargin = 11;

// The values do double duty: they are stored in HrxDisplay::mode and used as button ids in
// m_modeGroup. TwoInputs and ThreeD share one page.
enum Mode : int { OneInput = 0, TwoInputs = 1, ThreeD = 2 };
// Indexes into mpWidgetStack, so they must follow the order in which the constructor adds the
// pages.
enum Page : int { OneInputPage = 0, TwoInputPage = 1 };

// Special-flag words: points and lines of one input; the contour style of
// the other modes, plus the grid bit.
constexpr int kPointsBit = 16;
// The two bits are independent: points with lines is 16 + 32 = 48, points alone is 16.
constexpr int kLinesBit = 32;
constexpr int kContourWord = 8;
constexpr int kGridBit = 1;

// The display groups each mode writes (mode, names and scales, styles,
// hide flags, column colours and filter as the mode uses them). The
// increment bit means nothing to a table but stays in the masks, which the
// journal records as given.
constexpr unsigned kModeMask = ResponseMode;
constexpr unsigned kOneInputMask = ResponseMode | ResponseXAxis | ResponseYAxis | ResponseIncrement |
                                   ResponseFamily | HrxSortPoints | HrxHideYInputs;
constexpr unsigned kThreeDMask = ResponseMode | ResponseXAxis | ResponseYAxis | ResponseContourFill |
                                 ResponseContourOutline | ResponseContourColours | ResponseIncrement |
                                 ResponseZScale | HrxZAxis | HrxHideXOutputs | HrxHideYOutputs | HrxHideZInputs;
// Only the two-input branch of apply fills the colour and filter fields. In 3D mode they keep the
// scratch set's defaults, so their bits stay out of that mask.
constexpr unsigned kTwoInputMask = kThreeDMask | HrxCustomColours | HrxFilter;

// Value texts of a column: the format of the filter value combo and the
// filter table.
constexpr char kValueFormat = 'g';
// Six significant digits: 0.123456789 is shown as 0.123457, and values that agree to six digits
// get the same text.
constexpr int kValueDigits = 6;

// Granularity of the column colouring.
constexpr int kMinGranularity = 1;
constexpr int kMaxGranularity = 10;
// Has to lie within the range above, since the spin box would otherwise pull it to the nearest
// limit.
constexpr int kDefaultGranularity = 5;

// The mode and style buttons: their place in their group box.
constexpr int kModeButtonWidth = 50;
constexpr int kModeButtonHeight = 51;

QCheckBox* checkBox(QWidget* parent, const char* name, const char* text, bool on)
{
    auto* box = named(new QCheckBox(kTexts.form(text), parent), name);
    box->setChecked(on);
    return box;
}

// A checkable icon button at a fixed place of its title-less group box.
QPushButton* iconButton(QGroupBox* group, const char* name, const char* icon, int x, int y)
{
    auto* button = iconToggleButton(group, name, icon);
    button->setGeometry(x, y, kModeButtonWidth, kModeButtonHeight);
    return button;
}

QGroupBox* titleLessGroup(QWidget* parent, const char* name)
{
    auto* group = named(new QGroupBox(parent), name);
    group->setTitle(QString());
    group->setFlat(true);
    return group;
}

// A combo set to a name: its first entry of that text, or entry 0.
void setToName(QComboBox* box, const QString& name)
{
    // findText gives -1 for a missing name, which falls back to entry 0. A combo without entries
    // stays without a current one.
    const int at = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(at >= 0 ? at : 0);
}

// The first item of the list whose text is the name; none else.
QListWidgetItem* itemNamed(const QListWidget* list, const QString& name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (listItemText(list->item(row)) == name)
            return list->item(row);
    }
    return nullptr;
}

// Adds the item to the list's selection; a single-selection list allows
// one pick per click, yet a fill may select several rows.
void addToSelection(QListWidget* list, QListWidgetItem* item)
{
    // Goes through the selection model because QListWidgetItem::setSelected clears the other rows
    // in single-selection mode. The Select flag adds the row to those already selected, and a null
    // item is ignored.
    if (item)
        list->selectionModel()->select(list->model()->index(list->row(item), 0), QItemSelectionModel::Select);
}

// ---- the plot's names in its current mode

const HrxDisplay& hrxOf(const Plot& plot)
{
    return plot.display.hrx;
}

// Each mode keeps its own X name, so the answer changes with the plot's mode. An unknown mode
// gives an empty name, for which setToName normally ends on entry 0.
QString currentXName(const Plot& plot)
{
    const HrxDisplay& h = hrxOf(plot);
    switch (h.mode) {
    case OneInput: return h.oneD.xName;
    case TwoInputs: return h.twoD.xName;
    case ThreeD: return h.threeD.xName;
    default: return QString();
    }
}

// Callers compare the result with 1 to choose Log; any other value selects Linear.
int currentXLog(const Plot& plot)
{
    const HrxDisplay& h = hrxOf(plot);
    switch (h.mode) {
    case OneInput: return h.oneD.xLog;
    case TwoInputs: return h.twoD.xLog;
    case ThreeD: return h.threeD.xLog;
    default: return 0;
    }
}

struct YQuantity {
    QString name;
    int log = 0;
};

// Brings the modes to one shape: up to kMaxResponseCurves entries for one input, exactly one for
// the other two modes, none for an unknown mode. Callers must therefore handle an empty result.
std::vector<YQuantity> yQuantities(const Plot& plot)
{
    const HrxDisplay& h = hrxOf(plot);
    std::vector<YQuantity> out;
    switch (h.mode) {
    case OneInput: {
        // The stored count is clamped so that the loop stays inside the fixed name and scale
        // arrays; a count of -1 yields no entries.
        const int count = std::clamp(h.oneD.yCount, 0, kMaxResponseCurves);
        for (int i = 0; i < count; ++i)
            out.push_back({h.oneD.yNames[size_t(i)], h.oneD.yLog[size_t(i)]});
        break;
    }
    case TwoInputs: out.push_back({h.twoD.yName, h.twoD.yLog}); break;
    case ThreeD: out.push_back({h.threeD.yName, h.threeD.yLog}); break;
    default: break;
    }
    return out;
}

QString zName(const Plot& plot)
{
    const HrxDisplay& h = hrxOf(plot);
    // Two-input mode has no Z name of its own and shares the one in threeD, which is also where
    // apply writes it for both modes.
    return h.mode == TwoInputs || h.mode == ThreeD ? h.threeD.zName : QString();
}

// ---- the data table

const std::vector<KTFColumn>* tableColumns(const KTFStructure* table)
{
    // Every link from the table to its column vector may be null; callers get one null to test
    // instead of three.
    return table && table->columns && table->columns->columns ? table->columns->columns.get() : nullptr;
}

// The table's row count is that of its first column.
int rowCount(const std::vector<KTFColumn>& columns)
{
    // Other columns may be shorter or longer, so code that walks these rows still has to check the
    // cell count of the column it reads.
    return columns.empty() ? 0 : int(columns.front().cells.size());
}

// The first input column of the name; none else.
KTFColumn* inputColumnNamed(std::vector<KTFColumn>& columns, const QString& name)
{
    for (KTFColumn& column : columns) {
        // The match is case-sensitive, and with duplicate names the first input column wins. An
        // output column of the same name is passed over.
        if (column.isInput && column.name == name)
            return &column;
    }
    return nullptr;
}

QString valueText(double value)
{
    return QString::number(value, kValueFormat, kValueDigits);
}

QStringList firstNames(QStringList names, int count)
{
    // QStringList::mid takes a length of -1 to mean the whole rest, so a negative count is raised
    // to 0 to give an empty list. A count of 2 on five names keeps the first two.
    return names.mid(0, std::max(count, 0));
}

} // namespace

// Builds the pages first and connects afterwards, because the connections need the page widgets
// and the initial setChecked calls must not run handlers on a half-built dialog. No plot is read
// here; the controls get their plot values at the first fill.
DisplayHrxDlg::DisplayHrxDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    if (objectName().isEmpty())
        setObjectName(QLatin1String(kForm));
    setWindowTitle(kTexts.form("Display (HRX)"));
    resize(kDialogWidth, kDialogHeight);

    auto* outer = named(new QVBoxLayout(this), "vboxLayout");
    outer->setSpacing(kLayoutSpacing);
    outer->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);

    mpModeLbl = namedLabel(this, "mpModeLbl", kTexts.form("Mode:"));
    buttonGroup83 = titleLessGroup(this, "buttonGroup83");
    // The buttons are placed by fixed geometry, not by a layout, so the group must reserve their
    // room itself: the last one ends at 130 + 50 = 180 of 190, and the height is 51 of 52.
    buttonGroup83->setMinimumSize(190, 52);
    mpHrx1D = iconButton(buttonGroup83, "mpHrx1D", "rsm1d", 10, 0);
    mpHrx2D = iconButton(buttonGroup83, "mpHrx2D", "rsm2d", 70, 0);
    mpHrx3D = iconButton(buttonGroup83, "mpHrx3D", "rsm3d", 130, 0);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(mpModeLbl);
    modeRow->addWidget(buttonGroup83);
    modeRow->addStretch(1);
    outer->addLayout(modeRow);

    mpWidgetStack = named(new QStackedWidget(this), "mpWidgetStack");
    mpStackPage1 = named(new QWidget(mpWidgetStack), "mpStackPage1");
    mpStackPage2 = named(new QWidget(mpWidgetStack), "mpStackPage2");
    mpWidgetStack->addWidget(mpStackPage1);
    mpWidgetStack->addWidget(mpStackPage2);
    buildOneInputPage();
    buildTwoInputPage();
    // This page is merely what shows until a fill or a mode button picks one.
    mpWidgetStack->setCurrentIndex(TwoInputPage);
    outer->addWidget(mpWidgetStack, 1);

    auto* under = new QGridLayout;
    mpColorsLbl = namedLabel(this, "mpColorsLbl", kTexts.form("Colors:"));
    mpColors = named(new QComboBox(this), "mpColors");
    // The order is part of the stored data: apply saves the combo's index as contours.colours and
    // the fill sets it back. "Blue To Red" is 0 and "Level Fixed" is 8, so inserting an entry
    // would shift the meaning of saved plots.
    for (const char* entry : {"Blue To Red", "Red To Blue", "Rainbow", "Grays", "Reds", "Greens", "Blues",
                              "Level Colors", "Level Fixed"})
        mpColors->addItem(kTexts.code(entry));
    mpFilter = named(new QPushButton(kTexts.form("Filter Values..."), this), "mpFilter");
    mpGroupLbl = namedLabel(this, "mpGroupLbl", kTexts.form("Group:"));
    mpGroup2 = named(new QComboBox(this), "mpGroup2");
    under->addWidget(mpColorsLbl, 0, 0);
    under->addWidget(mpColors, 0, 1);
    under->addWidget(mpFilter, 0, 2);
    under->addWidget(mpGroupLbl, 1, 0);
    under->addWidget(mpGroup2, 1, 1);
    outer->addLayout(under);

    outer->addLayout(okCancelApplyRow(this, kForm, mpOk, mpCancel, mpApply));
    // Must follow okCancelApplyRow, which supplies the three buttons; connectButtonRow skips a
    // null button.
    connectButtonRow(mpOk, mpCancel, mpApply);

    // Being exclusive, the group releases the previous mode button when runModeEntry checks
    // another.
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->setExclusive(true);
    m_modeGroup->addButton(mpHrx1D, OneInput);
    m_modeGroup->addButton(mpHrx2D, TwoInputs);
    m_modeGroup->addButton(mpHrx3D, ThreeD);

    // clicked is not emitted by setChecked, so runModeEntry can check a button without starting
    // itself again.
    connect(mpHrx1D, &QPushButton::clicked, this, [this] { showOneInput(); });
    connect(mpHrx2D, &QPushButton::clicked, this, [this] { showTwoInputs(); });
    connect(mpHrx3D, &QPushButton::clicked, this, [this] { show3D(); });
    connect(mpYQ2Linear, &QRadioButton::clicked, this, [this] { yLinearClicked(); });
    connect(mpYQ2Log, &QRadioButton::clicked, this, [this] { yLogClicked(); });
    // toggled, unlike clicked, also fires when a fill changes a box by setChecked. These handlers
    // can therefore run in the middle of a fill.
    connect(mpHideY, &QCheckBox::toggled, this, [this](bool on) { hideInputsInYToggled(on); });
    connect(mpHideXOut, &QCheckBox::toggled, this, [this](bool on) { hideXOutputsToggled(on); });
    connect(mpHideYOut, &QCheckBox::toggled, this, [this](bool on) { hideYOutputsToggled(on); });
    connect(mpHideZIn, &QCheckBox::toggled, this, [this](bool on) { hideZInputsToggled(on); });
    connect(mpFilterAtCheckBox, &QCheckBox::toggled, this, [this](bool on) { filterAtToggled(on); });
    connect(mpUseCustomColor, &QCheckBox::toggled, this, [this](bool on) { useColumnColorsToggled(on); });
    // activated reports only the user's choice. A fill that sets the index by code has to call
    // filterColumnActivated itself.
    connect(mpFilterAt, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { filterColumnActivated(index); });
    connect(mpFilter, &QPushButton::clicked, this, [this] { openFilterValues(); });

    // The box starts unchecked and has emitted nothing, so the matching enabled states are set by
    // hand.
    useColumnColorsToggled(false);
}

// Creates the controls of the one-input page and leaves them unconnected. The combos stay empty,
// and the "New Item" rows last until a fill or a refill clears the lists.
void DisplayHrxDlg::buildOneInputPage()
{
    QWidget* page = mpStackPage1;
    auto* grid = new QGridLayout(page);
    grid->setSpacing(kLayoutSpacing);

    mpShowLbl = namedLabel(page, "mpShowLbl", kTexts.form("Show:"));
    buttonGroup87 = titleLessGroup(page, "buttonGroup87");
    // Same reckoning as for the mode buttons: the second button ends at 70 + 50 = 120 of 125.
    buttonGroup87->setMinimumSize(125, 52);
    mpPoints = iconButton(buttonGroup87, "mpPoints", "xygpoints", 10, 0);
    mpLines = iconButton(buttonGroup87, "mpLines", "xyglines", 70, 0);

    textLabel1 = namedLabel(page, "textLabel1", kTexts.form("X Quantity:"));
    mpXQ2Combo = named(new QComboBox(page), "mpXQ2Combo");

    mpXQuan2BtnGroup = named(new QGroupBox(kTexts.form("X Scale"), page), "mpXQuan2BtnGroup");
    auto* xScale = new QHBoxLayout(mpXQuan2BtnGroup);
    // Radio buttons exclude each other among siblings of one parent, so each Linear/Log pair needs
    // a group box of its own.
    mpXQ2Linear = namedRadio(mpXQuan2BtnGroup, "mpXQ2Linear", kTexts.form("Linear"));
    mpXQ2Log = namedRadio(mpXQuan2BtnGroup, "mpXQ2Log", kTexts.form("Log"));
    mpXQ2Linear->setChecked(true);
    xScale->addWidget(mpXQ2Linear);
    xScale->addWidget(mpXQ2Log);

    mpYScaleGroup2 = named(new QGroupBox(kTexts.form("Y Scale"), page), "mpYScaleGroup2");
    auto* yScale = new QHBoxLayout(mpYScaleGroup2);
    mpYQ2Linear = namedRadio(mpYScaleGroup2, "mpYQ2Linear", kTexts.form("Linear"));
    mpYQ2Log = namedRadio(mpYScaleGroup2, "mpYQ2Log", kTexts.form("Log"));
    mpYQ2Linear->setChecked(true);
    yScale->addWidget(mpYQ2Linear);
    yScale->addWidget(mpYQ2Log);

    // A click selects one column; a fill may select several.
    mpYLinearLbl = namedLabel(page, "mpYLinearLbl", kTexts.form("Y Quantities (Linear):"));
    mpYLinearList = named(new QListWidget(page), "mpYLinearList");
    mpYLinearList->setSelectionMode(QAbstractItemView::SingleSelection);
    mpYLinearList->addItem(kTexts.form("New Item"));
    mpYLogLbl = namedLabel(page, "mpYLogLbl", kTexts.form("Y Quantities (Log):"));
    mpYLogList = named(new QListWidget(page), "mpYLogList");
    mpYLogList->setSelectionMode(QAbstractItemView::SingleSelection);
    mpYLogList->addItem(kTexts.form("New Item"));

    mpHideY = checkBox(page, "mpHideY", "Hide Inputs In Y Quantities", true);
    mpSortPoints = checkBox(page, "mpSortPoints", "Sort Points", true);

    grid->addWidget(mpShowLbl, 0, 0);
    grid->addWidget(buttonGroup87, 0, 1);
    grid->addWidget(textLabel1, 1, 0);
    grid->addWidget(mpXQ2Combo, 1, 1);
    grid->addWidget(mpXQuan2BtnGroup, 2, 0);
    grid->addWidget(mpYScaleGroup2, 2, 1);
    grid->addWidget(mpYLinearLbl, 3, 0);
    grid->addWidget(mpYLogLbl, 3, 1);
    grid->addWidget(mpYLinearList, 4, 0);
    grid->addWidget(mpYLogList, 4, 1);
    grid->addWidget(mpHideY, 5, 0);
    grid->addWidget(mpSortPoints, 5, 1);
}

// Creates the page that two-input and 3D mode share. Controls that only one of the modes uses are
// present in both and are enabled or disabled by the fill.
void DisplayHrxDlg::buildTwoInputPage()
{
    QWidget* page = mpStackPage2;
    auto* grid = new QGridLayout(page);
    grid->setSpacing(kLayoutSpacing);

    // One row per column: its scale, its combo and its hide box.
    auto quantityRow = [&](int row, QGroupBox*& group, const char* groupName, const char* title,
                           QRadioButton*& linear, const char* linearName, QRadioButton*& log, const char* logName,
                           QComboBox*& combo, const char* comboName, QCheckBox*& hide, const char* hideName,
                           const char* hideText) {
        // The widget parameters are references to the member pointers, so these assignments set
        // the dialog's own members.
        group = named(new QGroupBox(kTexts.form(title), page), groupName);
        auto* layout = new QHBoxLayout(group);
        linear = namedRadio(group, linearName, kTexts.form("Linear"));
        log = namedRadio(group, logName, kTexts.form("Log"));
        linear->setChecked(true);
        combo = named(new QComboBox(group), comboName);
        hide = checkBox(group, hideName, hideText, true);
        layout->addWidget(linear);
        layout->addWidget(log);
        layout->addWidget(combo, 1);
        layout->addWidget(hide);
        // Each group spans the four grid columns that the filter row below uses for its box,
        // column, equals sign and value.
        grid->addWidget(group, row, 0, 1, 4);
    };
    quantityRow(0, mpXQuan1BtnGrp, "mpXQuan1BtnGrp", "X Quantity", mpXQ1Linear, "mpXQ1Linear", mpXQ1Log,
                "mpXQ1Log", mpXQ1Combo, "mpXQ1Combo", mpHideXOut, "mpHideXOut", "Hide Outputs");
    quantityRow(1, mpYQuan1BtnGroup, "mpYQuan1BtnGroup", "Y Quantity", mpYQ1Linear, "mpYQ1Linear", mpYQ1Log,
                "mpYQ1Log", mpYQ1Combo, "mpYQ1Combo", mpHideYOut, "mpHideYOut", "Hide Outputs");
    quantityRow(2, mpZQuan1BtnGroup, "mpZQuan1BtnGroup", "Z Quantity/Contour Value", mpZQ1Linear, "mpZQ1Linear",
                mpZQ1Log, "mpZQ1Log", mpZQ1Combo, "mpZQ1Combo", mpHideZIn, "mpHideZIn", "Hide Inputs");

    mpFilterAtCheckBox = checkBox(page, "mpFilterAtCheckBox", "Filter At:", false);
    QFont bold = mpFilterAtCheckBox->font();
    bold.setBold(true);
    mpFilterAtCheckBox->setFont(bold);
    mpFilterAt = named(new QComboBox(page), "mpFilterAt");
    mpEqLabel = namedLabel(page, "mpEqLabel", kTexts.form("="));
    mpFilterAtValue = named(new QComboBox(page), "mpFilterAtValue");
    grid->addWidget(mpFilterAtCheckBox, 3, 0);
    grid->addWidget(mpFilterAt, 3, 1);
    grid->addWidget(mpEqLabel, 3, 2);
    grid->addWidget(mpFilterAtValue, 3, 3);

    buttonGroup86 = titleLessGroup(page, "buttonGroup86");
    // The buttons sit 10 pixels down, so the group needs 10 + 51 = 61 of its 62; the last one ends
    // at 180 + 50 = 230 of 240.
    buttonGroup86->setMinimumHeight(62);
    buttonGroup86->setMinimumWidth(240);
    mpContLines = iconButton(buttonGroup86, "mpContLines", "contlines", 0, 10);
    mpContFill = iconButton(buttonGroup86, "mpContFill", "contfill", 50, 10);
    mpContOutlines = iconButton(buttonGroup86, "mpContOutlines", "contoutlines", 120, 10);
    mpGrid = iconButton(buttonGroup86, "mpGrid", "xyggrid", 180, 10);
    grid->addWidget(buttonGroup86, 4, 0, 1, 4);

    mpUseCustomColor = checkBox(page, "mpUseCustomColor", "Use Column Color Data", false);
    mpGranularityLbl = namedLabel(page, "mpGranularityLbl", kTexts.form("Granularity:"));
    mpGranularity = named(new QSpinBox(page), "mpGranularity");
    // The range is set before the value because the spin box limits a value to the range in force.
    mpGranularity->setRange(kMinGranularity, kMaxGranularity);
    mpGranularity->setValue(kDefaultGranularity);
    grid->addWidget(mpUseCustomColor, 5, 0, 1, 2);
    grid->addWidget(mpGranularityLbl, 5, 2);
    grid->addWidget(mpGranularity, 5, 3);

    mpRedLbl = namedLabel(page, "mpRedLbl", kTexts.form("Red:"));
    mpRed = named(new QComboBox(page), "mpRed");
    mpGreenLbl = namedLabel(page, "mpGreenLbl", kTexts.form("Green:"));
    mpGreen = named(new QComboBox(page), "mpGreen");
    mpBlueLbl = namedLabel(page, "mpBlueLbl", kTexts.form("Blue:"));
    mpBlue = named(new QComboBox(page), "mpBlue");
    grid->addWidget(mpRedLbl, 6, 0);
    grid->addWidget(mpRed, 6, 1);
    grid->addWidget(mpGreenLbl, 7, 0);
    grid->addWidget(mpGreen, 7, 1);
    grid->addWidget(mpBlueLbl, 8, 0);
    grid->addWidget(mpBlue, 8, 1);
    // Row 9 is empty and takes the spare height, which keeps the rows above together at the top.
    grid->setRowStretch(9, 1);
}

// ---- columns

QStringList DisplayHrxDlg::inputColumns() const
{
    // The columns come from the dialog's view rather than from the kept plot. The two flags ask
    // for inputs without outputs; outputColumns passes them the other way round.
    QStringList names;
    const int count = collectHrxColumns(view(), names, true, false);
    return firstNames(names, count);
}

QStringList DisplayHrxDlg::outputColumns() const
{
    QStringList names;
    const int count = collectHrxColumns(view(), names, false, true);
    return firstNames(names, count);
}

// The table behind the first level of the kept plot. It gives null once the view shows another
// plot or when the plot has no levels, so callers test it.
KTFStructure* DisplayHrxDlg::firstTable() const
{
    Plot* kept = plot();
    if (!kept || kept->levels.empty())
        return nullptr;
    return ktf_slot(kept->levels.front().slot);
}

void DisplayHrxDlg::refillYLists(bool hideInputs)
{
    // Inputs come before outputs. With inputs A, B and output C the lists hold A, B, C, or only C
    // when inputs are hidden.
    const QStringList names = hideInputs ? outputColumns() : inputColumns() + outputColumns();
    for (QListWidget* list : {mpYLinearList, mpYLogList}) {
        // Clearing also drops the selection, which the caller has to restore.
        list->clear();
        list->addItems(names);
    }
}

// ---- modes

void DisplayHrxDlg::setMode(int mode)
{
    m_mode = mode;
    PlotDisplaySet scratch;
    scratch.hrx.mode = mode;
    for (CView* target : selectedViews2D(view())) {
        // The pause covers just this view's turn in the loop. Unlike apply, the mode switch opens
        // no transaction and commits nothing.
        Zp5d::Journal::CRecordingPause pause(target->journal());
        Plot* shown = target->plot();
        // The scratch set holds defaults in everything but the mode, so only the mode group may be
        // in the mask.
        if (shown && shown->type == PlotTypeHrx)
            shown->setDisplay(scratch, kModeMask);
    }
}

// The common entry of a mode, reached from its button and from fillFrom. The order matters: the
// mode is stored first, the page is filled by that mode, and only then is the page shown.
void DisplayHrxDlg::runModeEntry(int mode)
{
    QPushButton* button = mode == OneInput ? mpHrx1D : mode == TwoInputs ? mpHrx2D : mpHrx3D;
    button->setChecked(true);
    setMode(mode);
    // plot() may be null here. The fill then returns at once and the controls keep their values,
    // yet the page still changes.
    if (mode == OneInput)
        fillOneInputPage(plot());
    else
        fillTwoInputPage(plot());
    mpWidgetStack->setCurrentIndex(mode == OneInput ? OneInputPage : TwoInputPage);
}

void DisplayHrxDlg::showOneInput()
{
    runModeEntry(OneInput);
}

void DisplayHrxDlg::showTwoInputs()
{
    runModeEntry(TwoInputs);
}

void DisplayHrxDlg::show3D()
{
    runModeEntry(ThreeD);
}

// A stored mode outside 0 to 2 is ignored: page, button and m_mode stay as they were and no
// control is filled.
void DisplayHrxDlg::showModePage(int mode)
{
    if (mode >= OneInput && mode <= ThreeD)
        runModeEntry(mode);
}

// Takes only the mode from its argument. The page fills ask plot() again, which works because fill
// keeps the plot before calling this.
void DisplayHrxDlg::fillFrom(Plot& plot)
{
    // The fill of an HRX plot is the entry point of its mode.
    showModePage(hrxOf(plot).mode);
}

// ---- fills

void DisplayHrxDlg::fillOneInputPage(Plot* p)
{
    if (!p)
        return;
    const Plot& plot = *p;
    const HrxDisplay& h = hrxOf(plot);
    // A local copy, so the plot's own word is untouched. A word with neither bit shows both
    // buttons pressed: 9 becomes 9 + 48 = 57. A word of 16 shows points alone.
    int word = plot.flags[1];
    if (!(word & (kPointsBit | kLinesBit)))
        word |= kPointsBit | kLinesBit;
    mpPoints->setChecked((word & kPointsBit) != 0);
    mpLines->setChecked((word & kLinesBit) != 0);

    mpSortPoints->setChecked(h.oneD.sortPoints);
    mpHideY->setChecked(h.oneD.hideYInputs);

    const QStringList inputs = inputColumns();
    const QStringList outputs = outputColumns();
    mpXQ2Combo->clear();
    mpXQ2Combo->addItems(inputs);
    setToName(mpXQ2Combo, currentXName(plot));
    (currentXLog(plot) == 1 ? mpXQ2Log : mpXQ2Linear)->setChecked(true);

    // Built again here even though setChecked above may have refilled the lists through its
    // handler, because toggled fires only when the box changes.
    const QStringList yNames = mpHideY->isChecked() ? outputs : inputs + outputs;
    for (QListWidget* list : {mpYLinearList, mpYLogList}) {
        list->clear();
        list->addItems(yNames);
    }
    // Every quantity sets the enabled states anew, so the last one decides which list is live. Two
    // linear curves A and B leave both rows selected in the linear list; a name that is not listed
    // selects nothing.
    for (const YQuantity& y : yQuantities(plot)) {
        const bool log = y.log == 1;
        mpYLinearList->setEnabled(!log);
        mpYLinearLbl->setEnabled(!log);
        mpYLogList->setEnabled(log);
        mpYLogLbl->setEnabled(log);
        (log ? mpYQ2Log : mpYQ2Linear)->setChecked(true);
        QListWidget* list = log ? mpYLogList : mpYLinearList;
        addToSelection(list, itemNamed(list, y.name));
    }

    mpGroup2->clear();
    // Entry 0 is the place setToName falls back to, so a family name that no column bears shows as
    // "None".
    mpGroup2->addItem(kTexts.code("None"));
    mpGroup2->addItems(inputs);
    mpGroup2->addItems(outputs);
    setToName(mpGroup2, h.oneD.familyName);
}

// Sets the controls of the shared page for two-input and 3D mode, and does nothing without a plot.
// The filter comes first, then the X, Y and Z columns, the contour style and finally the column
// colours, whose state depends on the mode.
void DisplayHrxDlg::fillTwoInputPage(Plot* p)
{
    if (!p)
        return;
    const Plot& plot = *p;
    const HrxDisplay& h = hrxOf(plot);

    mpFilterAt->clear();
    if (const std::vector<KTFColumn>* columns = tableColumns(ktf_slot(plot.levels.empty() ? -1 : plot.levels.front().slot))) {
        // Inputs and outputs are both listed, in table order, so that a combo index is also the
        // column's index in the table. filterColumn relies on this.
        for (const KTFColumn& column : *columns)
            mpFilterAt->addItem(column.name);
    }
    mpFilterAtCheckBox->setChecked(h.filter);
    // A negative column, which apply stores when the filter is off, leaves the combo on its first
    // entry.
    if (h.filterColumn >= 0)
        mpFilterAt->setCurrentIndex(h.filterColumn);
    // Set directly as well, since the box's handler does not run when its state stays the same.
    mpFilterAt->setEnabled(h.filter);
    mpFilterAtValue->setEnabled(h.filter);
    // Setting the index by code does not emit activated, so the value list is rebuilt here, for
    // column 0 when none is stored.
    filterColumnActivated(h.filterColumn >= 0 ? h.filterColumn : 0);

    const QStringList inputs = inputColumns();
    mpXQ1Combo->clear();
    mpXQ1Combo->addItems(inputs);
    setToName(mpXQ1Combo, currentXName(plot));
    (currentXLog(plot) == 1 ? mpXQ1Log : mpXQ1Linear)->setChecked(true);

    const std::vector<YQuantity> ys = yQuantities(plot);
    // An empty quantity stands in when there is none: its empty name leads to entry 0 and its
    // scale 0 to Linear.
    const YQuantity firstY = ys.empty() ? YQuantity() : ys.front();
    mpYQ1Combo->clear();
    mpYQ1Combo->addItems(inputs);
    setToName(mpYQ1Combo, firstY.name);
    (firstY.log == 1 ? mpYQ1Log : mpYQ1Linear)->setChecked(true);

    const QStringList outputs = outputColumns();
    for (QComboBox* box : {mpZQ1Combo, mpRed, mpGreen, mpBlue}) {
        box->clear();
        box->addItems(outputs);
    }
    setToName(mpZQ1Combo, zName(plot));
    mpRed->setCurrentIndex(0);
    // Green and blue take the second and third output where these exist. With two outputs the
    // indexes for red, green and blue are 0, 1 and 0.
    mpGreen->setCurrentIndex(outputs.size() >= 2 ? 1 : 0);
    mpBlue->setCurrentIndex(outputs.size() >= 3 ? 2 : 0);
    (h.threeD.zLog == 1 ? mpZQ1Log : mpZQ1Linear)->setChecked(true);

    // Y on entry 0 moves to the input after X, wrapping to the first, so
    // that X and Y differ whenever there are two inputs or more (Apply
    // refuses equal ones).
    if (mpYQ1Combo->currentIndex() == 0 && mpYQ1Combo->count() > 1)
        mpYQ1Combo->setCurrentIndex((std::max(mpXQ1Combo->currentIndex(), 0) + 1) % mpYQ1Combo->count());

    // Any non-zero fill value counts as filled; apply writes back just 0 or 1.
    const bool filled = h.contours.fill != 0;
    mpContFill->setChecked(filled);
    mpContLines->setChecked(!filled);
    mpContOutlines->setChecked(h.contours.outline);
    mpGrid->setChecked((plot.flags[1] & kGridBit) != 0);

    mpHideXOut->setChecked(h.hideXOutputs);
    mpHideYOut->setChecked(h.hideYOutputs);
    mpHideZIn->setChecked(h.hideZInputs);

    mpColors->setCurrentIndex(h.contours.colours);

    if (h.mode == TwoInputs) {
        mpUseCustomColor->setEnabled(true);
        mpUseCustomColor->setChecked(h.useCustomColours);
    } else {
        mpUseCustomColor->setEnabled(false);
    }
    // Column colours belong to two-input mode. In 3D mode a stored flag is overruled, so the Z
    // group and the colour scheme stay available.
    useColumnColorsToggled(h.useCustomColours && h.mode != ThreeD);

    // The spin box limits the value to its range, so a stored 0 appears as 1 and a stored 20 as
    // 10.
    mpGranularity->setValue(h.granularity);
}

// ---- handlers

void DisplayHrxDlg::yLinearClicked()
{
    if (mpYLinearList->count() > 0 && mpYLinearList->selectedItems().isEmpty())
        mpYLinearList->item(0)->setSelected(true);
    mpYLinearList->setEnabled(true);
    mpYLinearLbl->setEnabled(true);
    mpYLogList->setEnabled(false);
    mpYLogLbl->setEnabled(false);
}

// The mirror of yLinearClicked for the log list; the two must change together.
void DisplayHrxDlg::yLogClicked()
{
    if (mpYLogList->count() > 0 && mpYLogList->selectedItems().isEmpty())
        mpYLogList->item(0)->setSelected(true);
    mpYLogList->setEnabled(true);
    mpYLogLbl->setEnabled(true);
    mpYLinearList->setEnabled(false);
    mpYLinearLbl->setEnabled(false);
}

// Refills both lists and then selects again from the plot's stored quantities, not from the row
// the user last clicked. The first stored name that is still listed wins, and the search stops
// there.
void DisplayHrxDlg::hideInputsInYToggled(bool hide)
{
    const Plot* kept = plot();
    if (!kept)
        return;
    refillYLists(hide);
    const std::vector<YQuantity> ys = yQuantities(*kept);
    for (const YQuantity& y : ys) {
        if (QListWidgetItem* item = itemNamed(y.log == 1 ? mpYLogList : mpYLinearList, y.name)) {
            item->setSelected(true);
            return;
        }
    }
    if (ys.empty())
        return;
    // None of the stored names is listed, for instance because the only curve was an input that is
    // now hidden. The first row of the list for the last quantity's scale is taken instead.
    QListWidget* last = ys.back().log == 1 ? mpYLogList : mpYLinearList;
    if (last->count() > 0)
        last->item(0)->setSelected(true);
}

// Rebuilds the X choices and returns to the plot's stored X name, so a choice not yet applied is
// lost. Inputs come first and keep their indexes whether or not outputs follow.
void DisplayHrxDlg::hideXOutputsToggled(bool hide)
{
    const Plot* kept = plot();
    if (!kept)
        return;
    mpXQ1Combo->clear();
    mpXQ1Combo->addItems(inputColumns());
    if (!hide)
        mpXQ1Combo->addItems(outputColumns());
    setToName(mpXQ1Combo, currentXName(*kept));
}

// Works as hideXOutputsToggled does, but for Y. Only the first stored Y quantity counts, and
// without one the combo goes to entry 0.
void DisplayHrxDlg::hideYOutputsToggled(bool hide)
{
    const Plot* kept = plot();
    if (!kept)
        return;
    mpYQ1Combo->clear();
    mpYQ1Combo->addItems(inputColumns());
    if (!hide)
        mpYQ1Combo->addItems(outputColumns());
    const std::vector<YQuantity> ys = yQuantities(*kept);
    setToName(mpYQ1Combo, ys.empty() ? QString() : ys.front().name);
}

// Here outputs are always offered and inputs are the optional part. Because shown inputs go in
// front, the index of an output shifts, and the choice is restored by name.
void DisplayHrxDlg::hideZInputsToggled(bool hide)
{
    const Plot* kept = plot();
    if (!kept)
        return;
    mpZQ1Combo->clear();
    if (!hide)
        mpZQ1Combo->addItems(inputColumns());
    mpZQ1Combo->addItems(outputColumns());
    setToName(mpZQ1Combo, zName(*kept));
}

// Changes only the enabled states. The filter itself reaches the plots when apply reads the box.
void DisplayHrxDlg::filterAtToggled(bool on)
{
    mpFilterAt->setEnabled(on);
    mpFilterAtValue->setEnabled(on);
}

// Lists the distinct values of one table column for the filter. The index is a position in the
// table's column vector, which is why mpFilterAt lists every column.
void DisplayHrxDlg::filterColumnActivated(int index)
{
    mpFilterAtValue->clear();
    const std::vector<KTFColumn>* columns = tableColumns(firstTable());
    // The list is cleared before this test, so a bad index or a missing table leaves it empty
    // instead of showing another column's values.
    if (!columns || index < 0 || size_t(index) >= columns->size())
        return;
    const KTFColumn& column = (*columns)[size_t(index)];
    // Bounded by both the table's row count and this column's own cells: 10 rows and 8 cells give
    // 8.
    const int rows = std::min(rowCount(*columns), int(column.cells.size()));
    // Distinct texts in ascending character-code order.
    std::set<QString> texts;
    // Sorting is by text, so 2, 9 and 10 appear as 10, 2, 9. The set also merges values whose
    // six-digit texts agree, such as 1 and 1.0000001.
    for (int row = 0; row < rows; ++row)
        texts.insert(valueText(column.cells[size_t(row)].value));
    for (const QString& text : texts)
        mpFilterAtValue->addItem(text);
    mpFilterAtValue->setCurrentIndex(0);
}

// Switches between two ways of colouring: the red, green and blue columns with their granularity,
// or the Z quantity with a colour scheme. One side is enabled exactly when the other is disabled.
void DisplayHrxDlg::useColumnColorsToggled(bool on)
{
    // The element type is spelled out because the widgets have different classes, from which no
    // common list type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{mpRedLbl, mpRed, mpGreenLbl, mpGreen, mpBlueLbl, mpBlue,
                                                      mpGranularityLbl, mpGranularity})
        w->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{mpZQuan1BtnGroup, mpZQ1Combo, mpHideZIn, mpColorsLbl, mpColors})
        w->setEnabled(!on);
}

// ---- apply

void DisplayHrxDlg::apply()
{
    PlotDisplaySet scratch;
    HrxDisplay& h = scratch.hrx;
    h.mode = m_mode;
    int word = 0;
    unsigned mask = 0;
    if (m_mode == OneInput) {
        // Points without lines gives 16, both give 48 and neither gives 0.
        word = (mpPoints->isChecked() ? kPointsBit : 0) | (mpLines->isChecked() ? kLinesBit : 0);
        h.oneD.xName = mpXQ2Combo->currentText();
        h.oneD.xLog = mpXQ2Linear->isChecked() ? 0 : 1;
        h.oneD.sortPoints = mpSortPoints->isChecked();
        h.oneD.hideYInputs = mpHideY->isChecked();
        h.oneD.familyName = mpGroup2->currentText();
        const bool linear = mpYQ2Linear->isChecked();
        // Only the list of the checked scale is read, so all curves taken here share one scale
        // flag; whatever is selected in the other list is ignored.
        const QListWidget* list = linear ? mpYLinearList : mpYLogList;
        h.oneD.yCount = takeResponseCurves(list, linear ? 0 : 1, kCode, h.oneD.yNames, h.oneD.yLog);
        mask = kOneInputMask;
    } else if (m_mode == TwoInputs || m_mode == ThreeD) {
        h.contours.fill = mpContLines->isChecked() ? 0 : 1;
        h.contours.outline = mpContOutlines->isChecked();
        h.contours.colours = mpColors->currentIndex();
        h.hideXOutputs = mpHideXOut->isChecked();
        h.hideYOutputs = mpHideYOut->isChecked();
        h.hideZInputs = mpHideZIn->isChecked();
        // The contour word is always present: 8 without the grid, 8 + 1 = 9 with it.
        word = kContourWord | (mpGrid->isChecked() ? kGridBit : 0);
        const QString x = mpXQ1Combo->currentText();
        const int xLog = mpXQ1Linear->isChecked() ? 0 : 1;
        const QString y = mpYQ1Combo->currentText();
        const int yLog = mpYQ1Linear->isChecked() ? 0 : 1;
        // Stored in threeD for both modes, in step with zName, which reads it from there.
        h.threeD.zName = mpZQ1Combo->currentText();
        h.threeD.zLog = mpZQ1Linear->isChecked() ? 0 : 1;
        if (m_mode == TwoInputs) {
            h.useCustomColours = mpUseCustomColor->isChecked();
            h.redColour = mpRed->currentText();
            h.greenColour = mpGreen->currentText();
            h.blueColour = mpBlue->currentText();
            h.granularity = mpGranularity->value();
            h.filter = mpFilterAtCheckBox->isChecked();
            if (h.filter) {
                // Valid as a column index because the combo lists the table's columns in order.
                h.filterColumn = mpFilterAt->currentIndex();
                bool ok = false;
                // Both this conversion and the QString::number call that made the text use the C
                // locale. The filter value is the rounded text: a cell of 0.123456789 is stored as
                // 0.123457.
                const double value = mpFilterAtValue->currentText().toDouble(&ok);
                h.filterValue = ok ? value : 0.0;
            } else {
                // The fill takes -1 as no column chosen.
                h.filterColumn = -1;
                h.filterValue = 0.0;
            }
            h.twoD.xName = x;
            h.twoD.xLog = xLog;
            h.twoD.yName = y;
            h.twoD.yLog = yLog;
            mask = kTwoInputMask;
        } else {
            h.threeD.xName = x;
            h.threeD.xLog = xLog;
            h.threeD.yName = y;
            h.threeD.yLog = yLog;
            mask = kThreeDMask;
        }
        // Checked by name before any plot is changed. Two empty combos also count as equal, so
        // nothing is applied when the table offers no columns.
        if (x == y) {
            std::cerr << "X and Y must be different!" << std::endl;
            return;
        }
    } else {
        // Without one of the three modes there is no page to read.
        return;
    }

    // The macro only marks the label for translation; applyToView translates it under the same
    // "Undo" context. The lambda may capture by reference because it runs before this call
    // returns.
    applyToSelectedViews(view(), PlotTypeHrx, QT_TRANSLATE_NOOP("Undo", "HRX Display Properties"),
                         [&](CView&, Plot& target) {
                             // Flag word and display record are compared separately, so a change
                             // in one does not rewrite the other. Both fall within the same
                             // transaction and are undone together.
                             setSpecialFlags(target, word);
                             if (target.display.hrx != h)
                                 target.setDisplay(scratch, mask);
                         },
                         ApplyCommitEveryView);
}

// ---- filter values

void DisplayHrxDlg::openFilterValues()
{
    if (!m_filterDialog)
        m_filterDialog = new FilterValuesDlg(this);
    apply();
    fillFilterValues();
    m_filterDialog->show();
}

// Shows the first table with a check column followed by its input columns. The header is kept in
// m_filterHeader because applyFilterValues uses those names to find the columns again.
void DisplayHrxDlg::fillFilterValues()
{
    if (!m_filterDialog)
        return;
    KTFStructure* table = firstTable();
    std::vector<KTFColumn>* columns = table && table->columns ? table->columns->columns.get() : nullptr;
    m_filterHeader.clear();
    // Column 0 holds the check boxes, so names start at index 1. Inputs A and B with output C give
    // three columns: blank, A and B.
    m_filterHeader << QStringLiteral(" ");
    if (columns) {
        for (const KTFColumn& column : *columns) {
            if (column.isInput)
                m_filterHeader << column.name;
        }
    }

    QTableWidget* shown = m_filterDialog->mpTable;
    // QTableWidget::clear removes items and headers but keeps the dimensions, so counts and labels
    // are set again after it.
    shown->clear();
    shown->setColumnCount(m_filterHeader.size());
    const int rows = columns ? rowCount(*columns) : 0;
    if (columns && !columns->empty())
        shown->setRowCount(rows);
    shown->setSelectionMode(QAbstractItemView::SingleSelection);
    shown->setHorizontalHeaderLabels(m_filterHeader);
    if (!columns)
        return;

    std::vector<const KTFColumn*> inputs;
    // The names were just taken from input columns of this same table, so each lookup succeeds and
    // the pointers need no null test below. Duplicate names resolve to the first such column.
    for (int k = 1; k < m_filterHeader.size(); ++k)
        inputs.push_back(inputColumnNamed(*columns, m_filterHeader[k]));

    // Without input columns the check column shows the flags of the
    // table's first column; Apply has nothing to write then.
    const KTFColumn* flagColumn = !inputs.empty() ? inputs.front() : (columns->empty() ? nullptr : &columns->front());
    for (int row = 0; row < rows; ++row) {
        auto* check = new QTableWidgetItem(QString());
        // A row beyond the end of the flag column counts as not included and appears unchecked.
        const bool included = flagColumn && size_t(row) < flagColumn->cells.size()
                              && flagColumn->cells[size_t(row)].valid;
        check->setCheckState(included ? Qt::Checked : Qt::Unchecked);
        shown->setItem(row, 0, check);
    }
    for (size_t k = 0; k < inputs.size(); ++k) {
        const KTFColumn* column = inputs[k];
        // A column with fewer cells than the table has rows leaves its remaining fields blank.
        // Input 0 goes to table column 1, next to the check boxes.
        for (int row = 0; row < rows && size_t(row) < column->cells.size(); ++row)
            shown->setItem(row, int(k) + 1, new QTableWidgetItem(valueText(column->cells[size_t(row)].value)));
    }
}

// Writes the check boxes back into the table as the valid flags of its input columns; output
// columns are left alone. Returns at once if the filter dialog was never opened.
void DisplayHrxDlg::applyFilterValues()
{
    if (!m_filterDialog)
        return;
    KTFStructure* table = firstTable();
    std::vector<KTFColumn>* columns = table && table->columns ? table->columns->columns.get() : nullptr;
    if (columns) {
        std::vector<KTFColumn*> inputs;
        for (int k = 1; k < m_filterHeader.size(); ++k) {
            // Looked up by name again rather than kept as pointers from the fill, so a name the
            // table no longer has is skipped.
            if (KTFColumn* column = inputColumnNamed(*columns, m_filterHeader[k]))
                inputs.push_back(column);
        }
        const QTableWidget* shown = m_filterDialog->mpTable;
        const int rows = rowCount(*columns);
        for (int row = 0; row < rows; ++row) {
            // A row the table does not show keeps its flags.
            const QTableWidgetItem* check = row < shown->rowCount() ? shown->item(row, 0) : nullptr;
            if (!check)
                continue;
            const bool included = check->checkState() == Qt::Checked;
            // One check box sets the flag in all listed inputs of the row, so they agree
            // afterwards even if they differed before. Columns too short for the row are passed
            // over.
            for (KTFColumn* column : inputs) {
                if (size_t(row) < column->cells.size())
                    column->cells[size_t(row)].valid = included;
            }
        }
    }
    // The repaint is requested even when there was no table to write to.
    if (view())
        view()->requestRedraw();
}

// Only registers the maker; a dialog is built when the maker is called, with the parent and view
// it is given.
void installHrxDisplayDialog()
{
    setViewDialogMaker(DisplayHrxDialog,
                       [](QWidget* parent, CView* view) -> QDialog* { return new DisplayHrxDlg(parent, view); });
}

} // namespace Zp2d
