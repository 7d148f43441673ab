/*
 * Builds the form of the xy graph dialog in code: a row of icon buttons, a stack of three option
 * pages and a row of form buttons, one below the other in vboxLayout. setupUi makes the widgets
 * through small helpers and keeps them in fields of the form class, where the dialog class that
 * inherits it finds them. It ends with retranslateUi, which dereferences those fields, so texts
 * can be set only once the widgets exist; a later call sets them again for another language. No
 * quantity, scale or check state is chosen here.
 */
#include <zp2d/dialogs/plotedit/displayxygdlgbase.h>

#include <zp2d/dialogs/plotedit/formbuilders.h>

#include <zp2d/utils/qtzplistbox.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Zp2d;

namespace {

// The icon buttons: square, side by side in their boxes.
constexpr int kIconButtonSize = 50;
// Distance from one button's left edge to the next: the 50 pixel button plus a gap of 5.
constexpr int kIconButtonPitch = 55;
constexpr int kIconButtonOrigin = 6;

// The form class is not a QObject with a tr() of its own, so this looks texts up by a fixed
// context. The context must stay the same as the one in the translation files, or the source text
// is shown.
QString tr(const char* text)
{
    return QCoreApplication::translate("DisplayXygDlgBase", text);
}

// Gives the object name of a curve's widget: "mpPolarC%1Lin" with n = 3 becomes "mpPolarC3Lin".
// The pattern needs a non-digit after %1, since arg() reads two digits as one marker.
QString nameOf(const char* pattern, int n)
{
    return QString::fromLatin1(pattern).arg(n);
}

// An untitled box holding checkable icon buttons side by side.
QGroupBox* iconBox(QWidget* parent, const char* name, std::initializer_list<std::pair<QPushButton**, const char*>> buttons,
                   int minimumWidth)
{
    // The buttons are placed by hand, without a layout, so the box cannot work out its size from
    // them; the minimum size has to hold them all. In height that is 6 + 50 = 56 of 62.
    auto* box = namedChild<QGroupBox>(parent, name);
    box->setMinimumSize(minimumWidth, 62);
    int i = 0;
    // Each entry carries the address of a form field, which is filled here. Push buttons are not
    // exclusive by default, so several in a box can be down together unless a button group is set
    // up for them.
    for (const auto& [button, buttonName] : buttons) {
        *button = namedChild<QPushButton>(box, buttonName);
        (*button)->setCheckable(true);
        (*button)->setGeometry(kIconButtonOrigin + i * kIconButtonPitch, kIconButtonOrigin, kIconButtonSize,
                               kIconButtonSize);
        ++i;
    }
    return box;
}

// A titled box of two radio buttons side by side.
QGroupBox* radioBox(QWidget* parent, const char* name, QRadioButton** first, const char* firstName,
                    QRadioButton** second, const char* secondName)
{
    // Both buttons get the box as parent, and Qt makes radio buttons with the same parent
    // exclusive, so the pair needs no button group.
    auto* box = namedChild<QGroupBox>(parent, name);
    auto* layout = new QHBoxLayout(box);
    *first = namedChild<QRadioButton>(box, firstName);
    *second = namedChild<QRadioButton>(box, secondName);
    layout->addWidget(*first);
    layout->addWidget(*second);
    return box;
}

Zp2d::QtZpListBox* quantityList(QWidget* parent, const char* name, const QFont& font)
{
    // MultiSelection makes a click toggle one entry and leave the others as they are, so several
    // quantities can be picked without a modifier key.
    auto* list = namedChild<Zp2d::QtZpListBox>(parent, name);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setFont(font);
    // No actions: the context menu request goes on to the dialog.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    return list;
}

} // namespace

void Ui_DisplayXygDlgBase::setupUi(QDialog* dialog)
{
    vboxLayout = setupFormDialog(dialog, "DisplayXygDlgBase", 516, 467);
    // A fixed pitch font for the quantity lists, in the point size of the dialog; the TypeWriter
    // hint steers Qt to a similar font where Courier is not installed.
    QFont courier(QStringLiteral("Courier"), dialog->font().pointSize());
    courier.setStyleHint(QFont::TypeWriter);

    // The row has no parent until addLayout puts it into vboxLayout, which then owns it. The
    // nested rows and grids below work the same way.
    auto* top = new QHBoxLayout();
    top->setSpacing(kFormSpacing);
    mpShowLbl = namedChild<QLabel>(dialog, "mpShowLbl");
    buttonGroup105 = iconBox(dialog, "buttonGroup105", {{&mpPoints, "mpPoints"}, {&mpLines, "mpLines"}}, 120);
    mpTypeLbl = namedChild<QLabel>(dialog, "mpTypeLbl");
    // The width follows from the number of buttons: the third starts at 6 + 2 * 55 = 116 and ends
    // at 166, inside 170. Two buttons end at 111 of 120 and one at 56 of 62, so another button
    // needs a wider box.
    mpMainButtons = iconBox(dialog, "mpMainButtons",
                            {{&mpCartesian, "mpCartesian"}, {&mpPolar, "mpPolar"}, {&mpSmith, "mpSmith"}}, 170);
    buttonGroup104 = iconBox(dialog, "buttonGroup104", {{&mpConvertData, "mpConvertData"}}, 62);
    top->addWidget(mpShowLbl);
    top->addWidget(buttonGroup105);
    top->addWidget(mpTypeLbl);
    top->addWidget(mpMainButtons);
    top->addWidget(buttonGroup104);
    top->addStretch();
    vboxLayout->addLayout(top);

    mpWidgetStack = namedChild<QStackedWidget>(dialog, "mpWidgetStack");

    // Cartesian page.
    mpStackPage1 = namedChild<QWidget>(mpWidgetStack, "mpStackPage1");
    auto* cartesian = new QVBoxLayout(mpStackPage1);
    auto* scales = new QHBoxLayout();
    mpXScaleGrp = radioBox(mpStackPage1, "mpXScaleGrp", &mpXScaleLinear, "mpXScaleLinear", &mpXScaleLog, "mpXScaleLog");
    mpMixedYAxes = namedChild<QCheckBox>(mpStackPage1, "mpMixedYAxes");
    scales->addWidget(mpXScaleGrp);
    scales->addStretch();
    scales->addWidget(mpMixedYAxes);
    cartesian->addLayout(scales);
    auto* second = new QHBoxLayout();
    mpYQuantGroup1 = radioBox(mpStackPage1, "mpYQuantGroup1", &mpYQuantLin1, "mpYQuantLin1", &mpYQuantLog1,
                              "mpYQuantLog1");
    mpXQuantityLbl = namedChild<QLabel>(mpStackPage1, "mpXQuantityLbl");
    mpXQuantity = namedChild<QComboBox>(mpStackPage1, "mpXQuantity");
    // A buddy gets the focus when the mnemonic of its label is pressed. The source texts of these
    // labels have no ampersand, so the key works only where a translation brings one.
    mpXQuantityLbl->setBuddy(mpXQuantity);
    mpYQuantGroup2 = radioBox(mpStackPage1, "mpYQuantGroup2", &mpYQuantLin2, "mpYQuantLin2", &mpYQuantLog2,
                              "mpYQuantLog2");
    second->addWidget(mpYQuantGroup1);
    second->addWidget(mpXQuantityLbl);
    second->addWidget(mpXQuantity);
    second->addWidget(mpYQuantGroup2);
    cartesian->addLayout(second);
    auto* lists = new QGridLayout();
    mpYQuantities1Lbl = namedChild<QLabel>(mpStackPage1, "mpYQuantities1Lbl");
    mpYQuantities1 = quantityList(mpStackPage1, "mpYQuantities1", courier);
    mpYQuantities2Lbl = namedChild<QLabel>(mpStackPage1, "mpYQuantities2Lbl");
    mpYQuantities2 = quantityList(mpStackPage1, "mpYQuantities2", courier);
    lists->addWidget(mpYQuantities1Lbl, 0, 0);
    lists->addWidget(mpYQuantities1, 1, 0);
    lists->addWidget(mpYQuantities2Lbl, 0, 1);
    lists->addWidget(mpYQuantities2, 1, 1);
    cartesian->addLayout(lists);
    auto* group = new QHBoxLayout();
    mpGroupLbl = namedChild<QLabel>(mpStackPage1, "mpGroupLbl");
    mpGroup = namedChild<QComboBox>(mpStackPage1, "mpGroup");
    mpGroupLbl->setBuddy(mpGroup);
    mpDisplayCIE = namedChild<QCheckBox>(mpStackPage1, "mpDisplayCIE");
    group->addWidget(mpGroupLbl);
    group->addWidget(mpGroup);
    group->addWidget(mpDisplayCIE);
    cartesian->addLayout(group);
    // Being a child of the stack does not make the widget a page; addWidget does. The order of
    // these calls fixes the page indices: Cartesian 0, polar 1, Smith 2.
    mpWidgetStack->addWidget(mpStackPage1);

    // Polar page.
    mpStackPage2 = namedChild<QWidget>(mpWidgetStack, "mpStackPage2");
    auto* polar = new QVBoxLayout(mpStackPage2);
    auto* polarGrid = new QGridLayout();
    // Arrays count curves from 0, object names and titles from 1. The boxes fill two columns row
    // by row: c = 2 gives the names with 3 and goes to row 1, column 0.
    for (int c = 0; c < kChartCurves; ++c) {
        const int n = c + 1;
        QGroupBox* box = namedChild<QGroupBox>(mpStackPage2, nameOf("mpPolarCurve%1Grp", n));
        mpPolarCurveGrp[c] = box;
        auto* rows = new QGridLayout(box);
        mpPolarRLbl[c] = namedChild<QLabel>(box, nameOf("mpPolarC%1RLbl", n));
        // Lin, Log, Rad and Deg share one parent, so Qt alone would let only one of the four be
        // checked. Scale and unit need a button group each, for which the dialog class has
        // m_radiusScale and m_angleUnits per curve.
        mpPolarLin[c] = namedChild<QRadioButton>(box, nameOf("mpPolarC%1Lin", n));
        mpPolarLog[c] = namedChild<QRadioButton>(box, nameOf("mpPolarC%1Log", n));
        mpPolarRCombo[c] = namedChild<QComboBox>(box, nameOf("mpPolarC%1RCombo", n));
        mpPolarALbl[c] = namedChild<QLabel>(box, nameOf("mpPolarC%1ALbl", n));
        mpPolarRad[c] = namedChild<QRadioButton>(box, nameOf("mpPolarC%1Rad", n));
        mpPolarDeg[c] = namedChild<QRadioButton>(box, nameOf("mpPolarC%1Deg", n));
        mpPolarACombo[c] = namedChild<QComboBox>(box, nameOf("mpPolarC%1ACombo", n));
        rows->addWidget(mpPolarRLbl[c], 0, 0);
        rows->addWidget(mpPolarLin[c], 0, 1);
        rows->addWidget(mpPolarLog[c], 0, 2);
        rows->addWidget(mpPolarRCombo[c], 0, 3);
        rows->addWidget(mpPolarALbl[c], 1, 0);
        rows->addWidget(mpPolarRad[c], 1, 1);
        rows->addWidget(mpPolarDeg[c], 1, 2);
        rows->addWidget(mpPolarACombo[c], 1, 3);
        polarGrid->addWidget(box, c / 2, c % 2);
    }
    polar->addLayout(polarGrid);
    // These options stand outside the curve boxes, once for the whole page. The two buttons are
    // checkable, so they stay down and hold an on or off state.
    auto* polarOptions = new QHBoxLayout();
    mpPolarOptionsLbl = namedChild<QLabel>(mpStackPage2, "mpPolarOptionsLbl");
    mpPolarProportional = namedChild<QPushButton>(mpStackPage2, "mpPolarProportional");
    mpPolarProportional->setCheckable(true);
    mpPolarDegrees = namedChild<QPushButton>(mpStackPage2, "mpPolarDegrees");
    mpPolarDegrees->setCheckable(true);
    mpRadialsLbl = namedChild<QLabel>(mpStackPage2, "mpRadialsLbl");
    mpRadials = namedChild<QComboBox>(mpStackPage2, "mpRadials");
    mpRadialsLbl->setBuddy(mpRadials);
    polarOptions->addWidget(mpPolarOptionsLbl);
    polarOptions->addWidget(mpPolarProportional);
    polarOptions->addWidget(mpPolarDegrees);
    polarOptions->addStretch();
    polarOptions->addWidget(mpRadialsLbl);
    polarOptions->addWidget(mpRadials);
    polar->addLayout(polarOptions);
    mpWidgetStack->addWidget(mpStackPage2);

    // Smith page.
    mpStackPage3 = namedChild<QWidget>(mpWidgetStack, "mpStackPage3");
    auto* smith = new QVBoxLayout(mpStackPage3);
    auto* smithGrid = new QGridLayout();
    // Same numbering and placing as on the polar page, but a curve has only its two quantities
    // here, with no scale or unit to choose.
    for (int c = 0; c < kChartCurves; ++c) {
        const int n = c + 1;
        QGroupBox* box = namedChild<QGroupBox>(mpStackPage3, nameOf("mpSmithCurve%1Grp", n));
        mpSmithCurveGrp[c] = box;
        auto* rows = new QGridLayout(box);
        mpSmithRLbl[c] = namedChild<QLabel>(box, nameOf("mpSmithC%1RLbl", n));
        mpSmithRCombo[c] = namedChild<QComboBox>(box, nameOf("mpSmithC%1RCombo", n));
        mpSmithALbl[c] = namedChild<QLabel>(box, nameOf("mpSmithC%1ALbl", n));
        mpSmithACombo[c] = namedChild<QComboBox>(box, nameOf("mpSmithC%1ACombo", n));
        rows->addWidget(mpSmithRLbl[c], 0, 0);
        rows->addWidget(mpSmithRCombo[c], 0, 1);
        rows->addWidget(mpSmithALbl[c], 1, 0);
        rows->addWidget(mpSmithACombo[c], 1, 1);
        smithGrid->addWidget(box, c / 2, c % 2);
    }
    smith->addLayout(smithGrid);
    auto* smithOptions = new QHBoxLayout();
    mpSmithOptionsLbl = namedChild<QLabel>(mpStackPage3, "mpSmithOptionsLbl");
    mpSmithProportional = namedChild<QPushButton>(mpStackPage3, "mpSmithProportional");
    mpSmithProportional->setCheckable(true);
    mpSmith4Quadrants = namedChild<QPushButton>(mpStackPage3, "mpSmith4Quadrants");
    mpSmith4Quadrants->setCheckable(true);
    smithOptions->addWidget(mpSmithOptionsLbl);
    smithOptions->addWidget(mpSmithProportional);
    smithOptions->addWidget(mpSmith4Quadrants);
    smithOptions->addStretch();
    smith->addLayout(smithOptions);
    mpWidgetStack->addWidget(mpStackPage3);
    // Makes the Cartesian page the starting page, whatever the order in which the pages were
    // added.
    mpWidgetStack->setCurrentWidget(mpStackPage1);
    vboxLayout->addWidget(mpWidgetStack);

    // The functions, OK, Cancel and Apply fields are set nowhere else in setupUi, so this row has
    // to be built before retranslateUi uses them.
    vboxLayout->addLayout(formButtonRow(dialog, "mpFunctions", mpFunctions, mpOk, mpCancel, mpApply));

    retranslateUi(dialog);
}

void Ui_DisplayXygDlgBase::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Display (XY Graph)"));
    mpShowLbl->setText(tr("Show:"));
    mpTypeLbl->setText(tr("Type:"));
    // The titles stay empty because the buttons sit at a fixed 6 pixels from the top, where a
    // title would be drawn.
    for (QGroupBox* box : {buttonGroup105, mpMainButtons, buttonGroup104})
        box->setTitle(QString());
    mpXScaleGrp->setTitle(tr("X Scale"));
    mpXScaleLinear->setText(tr("Linear"));
    mpXScaleLog->setText(tr("Log"));
    mpMixedYAxes->setText(tr("Use Mixed Y Axes"));
    mpYQuantGroup1->setTitle(tr("Y1 Scale"));
    mpYQuantLin1->setText(tr("Linear"));
    mpYQuantLog1->setText(tr("Log"));
    mpXQuantityLbl->setText(tr("X Quantity:"));
    mpYQuantGroup2->setTitle(tr("Y2 Scale"));
    mpYQuantLin2->setText(tr("Linear"));
    mpYQuantLog2->setText(tr("Log"));
    mpYQuantities1Lbl->setText(tr("Y Quantities 1"));
    mpYQuantities2Lbl->setText(tr("Y Quantities 2"));
    mpGroupLbl->setText(tr("Group:"));
    mpDisplayCIE->setText(tr("Display CIE Overlay"));
    // One title per curve. A larger kChartCurves would still compile but leave null entries at the
    // end, so the list has to grow with it.
    const char* curveTitles[kChartCurves] = {"Curve 1", "Curve 2", "Curve 3", "Curve 4"};
    for (int c = 0; c < kChartCurves; ++c) {
        mpPolarCurveGrp[c]->setTitle(tr(curveTitles[c]));
        // A further call puts the curve labels back to "r:" and "i:", whatever text they have been
        // given since.
        mpPolarRLbl[c]->setText(tr("r:"));
        mpPolarLin[c]->setText(tr("Lin"));
        mpPolarLog[c]->setText(tr("Log"));
        mpPolarALbl[c]->setText(tr("i:"));
        mpPolarRad[c]->setText(tr("Rad"));
        mpPolarDeg[c]->setText(tr("Deg"));
        mpSmithCurveGrp[c]->setTitle(tr(curveTitles[c]));
        mpSmithRLbl[c]->setText(tr("r:"));
        mpSmithALbl[c]->setText(tr("i:"));
    }
    mpPolarOptionsLbl->setText(tr("Options:"));
    mpPolarProportional->setText(tr("&Proportional"));
    // setText derives a shortcut from the ampersand and replaces the one in force, so setShortcut
    // has to come after it. This holds for each button here that gets both.
    mpPolarProportional->setShortcut(QKeySequence(tr("Alt+P")));
    mpPolarDegrees->setText(tr("&Degrees"));
    mpPolarDegrees->setShortcut(QKeySequence(tr("Alt+D")));
    mpRadialsLbl->setText(tr("Radials:"));
    mpSmithOptionsLbl->setText(tr("Options:"));
    mpSmithProportional->setText(tr("&Proportional"));
    // The polar page has the same key. They do not clash, as the stack shows one page at a time
    // and Qt passes over shortcuts of hidden widgets.
    mpSmithProportional->setShortcut(QKeySequence(tr("Alt+P")));
    mpSmith4Quadrants->setText(tr("4 &Quadrants"));
    mpSmith4Quadrants->setShortcut(QKeySequence(tr("Alt+Q")));
    mpFunctions->setText(tr("&Functions..."));
    mpFunctions->setShortcut(QKeySequence(tr("Alt+F")));
    // The context is passed as text and has to match the one in tr() above.
    translateFormButtons("DisplayXygDlgBase", mpOk, mpCancel, mpApply);
}
