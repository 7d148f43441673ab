/*
 * Carries the settings of xy graphs between the dialog and the plots of the selected views, for
 * three coordinate systems with one page each. fillFrom sets the switches and opens the plot's
 * page; showPage then fills that page from the dialog's own plot, or from defaults if there is
 * none. apply reads only the page of the checked system into a scratch display set, evaluates the
 * chosen graph functions on the data, and sets the plots that differ. Quantities are held in the
 * widgets as names and turned back into ids on apply. The mixed-axis scales are also registered
 * with the application monitor, if there is one.
 */
#include <zp2d/dialogs/plotedit/displayxygdlg.h>

#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/utils/qtzplistbox.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>
#include <zp2d/main/zp2dplugin.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <memory>

namespace Zp2d {

namespace {

// Texts set by code take the dialog class's context; a member tr() would
// take the QDialog one.
QString trText(const char* text)
{
    return QCoreApplication::translate("DisplayXygDlg", text);
}

// Graph function n is the quantity kFirstGraphFunction + n.
constexpr int kFirstGraphFunction = 5001;
// Both ends belong to the range, so the functions run from 0 (5001) to 198 (5199).
constexpr int kLastGraphFunction = 5199;
// Kind of the functions store's graph functions.
constexpr int kGraphFunctions = 1;
// Special flag bits of xy graphs.
constexpr int kPointsBit = 0x10;
constexpr int kLinesBit = 0x20;
// The display masks of the three coordinate systems (with the system and
// the conversion switch, 0x4).
constexpr unsigned kCartesianMask = 0x2001F;
// The 0x4 for the system and the conversion switch is in all three masks; in the Cartesian one it
// is part of 0x1F.
constexpr unsigned kPolarMask = 0x24;
constexpr unsigned kSmithMask = 0x804;
// The Radials entries in degrees.
constexpr int kRadials[] = {15, 30, 45, 90};
// The Smith values the dialog always writes.
constexpr double kSmithAngle = 4.0;
constexpr double kSmithDecrement = 0.5;
// The CIE overlay's X and Y1 user limits.
constexpr double kCieMaximum = 1.0;
// From 0 to 1 this gives ten steps on each of the two axes.
constexpr double kCieStep = 0.1;
constexpr int kCieTicks = 4;

// One number serves as the stored coordinate system, the id of the type button and the page index
// in the widget stack. The order of the form's pages must follow these values.
enum Page : int { CartesianPage = 0, PolarPage = 1, SmithPage = 2 };

// fillCombo writes this text and electricalIdOrNone compares with it, so both must take it from
// here; otherwise a translated "None" would be looked up as a quantity.
QString noneText()
{
    return trText("None");
}

// The combo boxes' "None" entry is no quantity, whatever is registered.
int electricalIdOrNone(const QString& name)
{
    return name == noneText() ? -1 : electricalId(name);
}

// Selects the last entry whose text is the quantity's name; none matching
// leaves the combo box where it is.
void selectQuantity(QComboBox* combo, int id)
{
    // After fillCombo, no match means that "None" stays chosen, since Qt makes the first entry
    // added to an empty combo box the current one.
    const QString name = electricalName(id);
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (combo->itemText(i) == name) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// Adds to the selection and never clears it, so it can be called once per curve; the caller
// empties the selection first. If several rows carry the name, all of them are selected.
void selectRowsNamed(QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i) {
        if (listItemText(list->item(i)) == name)
            list->item(i)->setSelected(true);
    }
}

bool isNumberedGraphFunction(int id)
{
    return id >= kFirstGraphFunction && id <= kLastGraphFunction;
}

} // namespace

// setupUi comes first because the rest works on its widgets. The connections are made last, so the
// set-up before them does not run the page handlers.
DisplayXygDlg::DisplayXygDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    setupUi(this);
    // Without a plugin instance no monitor is fetched here, and the places that use m_app test it
    // first.
    if (CZP2DPlugin* plugin = CZP2DPlugin::instance())
        m_app = plugin->monitor();
    connectButtonRow(mpOk, mpCancel, mpApply);
    connect(mpFunctions, &QPushButton::clicked, this, [this] { openFunctions(); });

    setupIconToggle(mpPoints, displayIcon(QStringLiteral("xygpoints")));
    setupIconToggle(mpLines, displayIcon(QStringLiteral("xyglines")));
    setupIconToggle(mpCartesian, displayIcon(QStringLiteral("graphC")));
    setupIconToggle(mpPolar, displayIcon(QStringLiteral("graphP")));
    setupIconToggle(mpSmith, displayIcon(QStringLiteral("graphS")));
    setupIconToggle(mpConvertData, displayIcon(QStringLiteral("condata")));

    // The ids are the Page values, so fillFrom can find the button for a stored coordinate system
    // directly.
    m_types = new QButtonGroup(this);
    m_types->setExclusive(true);
    m_types->addButton(mpCartesian, CartesianPage);
    m_types->addButton(mpPolar, PolarPage);
    m_types->addButton(mpSmith, SmithPage);
    // In both groups the ids are the stored values: 0 linear and 1 logarithmic, 0 radians and 1
    // degrees. That lets fillPolar look a button up by value and apply store checkedId as it is.
    for (int c = 0; c < kChartCurves; ++c) {
        m_radiusScale[c] = new QButtonGroup(this);
        m_radiusScale[c]->addButton(mpPolarLin[c], 0);
        m_radiusScale[c]->addButton(mpPolarLog[c], 1);
        m_angleUnits[c] = new QButtonGroup(this);
        m_angleUnits[c]->addButton(mpPolarRad[c], 0);
        m_angleUnits[c]->addButton(mpPolarDeg[c], 1);
    }
    // The entries follow kRadials, so a combo box index is also an index into that table, here and
    // in apply.
    for (int degrees : kRadials)
        mpRadials->addItem(trText("%1 degrees").arg(degrees));
    // Starting state of the right-hand scale; fillCartesian changes it only for a plot with mixed
    // scales.
    mpYQuantLog2->setChecked(true);

    // The texts are only marked for translation here; listMenu translates them with trText, whose
    // context is the same DisplayXygDlg.
    m_y1Menu = listMenu(mpYQuantities1, mpYQuantities2, QT_TRANSLATE_NOOP("DisplayXygDlg", "Copy to Y Quantities 2"),
                        QT_TRANSLATE_NOOP("DisplayXygDlg", "Move to Y Quantities 2"));
    m_y2Menu = listMenu(mpYQuantities2, mpYQuantities1, QT_TRANSLATE_NOOP("DisplayXygDlg", "Copy to Y Quantities 1"),
                        QT_TRANSLATE_NOOP("DisplayXygDlg", "Move to Y Quantities 1"));

    // These use pressed, which comes before the button changes its state and is not sent by
    // setChecked. relabelCurves relies on the first, and fillFrom opens the page itself because of
    // the second.
    connect(mpCartesian, &QPushButton::pressed, this, [this] { showCartesianPage(); });
    connect(mpPolar, &QPushButton::pressed, this, [this] { showPolarPage(); });
    connect(mpSmith, &QPushButton::pressed, this, [this] { showSmithPage(); });
    connect(mpConvertData, &QPushButton::pressed, this, [this] { relabelCurves(); });
    // Unlike pressed, toggled also fires when code changes the box, but only if its state really
    // changes.
    connect(mpMixedYAxes, &QCheckBox::toggled, this, [this](bool on) { mixedYAxesToggled(on); });
}

DisplayXygDlg::~DisplayXygDlg() = default;

// Builds the context menu of one Y list. Copy and move work by row number, not by name: with row 3
// selected in own, row 3 of other is selected too. This depends on fillCartesian giving both lists
// the same names in the same order.
QMenu* DisplayXygDlg::listMenu(QListWidget* own, QListWidget* other, const char* copyText, const char* moveText)
{
    auto* menu = new QMenu(this);
    auto carry = [own, other](bool move) {
        for (int i = 0; i < own->count(); ++i) {
            if (!own->item(i)->isSelected())
                continue;
            // The bound guards against a shorter other list; with move, the row is deselected in
            // own either way.
            if (i < other->count())
                other->item(i)->setSelected(true);
            if (move)
                own->item(i)->setSelected(false);
        }
    };
    menu->addAction(trText(copyText), this, [carry] { carry(false); });
    menu->addAction(trText(moveText), this, [carry] { carry(true); });
    menu->addSeparator();
    menu->addAction(trText("Clear choices"), this, [own] { own->clearSelection(); });
    menu->addAction(trText("Select all"), this, [own] { own->selectAll(); });
    // Acts on the row with the keyboard focus, which need not be selected and may be missing.
    menu->addAction(trText("Locate choice"), this, [own] {
        if (QListWidgetItem* item = own->currentItem())
            own->scrollToItem(item);
    });
    return menu;
}

QStringList DisplayXygDlg::quantityNames()
{
    QStringList names;
    collectElectricals(view(), names);
    return names;
}

void DisplayXygDlg::fillCombo(QComboBox* combo, const QStringList& names) const
{
    // Clearing first keeps "None" at index 0 and the names after it, and drops the earlier choice;
    // callers select the quantity again afterwards.
    combo->clear();
    combo->addItem(noneText());
    combo->addItems(names);
}

// Sets the switches shared by the pages, then opens the page of the plot's coordinate system,
// which loads the rest. Bits other than the point and line ones in the flag word are not shown.
void DisplayXygDlg::fillFrom(Plot& plot)
{
    const XYGraphDisplay& xy = plot.display.xy;
    mpPoints->setChecked((plot.flags[1] & kPointsBit) != 0);
    mpLines->setChecked((plot.flags[1] & kLinesBit) != 0);
    mpConvertData->setChecked(xy.convert);
    mpConvertData->setEnabled(xy.coordinates != CartesianPage);
    // The labels follow the switch as filled, not only its presses.
    labelCurves(xy.convert);
    // A value outside the three systems has no button or page; returning here avoids a null button
    // and leaves the current page as it is.
    if (xy.coordinates < CartesianPage || xy.coordinates > SmithPage)
        return;
    // setChecked sends no pressed signal, so the page has to be opened by the next call.
    m_types->button(xy.coordinates)->setChecked(true);
    showPage(xy.coordinates);
}

// Opening a page reloads it from the plot, so entries made on it earlier but not applied are
// replaced. Data conversion can be switched only on the polar and Smith pages.
void DisplayXygDlg::showPage(int page)
{
    mpWidgetStack->setCurrentIndex(page);
    fillPage(page);
    mpConvertData->setEnabled(page != CartesianPage);
}

void DisplayXygDlg::fillPage(int page)
{
    // May be null; the fill functions then take default settings.
    const Plot* kept = plot();
    switch (page) {
    case CartesianPage:
        fillCartesian(kept);
        break;
    case PolarPage:
        fillPolar(kept);
        break;
    default:
        fillSmith(kept);
        break;
    }
}

void DisplayXygDlg::showCartesianPage()
{
    showPage(CartesianPage);
}

void DisplayXygDlg::showPolarPage()
{
    showPage(PolarPage);
}

void DisplayXygDlg::showSmithPage()
{
    showPage(SmithPage);
}

// Fills the lists, scales and grouping of the Cartesian page. The lists are filled before rows are
// selected by name, and in mixed mode the two scale choices are worked out from the curves
// themselves.
void DisplayXygDlg::fillCartesian(const Plot* plot)
{
    const QStringList names = quantityNames();
    fillCombo(mpXQuantity, names);
    // Only an xy plot has Cartesian settings to show; otherwise the defaults apply and no curves
    // are selected.
    const bool xy = plot && plot->type == PlotTypeXY;
    const Cart cartDefaults;
    const Cart& cart = xy ? plot->display.xy.cart : cartDefaults;
    if (xy && cart.xQuantity >= 0)
        selectQuantity(mpXQuantity, cart.xQuantity);
    for (QListWidget* list : {static_cast<QListWidget*>(mpYQuantities1), static_cast<QListWidget*>(mpYQuantities2)}) {
        list->clear();
        list->addItems(names);
        list->clearSelection();
    }
    // 0 is linear and 1 logarithmic, both using the left list alone; 2 is mixed, where both lists
    // take part.
    const int mode = cart.yScale;
    if (mode == 0 || mode == 1) {
        mpYQuantities1->setEnabled(true);
        mpYQuantities2->setEnabled(false);
        mpYQuantities2Lbl->setEnabled(false);
        mpYQuantGroup2->setEnabled(false);
    } else if (mode == 2) {
        for (QWidget* w : std::initializer_list<QWidget*>{mpYQuantities1, mpYQuantities2, mpYQuantities2Lbl,
                                                          mpYQuantGroup2})
            w->setEnabled(true);
    }
    bool linearLeft = false;
    bool linearRight = false;
    // The cap keeps the index inside the per-curve arrays, whatever count the plot holds.
    const int count = xy ? std::min(cart.yCount, kMaxXYCurves) : 0;
    for (int i = 0; i < count; ++i) {
        // Side 1 means the right axis; 0 and -1 count as left. A curve with scale 0 and side 1 is
        // selected in the second list and makes the right scale linear. One linear curve is enough
        // to make its side linear; a side without any is shown as logarithmic.
        const int s = plot->quantityScale(i);
        const int a = cart.ySide[size_t(i)];
        const bool right = a == 1 && (s == 0 || s == 1);
        selectRowsNamed(right ? mpYQuantities2 : mpYQuantities1, electricalName(cart.yQuantity[size_t(i)]));
        if (s == 0 && (a == 0 || a == -1))
            linearLeft = true;
        if (s == 0 && a == 1)
            linearRight = true;
    }
    (cart.xLog == 0 ? mpXScaleLinear : mpXScaleLog)->setChecked(true);
    if (mode == 0) {
        mpYQuantLin1->setChecked(true);
    } else if (mode == 1) {
        mpYQuantLog1->setChecked(true);
    } else {
        (linearLeft ? mpYQuantLin1 : mpYQuantLog1)->setChecked(true);
        (linearRight ? mpYQuantLin2 : mpYQuantLog2)->setChecked(true);
        // The monitor takes 0 for linear and 1 for logarithmic, left side first. The plot is const
        // in the fill functions, but the monitor takes it as non-const.
        if (m_app && plot)
            m_app->registerMixedAxis(const_cast<Plot*>(plot), linearLeft ? 0 : 1, linearRight ? 0 : 1);
        mpMixedYAxes->setChecked(true);
        // Enabled explicitly, because setChecked sends no toggled signal when the box was already
        // checked.
        mpYQuantities2->setEnabled(true);
        mpYQuantities2Lbl->setEnabled(true);
        mpYQuantGroup2->setEnabled(true);
    }
    fillCombo(mpGroup, names);
    mpGroup->setCurrentIndex(0);
    // A grouping quantity is shown only for a plot with fewer than two quantities; otherwise
    // "None" stays chosen, which apply stores as -1.
    if (xy && plot->quantityCount() < 2 && cart.group >= 0)
        selectQuantity(mpGroup, cart.group);
    mpDisplayCIE->setChecked(cart.cie);
}

// Loads both curves' quantities, scales and units, then the options they share. A quantity without
// an entry leaves its combo box on "None".
void DisplayXygDlg::fillPolar(const Plot* plot)
{
    const QStringList names = quantityNames();
    const Polar polarDefaults;
    const Polar& polar = plot ? plot->display.xy.polar : polarDefaults;
    for (int c = 0; c < kChartCurves; ++c) {
        fillCombo(mpPolarRCombo[c], names);
        fillCombo(mpPolarACombo[c], names);
        selectQuantity(mpPolarRCombo[c], polar.radius[size_t(c)]);
        selectQuantity(mpPolarACombo[c], polar.angle[size_t(c)]);
        // Button lookup returns null for a stored value other than 0 or 1; the group then keeps
        // its present choice.
        if (QAbstractButton* b = m_radiusScale[c]->button(polar.radiusLog[size_t(c)]))
            b->setChecked(true);
        if (QAbstractButton* b = m_angleUnits[c]->button(polar.angleDegrees[size_t(c)]))
            b->setChecked(true);
    }
    // Bit 0x1 is the proportional option and 0x2 the degrees option; apply adds them up the same
    // way, so both options together give 3.
    mpPolarProportional->setChecked((polar.show & 0x1) != 0);
    mpPolarDegrees->setChecked((polar.show & 0x2) != 0);
    // A step that is not in the table leaves the combo box where it was.
    for (int i = 0; i < int(std::size(kRadials)); ++i) {
        if (polar.angleStep == kRadials[i])
            mpRadials->setCurrentIndex(i);
    }
}

// The Smith angle and decrement have no widgets, so only the quantities and the two option bits
// are loaded.
void DisplayXygDlg::fillSmith(const Plot* plot)
{
    const QStringList names = quantityNames();
    const Smith smithDefaults;
    const Smith& smith = plot ? plot->display.xy.smith : smithDefaults;
    for (int c = 0; c < kChartCurves; ++c) {
        fillCombo(mpSmithRCombo[c], names);
        fillCombo(mpSmithACombo[c], names);
        selectQuantity(mpSmithRCombo[c], smith.resistance[size_t(c)]);
        selectQuantity(mpSmithACombo[c], smith.reactance[size_t(c)]);
    }
    mpSmithProportional->setChecked((smith.show & 0x1) != 0);
    mpSmith4Quadrants->setChecked((smith.show & 0x2) != 0);
}

// With conversion on, the polar pairs read R and A and the Smith pairs R and X; with it off, both
// read r and i.
void DisplayXygDlg::labelCurves(bool converted)
{
    for (int c = 0; c < kChartCurves; ++c) {
        mpPolarRLbl[c]->setText(converted ? trText("R:") : trText("r:"));
        mpPolarALbl[c]->setText(converted ? trText("A:") : trText("i:"));
        mpSmithRLbl[c]->setText(converted ? trText("R:") : trText("r:"));
        mpSmithALbl[c]->setText(converted ? trText("X:") : trText("i:"));
    }
}

void DisplayXygDlg::relabelCurves()
{
    // Runs before the press flips the switch: checked means it turns off.
    labelCurves(!mpConvertData->isChecked());
}

void DisplayXygDlg::mixedYAxesToggled(bool on)
{
    mpYQuantities2->setEnabled(on);
    mpYQuantities2Lbl->setEnabled(on);
    mpYQuantGroup2->setEnabled(on);
}

// Finds the list under the pointer by mapping the global position into each. A disabled list opens
// no menu, so nothing can be selected in the second list while it is not in use.
void DisplayXygDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint global = event->globalPos();
    if (mpYQuantities1->rect().contains(mpYQuantities1->mapFromGlobal(global))) {
        if (mpYQuantities1->isEnabled())
            m_y1Menu->popup(global);
        return;
    }
    if (mpYQuantities2->rect().contains(mpYQuantities2->mapFromGlobal(global)) && mpYQuantities2->isEnabled())
        m_y2Menu->popup(global);
}

void DisplayXygDlg::openFunctions()
{
    // Only a View has the windows that can run the dialog; for another kind of view the button
    // does nothing.
    if (auto* shown = dynamic_cast<View*>(view()))
        shown->windows()->runModalDialog(FunctionsDialog);
}

// The three comparisons decide in apply whether a plot is set again. A new field in one of the
// structures must be added here, or a change to it alone would not reach the plot.
bool DisplayXygDlg::sameCartesian(const Cart& a, const Cart& b)
{
    return a.xQuantity == b.xQuantity && a.yCount == b.yCount && a.xLog == b.xLog && a.yScale == b.yScale &&
           a.group == b.group && a.cie == b.cie && a.yQuantity == b.yQuantity && a.yLog == b.yLog &&
           a.ySide == b.ySide;
}

bool DisplayXygDlg::samePolar(const Polar& a, const Polar& b)
{
    return a.show == b.show && a.angleStep == b.angleStep && a.radius == b.radius && a.angle == b.angle &&
           a.radiusLog == b.radiusLog && a.angleDegrees == b.angleDegrees;
}

bool DisplayXygDlg::sameSmith(const Smith& a, const Smith& b)
{
    // The exact comparison of angle and decrement works because apply writes the same two
    // constants each time.
    return a.show == b.show && a.angle == b.angle && a.decrement == b.decrement && a.resistance == b.resistance &&
           a.reactance == b.reactance;
}

// Reads the widgets once into the scratch set, the mask, the flag word and the function list, then
// hands them to the plots of the selected views in one callback.
void DisplayXygDlg::apply()
{
    std::unique_ptr<FunctionsStore> store;
    const auto* makeStore = Zp5d::registry().find<PluginMakeFunctionsStoreKind>();
    // Without a registered factory the store stays null; functions are then not evaluated, but the
    // display is still set.
    if (makeStore)
        store = (*makeStore)(this);
    PlotDisplaySet scratch;
    XYGraphDisplay& xy = scratch.xy;
    std::vector<int> functions;
    // Keeps the function number rather than the id: 5003 becomes 2. Ordinary quantities and -1 are
    // ignored.
    auto noteFunction = [&functions](int id) {
        if (isNumberedGraphFunction(id))
            functions.push_back(id - kFirstGraphFunction);
    };
    unsigned mask = 0x4;
    // Cartesian and polar are tested in turn, and Smith is what remains, so a valid system always
    // results.
    xy.coordinates = mpCartesian->isChecked() ? CartesianPage : mpPolar->isChecked() ? PolarPage : SmithPage;
    xy.convert = mpConvertData->isChecked();

    if (xy.coordinates == CartesianPage) {
        mask = kCartesianMask;
        Cart& cart = xy.cart;
        cart.xQuantity = electricalIdOrNone(mpXQuantity->currentText());
        cart.xLog = mpXScaleLinear->isChecked() ? 0 : 1;
        // The mixed box wins over the radio buttons; without it, linear gives 0 and logarithmic 1.
        cart.yScale = mpMixedYAxes->isChecked() ? 2 : mpYQuantLin1->isChecked() ? 0 : mpYQuantLog1->isChecked() ? 1 : 2;
        noteFunction(cart.xQuantity);
        // The registration concerns the dialog's own plot, not those of the other selected views,
        // and is withdrawn when the axes are no longer mixed.
        if (Plot* kept = plot(); kept && m_app) {
            if (mpMixedYAxes->isChecked())
                m_app->registerMixedAxis(kept, mpYQuantLin1->isChecked() ? 0 : 1, mpYQuantLin2->isChecked() ? 0 : 1);
            else
                m_app->unregisterMixedAxis(kept);
        }
        // Both passes share this counter, so the limit holds for the two lists together. Three
        // rows on the left and two on the right fill slots 0 to 2 with side 0 and 3 to 4 with side
        // 1, and yCount becomes 5.
        int slot = 0;
        auto pass = [&](QListWidget* list, int scale, int side) {
            for (int row = 0; row < list->count(); ++row) {
                if (!list->item(row)->isSelected())
                    continue;
                // Tested before writing, which keeps the index inside the arrays. The return
                // leaves only this pass; the curves gathered so far are still applied.
                if (slot >= kMaxXYCurves) {
                    messageBox(BoxInformation, trText("Zephrane Information"),
                               trText("Maximum number of Y parameters has been reached.\nAdditional parameters will not "
                                  "be plotted."));
                    return;
                }
                const int id = electricalIdOrNone(listItemText(list->item(row)));
                cart.yQuantity[size_t(slot)] = id;
                cart.yLog[size_t(slot)] = scale;
                cart.ySide[size_t(slot)] = side;
                ++slot;
                noteFunction(id);
            }
        };
        // With a single scale only the first list counts; selections left in the second one are
        // ignored.
        if (cart.yScale == 0 || cart.yScale == 1) {
            pass(mpYQuantities1, cart.yScale, 0);
        } else {
            pass(mpYQuantities1, mpYQuantLin1->isChecked() ? 0 : 1, 0);
            pass(mpYQuantities2, mpYQuantLin2->isChecked() ? 0 : 1, 1);
        }
        cart.yCount = slot;
        cart.group = electricalIdOrNone(mpGroup->currentText());
        cart.cie = mpDisplayCIE->isChecked();
    } else if (xy.coordinates == PolarPage) {
        mask = kPolarMask;
        Polar& polar = xy.polar;
        for (int c = 0; c < kChartCurves; ++c) {
            polar.radius[size_t(c)] = electricalIdOrNone(mpPolarRCombo[c]->currentText());
            polar.radiusLog[size_t(c)] = m_radiusScale[c]->checkedId();
            polar.angle[size_t(c)] = electricalIdOrNone(mpPolarACombo[c]->currentText());
            polar.angleDegrees[size_t(c)] = m_angleUnits[c]->checkedId();
        }
        polar.show = (mpPolarProportional->isChecked() ? 1 : 0) + (mpPolarDegrees->isChecked() ? 2 : 0);
        const int radials = mpRadials->currentIndex();
        // Without a current entry, the default step of the scratch set stays.
        if (radials >= 0 && radials < int(std::size(kRadials)))
            polar.angleStep = kRadials[radials];
    } else {
        mask = kSmithMask;
        Smith& smith = xy.smith;
        for (int c = 0; c < kChartCurves; ++c) {
            smith.resistance[size_t(c)] = electricalIdOrNone(mpSmithRCombo[c]->currentText());
            smith.reactance[size_t(c)] = electricalIdOrNone(mpSmithACombo[c]->currentText());
        }
        smith.show = (mpSmithProportional->isChecked() ? 1 : 0) + (mpSmith4Quadrants->isChecked() ? 2 : 0);
        smith.angle = kSmithAngle;
        smith.decrement = kSmithDecrement;
    }
    const int word = (mpPoints->isChecked() ? kPointsBit : 0) | (mpLines->isChecked() ? kLinesBit : 0);
    const bool cie = mpDisplayCIE->isChecked();

    applyToSelectedViews(view(), PlotTypeXY, QT_TRANSLATE_NOOP("Undo", "XYGraph Display Properties"),
                         [&](CView&, Plot& target) {
                             if (store && !functions.empty()) {
                                 // The functions are evaluated for each level's data and bias set
                                 // before setDisplay makes the plot show them. An error is
                                 // reported and does not stop the remaining functions or the
                                 // display change.
                                 for (const PlotLevel& level : target.levels) {
                                     for (int n : functions) {
                                         const QString definition = store->expandMacros(kGraphFunctions, n);
                                         const int result =
                                             store->evalGraphFunction(level.slot, level.biasSet, n, definition);
                                         if (result != 0)
                                             store->reportEvalError(kGraphFunctions, n, result);
                                     }
                                     store->setCurrentKind(kGraphFunctions);
                                 }
                             }
                             if (cie) {
                                 // Axis 0 is X and axis 1 is Y1; both get user limits from 0 to 1.
                                 target.setUserLimits(0, true, 0.0, kCieMaximum, kCieStep, kCieTicks);
                                 target.setUserLimits(1, true, 0.0, kCieMaximum, kCieStep, kCieTicks);
                             }
                             setSpecialFlags(target, word);
                             // The flag word and the CIE limits are set on every call, while
                             // setDisplay runs only if the system, the conversion or one of the
                             // three sections differs. In the scratch set, the sections of the
                             // unused systems hold their defaults.
                             const XYGraphDisplay& now = target.display.xy;
                             if (now.coordinates != xy.coordinates || now.convert != xy.convert ||
                                 !sameCartesian(now.cart, xy.cart) || !samePolar(now.polar, xy.polar) ||
                                 !sameSmith(now.smith, xy.smith))
                                 target.setDisplay(scratch, mask);
                         },
                         ApplyCommitEveryView);
}

} // namespace Zp2d
