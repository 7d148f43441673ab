/*
 * Runs a dialog that edits the annotations of 2D plots: titles, axis labels, footers, show
 * switches, and either axis limits or, for a statistics plot, histogram bins. fill() loads one
 * plot into the controls and sets m_mode, which decides which of the two pages is shown and which
 * settings are written back. apply() reads the bins once, then runs applyToPlot() and a
 * retransform on the plot of each selected view, wrapped in applyToView(). The invert buttons and
 * the Auto choice of an axis act on plots at once, without waiting for Apply. fill() has to run
 * before apply(), since the controls and m_mode come from it.
 */
#include <zp2d/dialogs/plotedit/annotationdlg.h>

#include <zp2d/dialogs/plotedit/editsupport.h>

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/journal/journal.h>

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Zp2d {

using namespace PlotEdit;

namespace {

// A typed bin count above this is not expanded into rows: a list of
// millions of rows would stall the dialog, and no histogram shows that many.
constexpr int kMaxGeneratedBins = 100000;
// The tick count of an axis without user limits.
constexpr int kDefaultTickCount = 4;
// Applying a statistics plot's bins: bit 3 the user bins, bit 4 their sort switch.
constexpr unsigned kStatsBinsMask = 0x18;

// Texts set by code take the dialog class's context; a member tr() would
// take the QDialog one.
QString trText(const char* text)
{
    return QCoreApplication::translate("AnnotationDlg", text);
}

// Ties a button to the bit it controls. The pointer to member lets the table be a compile-time
// constant, while fill() and applyToPlot() resolve it against their own dialog with this->*.
struct FlagButton {
    QPushButton* Ui_AnnotationDlgBase::*button;
    int bit;
};
// The six switches of the general flag word and their buttons.
constexpr FlagButton kFlagButtons[] = {
    {&Ui_AnnotationDlgBase::mpXTicksBtn, 1 << 10},   {&Ui_AnnotationDlgBase::mpYTicksBtn, 1 << 11},
    {&Ui_AnnotationDlgBase::mpGridBtn, 1 << 1},      {&Ui_AnnotationDlgBase::mpXLabelBtn, 1 << 2},
    {&Ui_AnnotationDlgBase::mpYLabelBtn, 1 << 3},    {&Ui_AnnotationDlgBase::mpZeroLinesBtn, 1 << 8},
};

// Matched by position to showButtons in the constructor, so both lists must keep the same order
// and the same length of eight.
const char* const kShowIcons[] = {
    ":/icons/images/zp2d_xticks.png",  ":/icons/images/zp2d_yticks.png",    ":/icons/images/zp2d_xyggrid.png",
    ":/icons/images/zp2d_labelX.png",  ":/icons/images/zp2d_labelY.png",    ":/icons/images/zp2d_zerolines.png",
    ":/icons/images/zp2d_invertx.png", ":/icons/images/zp2d_inverty.png",
};

// Axis numbers follow the rest of the dialog: 0 is x, 1 is the first Y axis, and any other value
// yields z, which holds the second Y axis.
double component(const WorldPoint& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Gives the step shown for an axis without user limits, using a default-constructed ticker rather
// than one taken from the plot.
double niceStepOf(double minimum, double maximum)
{
    AxisTicker ticker;
    return Axis::niceStep(ticker, minimum, maximum, 0);
}

void uncheck(QRadioButton* button)
{
    // An exclusive radio button cannot be unchecked directly.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

} // namespace

AnnotationDlg::AnnotationDlg(QWidget* parent, CView* view) : QDialog(parent), m_view(view)
{
    setupUi(this);

    QPushButton* showButtons[] = {mpXTicksBtn, mpYTicksBtn,    mpGridBtn,    mpXLabelBtn,
                                  mpYLabelBtn, mpZeroLinesBtn, mpXInvertBtn, mpYInvertBtn};
    for (size_t i = 0; i < 8; ++i)
        setIconButton(showButtons[i], kShowIcons[i]);

    // Validators only restrict typing. Text set by code bypasses them, and half-typed input such
    // as an empty field or a lone minus sign still gets through to textChanged, so the readers
    // check their values again.
    QDoubleValidator* real = numberValidator(this);
    for (QLineEdit* e : {mpXMin, mpXMax, mpXDiv, mpY1Min, mpY1Max, mpY1Div, mpY2Min, mpY2Max, mpY2Div, mpBinsMin,
                         mpBinsMax})
        e->setValidator(real);
    auto* whole = new QIntValidator(this);
    // The validator has to accept the same number format the dialog itself uses, not that of the
    // default locale.
    whole->setLocale(numberLocale());
    for (QLineEdit* e : {mpXTicks, mpY1Ticks, mpY2Ticks, mpBinsNum})
        e->setValidator(whole);

    // released comes from the user working the button and not from setChecked(), so fill() can
    // preset the radio buttons without running these handlers. That is also why fill() sets the
    // enabled states itself.
    connect(mpAutoMain, &QRadioButton::released, this, [this] { mpMainTitle->setEnabled(false); });
    connect(mpSpecifyMain, &QRadioButton::released, this, [this] { mpMainTitle->setEnabled(true); });
    connect(mpAutoSub, &QRadioButton::released, this, [this] { mpSubTitle->setEnabled(false); });
    connect(mpSpecifySub, &QRadioButton::released, this, [this] { mpSubTitle->setEnabled(true); });
    for (int a = 0; a < 3; ++a) {
        const AxisControls c = axis(a);
        connect(c.autoButton, &QRadioButton::released, this, [this, a] { axisModeReleased(a); });
        connect(c.specifyButton, &QRadioButton::released, this, [this, a] { axisModeReleased(a); });
    }
    connect(mpXInvertBtn, &QPushButton::clicked, this, [this] { invertX(); });
    connect(mpYInvertBtn, &QPushButton::clicked, this, [this] { invertY(); });
    connect(mpAutoBins, &QRadioButton::released, this, [this] { enableBins(false); });
    connect(mpSpecifyBins, &QRadioButton::released, this, [this] { enableBins(true); });
    // Unlike released, textChanged also fires when code sets the text. fill() leaves this field
    // alone and puts stored edges straight into the list.
    connect(mpBinsNum, &QLineEdit::textChanged, this, [this](const QString& text) { generateBins(text); });
    connect(mpOk, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(mpCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mpApply, &QPushButton::clicked, this, [this] { apply(); });
}

AnnotationDlg::~AnnotationDlg() = default;

// Bundles the widgets of one axis so that the same code serves all three. The order of each
// initializer must match the fields of AxisControls: auto, specify, min, max, div, ticks.
AnnotationDlg::AxisControls AnnotationDlg::axis(int a) const
{
    switch (a) {
    case 0:
        return {mpAutoXAxis, mpSpecifyXAxis, mpXMin, mpXMax, mpXDiv, mpXTicks};
    case 1:
        return {mpAutoY1Axis, mpSpecifyY1Axis, mpY1Min, mpY1Max, mpY1Div, mpY1Ticks};
    default:
        return {mpAutoY2Axis, mpSpecifyY2Axis, mpY2Min, mpY2Max, mpY2Div, mpY2Ticks};
    }
}

// A null plot or one without a monitor counts as having no second Y axis.
bool AnnotationDlg::hasSecondYAxis(const Plot* plot) const
{
    return plot && plot->monitor && plot->monitor->hasMixedAxis(plot);
}

void AnnotationDlg::enableAxisEdits(int a, bool on)
{
    const AxisControls c = axis(a);
    for (QLineEdit* e : {c.min, c.max, c.div, c.ticks})
        e->setEnabled(on);
}

void AnnotationDlg::enableBins(bool on)
{
    mpBinsMin->setEnabled(on);
    mpBinsMax->setEnabled(on);
    mpBinsNum->setEnabled(on);
    mpBinsList->setEnabled(on);
}

// With user limits on, the stored step and tick count are shown and the fields are editable.
// Otherwise the step is computed from the range, the count is 4, and the fields are locked.
void AnnotationDlg::fillAxis(const Plot& plot, int a, double minimum, double maximum)
{
    const AxisControls c = axis(a);
    c.min->setText(formatNumber(minimum));
    c.max->setText(formatNumber(maximum));
    const bool on = plot.limitsOn[size_t(a)];
    double step = 0.0;
    int count = kDefaultTickCount;
    if (on) {
        c.specifyButton->setChecked(true);
        step = plot.limitStep[size_t(a)];
        count = plot.limitTicks[size_t(a)];
    } else {
        c.autoButton->setChecked(true);
        step = niceStepOf(minimum, maximum);
    }
    enableAxisEdits(a, on);
    c.div->setText(formatNumber(step));
    c.ticks->setText(QString::number(count));
}

// Loads the plot's stored state into the controls. An empty title or subtitle stands for the
// automatic one, so it selects Auto and locks the field. A null plot leaves the dialog as it was.
void AnnotationDlg::fill(Plot* plot)
{
    if (!plot)
        return;
    m_plot.keep(plot);
    m_mode = plot->type == PlotTypeStats ? kStatsMode : 0;

    const bool mainGiven = !plot->title.isEmpty();
    mpMainTitle->setText(plot->title);
    mpMainTitle->setEnabled(mainGiven);
    (mainGiven ? mpSpecifyMain : mpAutoMain)->setChecked(true);
    const bool subGiven = !plot->subTitle.isEmpty();
    mpSubTitle->setText(plot->subTitle);
    mpSubTitle->setEnabled(subGiven);
    (subGiven ? mpSpecifySub : mpAutoSub)->setChecked(true);

    for (const FlagButton& f : kFlagButtons)
        (this->*f.button)->setChecked((plot->flags[0] & f.bit) != 0);

    if (m_mode == kStatsMode) {
        mpWidgetStack->setCurrentWidget(mpPage2);
        mpBinsList->clear();
        const StatsDisplay& stats = plot->display.stats;
        const bool given = stats.binCount > 0;
        (given ? mpSpecifyBins : mpAutoBins)->setChecked(true);
        enableBins(given);
        if (given) {
            // The stored count and the vector are separate values, so the smaller one bounds the
            // loop and keeps it from reading past the end.
            const size_t n = std::min(size_t(stats.binCount), stats.bins.size());
            QStringList rows;
            for (size_t i = 0; i < n; ++i)
                rows << formatNumber(stats.bins[i].edge);
            mpBinsList->addItems(rows);
        }
    } else {
        mpWidgetStack->setCurrentWidget(mpPage1);
        const bool second = hasSecondYAxis(plot);
        WorldPoint low;
        WorldPoint high;
        // With two Y axes the limits are fetched in two calls, index 0 for x and y here and index
        // 1 for z below; with one, -1 is passed. The x and y results are used before low and high
        // are handed over again.
        plot->worldLimits(&low, &high, nullptr, 2, second ? 0 : -1, false);
        fillAxis(*plot, 0, low.x, high.x);
        fillAxis(*plot, 1, low.y, high.y);
        mpY2AxisGrp->setEnabled(second);
        mpY2AxisLbl->setEnabled(second);
        mpY2Axis->setEnabled(second);
        if (second) {
            plot->worldLimits(&low, &high, nullptr, 2, 1, false);
            fillAxis(*plot, 2, low.z, high.z);
            mpY2Axis->setText(plot->userAxisLabels[2]);
        } else {
            for (QLineEdit* e : {mpY2Min, mpY2Max, mpY2Div, mpY2Ticks, mpY2Axis}) {
                e->clear();
                e->setEnabled(false);
            }
            // With no second axis neither button stays checked. applyLimits() recognises this
            // state and leaves axis 2 of the plot alone.
            uncheck(mpAutoY2Axis);
            uncheck(mpSpecifyY2Axis);
        }
    }

    mpXAxis->setText(plot->userAxisLabels[0]);
    mpY1Axis->setText(plot->userAxisLabels[1]);
    mpLeftFooter->setText(plot->footers[0]);
    mpRightFooter->setText(plot->footers[1]);
    mpXAxis->setFocus();
}

// Choosing Auto drops the plot's user limits at once and shows the resulting range; choosing
// Specify only unlocks the fields, and their values wait for Apply.
void AnnotationDlg::axisModeReleased(int a)
{
    Plot* plot = this->plot();
    // Lives until the function returns, so it covers the setUserLimits() call below. It is given a
    // null journal when there is no plot or view.
    const Zp5d::Journal::CRecordingPause pause(plot && plot->view ? plot->view->journal() : nullptr);
    const AxisControls c = axis(a);
    if (plot && c.autoButton->isChecked()) {
        // Must come before worldLimits(), so that the range shown is the one found with the user
        // limits off.
        plot->setUserLimits(a, false, 0.0, 0.0, 0.0, 0);
        WorldPoint low;
        WorldPoint high;
        plot->worldLimits(&low, &high, nullptr, 2, a == 2 ? 1 : -1, false);
        const double minimum = component(low, a);
        const double maximum = component(high, a);
        c.min->setText(formatNumber(minimum));
        c.max->setText(formatNumber(maximum));
        c.div->setText(formatNumber(niceStepOf(minimum, maximum)));
    }
    enableAxisEdits(a, c.specifyButton->isChecked());
}

// Toggles each selected plot from its own state, so a selection with mixed directions stays mixed.
// Both Y axes are toggled together, and the retransform has to follow the flip before the redraw
// is requested.
void AnnotationDlg::invert(bool x)
{
    for (CView* view : selectedViews2D(m_view)) {
        Plot* plot = view->plot();
        if (!plot)
            continue;
        if (x) {
            plot->axisFlipped[0] = !plot->axisFlipped[0];
        } else {
            plot->axisFlipped[1] = !plot->axisFlipped[1];
            plot->axisFlipped[2] = !plot->axisFlipped[2];
        }
        retransform(*plot);
        view->requestRedraw();
    }
}

void AnnotationDlg::invertX()
{
    invert(true);
}

void AnnotationDlg::invertY()
{
    invert(false);
}

// Rebuilds the list of edges whenever the count text changes, using the Min and Max typed at that
// moment. For example, 0, 10 and 4 give five rows: 0, 2.5, 5, 7.5 and 10. Unusable input leaves
// the list empty.
void AnnotationDlg::generateBins(const QString& text)
{
    mpBinsList->clear();
    const double minimum = readDouble(mpBinsMin->text());
    const double maximum = readDouble(mpBinsMax->text());
    const int n = readInt(text);
    // Written as a negated comparison so that a NaN limit is rejected too, along with equal or
    // reversed ones.
    if (!(maximum > minimum) || n <= 0 || n > kMaxGeneratedBins)
        return;
    // n + 1 edges, each from its own index so that rounding neither drops
    // the last one nor moves it; the ends are the typed values exactly, so
    // that every value from Min to Max lies between the first and last edge.
    QStringList rows;
    for (int i = 0; i <= n; ++i) {
        if (i == 0 || i == n)
            rows << numberLocale().toString(i == 0 ? minimum : maximum, 'g', QLocale::FloatingPointShortest);
        else
            rows << formatNumber(minimum + (maximum - minimum) * double(i) / double(n));
    }
    mpBinsList->addItems(rows);
}

// Turns the rows into bins, all or nothing: the first row that is not a number brings up one
// message and an empty result. An empty list gives an empty result without a message.
std::vector<StatBin> AnnotationDlg::validateBins()
{
    std::vector<StatBin> bins;
    bins.reserve(size_t(mpBinsList->count()));
    for (int i = 0; i < mpBinsList->count(); ++i) {
        bool ok = false;
        // Read as typed: a single-precision edge moves off the user's value
        // and a value equal to it lands outside the bin.
        const double edge = readDouble(mpBinsList->item(i)->data(Qt::DisplayRole).toString(), &ok);
        if (!ok) {
            messageBox(BoxInformation, trText("Zephrane Information"),
                       trText("User defined bins can only be defined with floating point values:\n"
                          "Please check all values and try again."));
            return {};
        }
        StatBin bin;
        bin.edge = edge;
        bins.push_back(std::move(bin));
    }
    return bins;
}

// Writes one axis from its controls to the plot. The range is put in order and never left with
// zero width before it is handed over.
void AnnotationDlg::applyLimits(Plot& plot, int a)
{
    const AxisControls c = axis(a);
    if (c.autoButton->isChecked()) {
        plot.setUserLimits(a, false, 0.0, 0.0, 0.0, 0);
        return;
    }
    // Neither button is checked when fill() found no second Y axis; the plot then keeps its limits
    // for this axis.
    if (!c.specifyButton->isChecked())
        return;
    // Read in full precision: a typed 0.2 or 0.0007 must stay that number,
    // or the ticks come out as 0.8000000119 and the typed maximum is not one.
    double minimum = readDouble(c.min->text());
    double maximum = readDouble(c.max->text());
    if (minimum > maximum)
        std::swap(minimum, maximum);
    if (minimum == maximum) {
        // Zero needs its own case because a tenth of it is still zero. Other values widen by a
        // tenth on each side: 5 becomes 4.5 to 5.5, and -5 becomes -5.5 to -4.5, fabs keeping the
        // order right for negatives.
        if (minimum == 0.0) {
            minimum = -1.0;
            maximum = 1.0;
        } else {
            minimum -= std::fabs(minimum / 10.0);
            maximum += std::fabs(maximum / 10.0);
        }
    }
    // Shows the range after swapping or widening. With several plots selected, the next one reads
    // these texts, not what was first typed.
    c.min->setText(formatNumber(minimum));
    c.max->setText(formatNumber(maximum));
    const double step = readDouble(c.div->text());
    // An empty, zero or negative count becomes at least 1.
    const int ticks = std::max(1, readInt(c.ticks->text()));
    c.ticks->setText(QString::number(ticks));
    plot.setUserLimits(a, true, minimum, maximum, step, ticks);
}

// Writes the controls to one plot, calling most setters only where the value differs from what the
// plot already holds.
void AnnotationDlg::applyToPlot(Plot& plot, const PlotDisplaySet& bins)
{
    // Only the six listed bits change. With a word of 5 and just the grid button checked, bit 2 is
    // cleared, bit 1 is set and bit 0 survives, giving 3.
    int word = plot.flags[0];
    for (const FlagButton& f : kFlagButtons)
        word = (this->*f.button)->isChecked() ? (word | f.bit) : (word & ~f.bit);
    if (word != plot.flags[0])
        plot.setFlagWord(0, word);

    if (mpAutoMain->isChecked()) {
        if (!plot.title.isEmpty())
            plot.setTitle(QString());
    } else if (mpMainTitle->text() != plot.title) {
        plot.setTitle(mpMainTitle->text());
    }
    if (mpAutoSub->isChecked()) {
        if (!plot.subTitle.isEmpty())
            plot.setSubTitle(QString());
    } else if (mpSubTitle->text() != plot.subTitle) {
        plot.setSubTitle(mpSubTitle->text());
    }

    if (m_mode == kStatsMode) {
        // The mask limits the transfer to the bins and their sort switch, so the untouched rest of
        // the scratch set does not reach the plot.
        plot.setDisplay(bins, kStatsBinsMask);
    } else {
        for (int a = 0; a < 3; ++a)
            applyLimits(plot, a);
    }

    const QLineEdit* axisEdits[3] = {mpXAxis, mpY1Axis, mpY2Axis};
    for (int a = 0; a < 3; ++a) {
        if (axisEdits[a]->text() != plot.userAxisLabels[size_t(a)])
            plot.setUserAxisLabel(a, axisEdits[a]->text());
    }
    const QLineEdit* footerEdits[2] = {mpLeftFooter, mpRightFooter};
    for (int side = 0; side < 2; ++side) {
        if (footerEdits[side]->text() != plot.footers[size_t(side)])
            plot.setFooter(side, footerEdits[side]->text());
    }
}

void AnnotationDlg::apply()
{
    // The bins are read once, so that a bad row is reported once.
    PlotDisplaySet scratch;
    if (m_mode == kStatsMode) {
        scratch.stats.sortBins = 1;
        // A count of 0 means automatic bins, matching how fill() reads it back.
        scratch.stats.binCount = 0;
        if (mpSpecifyBins->isChecked()) {
            scratch.stats.bins = validateBins();
            scratch.stats.binCount = int(scratch.stats.bins.size());
        }
    }
    for (CView* view : selectedViews2D(m_view)) {
        Plot* plot = view->plot();
        // In statistics mode other plot types in the selection are skipped, because applyToPlot()
        // goes by m_mode and would hand them bins.
        if (!plot || (m_mode == kStatsMode && plot->type != PlotTypeStats))
            continue;
        applyToView(*view, QT_TRANSLATE_NOOP("Undo", "Annotation Changes"), [&] {
            applyToPlot(*plot, scratch);
            retransform(*plot);
        });
    }
}

void AnnotationDlg::okClicked()
{
    apply();
    accept();
}

} // namespace Zp2d
