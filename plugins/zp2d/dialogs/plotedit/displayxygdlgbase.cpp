#include "displayxygdlgbase.h"

#include <qtzplistbox.h>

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

namespace {

// Layout spacing and outer margins of the form.
constexpr int kSpacing = 6;
constexpr int kMargin = 11;
// The icon buttons: square, side by side in their boxes.
constexpr int kIconButtonSize = 50;
constexpr int kIconButtonPitch = 55;
constexpr int kIconButtonOrigin = 6;

QString tr(const char* text)
{
    return QCoreApplication::translate("DisplayXygDlgBase", text);
}

QString nameOf(const char* pattern, int n)
{
    return QString::fromLatin1(pattern).arg(n);
}

template <class T>
T* named(QWidget* parent, const QString& name)
{
    T* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

template <class T>
T* named(QWidget* parent, const char* name)
{
    return named<T>(parent, QString::fromLatin1(name));
}

// An untitled box holding checkable icon buttons side by side.
QGroupBox* iconBox(QWidget* parent, const char* name, std::initializer_list<std::pair<QPushButton**, const char*>> buttons,
                   int minimumWidth)
{
    auto* box = named<QGroupBox>(parent, name);
    box->setMinimumSize(minimumWidth, 62);
    int i = 0;
    for (const auto& [button, buttonName] : buttons) {
        *button = named<QPushButton>(box, buttonName);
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
    auto* box = named<QGroupBox>(parent, name);
    auto* layout = new QHBoxLayout(box);
    *first = named<QRadioButton>(box, firstName);
    *second = named<QRadioButton>(box, secondName);
    layout->addWidget(*first);
    layout->addWidget(*second);
    return box;
}

Zp2d::QtZpListBox* quantityList(QWidget* parent, const char* name, const QFont& font)
{
    auto* list = named<Zp2d::QtZpListBox>(parent, name);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setFont(font);
    // No actions: the context menu request goes on to the dialog.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    return list;
}

} // namespace

void Ui_DisplayXygDlgBase::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("DisplayXygDlgBase"));
    dialog->resize(516, 467);
    QFont courier(QStringLiteral("Courier"), dialog->font().pointSize());
    courier.setStyleHint(QFont::TypeWriter);

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(kSpacing);
    vboxLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    auto* top = new QHBoxLayout();
    top->setSpacing(kSpacing);
    mpShowLbl = named<QLabel>(dialog, "mpShowLbl");
    buttonGroup105 = iconBox(dialog, "buttonGroup105", {{&mpPoints, "mpPoints"}, {&mpLines, "mpLines"}}, 120);
    mpTypeLbl = named<QLabel>(dialog, "mpTypeLbl");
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

    mpWidgetStack = named<QStackedWidget>(dialog, "mpWidgetStack");

    // Cartesian page.
    mpStackPage1 = named<QWidget>(mpWidgetStack, "mpStackPage1");
    auto* cartesian = new QVBoxLayout(mpStackPage1);
    auto* scales = new QHBoxLayout();
    mpXScaleGrp = radioBox(mpStackPage1, "mpXScaleGrp", &mpXScaleLinear, "mpXScaleLinear", &mpXScaleLog, "mpXScaleLog");
    mpMixedYAxes = named<QCheckBox>(mpStackPage1, "mpMixedYAxes");
    scales->addWidget(mpXScaleGrp);
    scales->addStretch();
    scales->addWidget(mpMixedYAxes);
    cartesian->addLayout(scales);
    auto* second = new QHBoxLayout();
    mpYQuantGroup1 = radioBox(mpStackPage1, "mpYQuantGroup1", &mpYQuantLin1, "mpYQuantLin1", &mpYQuantLog1,
                              "mpYQuantLog1");
    mpXQuantityLbl = named<QLabel>(mpStackPage1, "mpXQuantityLbl");
    mpXQuantity = named<QComboBox>(mpStackPage1, "mpXQuantity");
    mpXQuantityLbl->setBuddy(mpXQuantity);
    mpYQuantGroup2 = radioBox(mpStackPage1, "mpYQuantGroup2", &mpYQuantLin2, "mpYQuantLin2", &mpYQuantLog2,
                              "mpYQuantLog2");
    second->addWidget(mpYQuantGroup1);
    second->addWidget(mpXQuantityLbl);
    second->addWidget(mpXQuantity);
    second->addWidget(mpYQuantGroup2);
    cartesian->addLayout(second);
    auto* lists = new QGridLayout();
    mpYQuantities1Lbl = named<QLabel>(mpStackPage1, "mpYQuantities1Lbl");
    mpYQuantities1 = quantityList(mpStackPage1, "mpYQuantities1", courier);
    mpYQuantities2Lbl = named<QLabel>(mpStackPage1, "mpYQuantities2Lbl");
    mpYQuantities2 = quantityList(mpStackPage1, "mpYQuantities2", courier);
    lists->addWidget(mpYQuantities1Lbl, 0, 0);
    lists->addWidget(mpYQuantities1, 1, 0);
    lists->addWidget(mpYQuantities2Lbl, 0, 1);
    lists->addWidget(mpYQuantities2, 1, 1);
    cartesian->addLayout(lists);
    auto* group = new QHBoxLayout();
    mpGroupLbl = named<QLabel>(mpStackPage1, "mpGroupLbl");
    mpGroup = named<QComboBox>(mpStackPage1, "mpGroup");
    mpGroupLbl->setBuddy(mpGroup);
    mpDisplayCIE = named<QCheckBox>(mpStackPage1, "mpDisplayCIE");
    group->addWidget(mpGroupLbl);
    group->addWidget(mpGroup);
    group->addWidget(mpDisplayCIE);
    cartesian->addLayout(group);
    mpWidgetStack->addWidget(mpStackPage1);

    // Polar page.
    mpStackPage2 = named<QWidget>(mpWidgetStack, "mpStackPage2");
    auto* polar = new QVBoxLayout(mpStackPage2);
    auto* polarGrid = new QGridLayout();
    for (int c = 0; c < kChartCurves; ++c) {
        const int n = c + 1;
        QGroupBox* box = named<QGroupBox>(mpStackPage2, nameOf("mpPolarCurve%1Grp", n));
        mpPolarCurveGrp[c] = box;
        auto* rows = new QGridLayout(box);
        mpPolarRLbl[c] = named<QLabel>(box, nameOf("mpPolarC%1RLbl", n));
        mpPolarLin[c] = named<QRadioButton>(box, nameOf("mpPolarC%1Lin", n));
        mpPolarLog[c] = named<QRadioButton>(box, nameOf("mpPolarC%1Log", n));
        mpPolarRCombo[c] = named<QComboBox>(box, nameOf("mpPolarC%1RCombo", n));
        mpPolarALbl[c] = named<QLabel>(box, nameOf("mpPolarC%1ALbl", n));
        mpPolarRad[c] = named<QRadioButton>(box, nameOf("mpPolarC%1Rad", n));
        mpPolarDeg[c] = named<QRadioButton>(box, nameOf("mpPolarC%1Deg", n));
        mpPolarACombo[c] = named<QComboBox>(box, nameOf("mpPolarC%1ACombo", n));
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
    auto* polarOptions = new QHBoxLayout();
    mpPolarOptionsLbl = named<QLabel>(mpStackPage2, "mpPolarOptionsLbl");
    mpPolarProportional = named<QPushButton>(mpStackPage2, "mpPolarProportional");
    mpPolarProportional->setCheckable(true);
    mpPolarDegrees = named<QPushButton>(mpStackPage2, "mpPolarDegrees");
    mpPolarDegrees->setCheckable(true);
    mpRadialsLbl = named<QLabel>(mpStackPage2, "mpRadialsLbl");
    mpRadials = named<QComboBox>(mpStackPage2, "mpRadials");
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
    mpStackPage3 = named<QWidget>(mpWidgetStack, "mpStackPage3");
    auto* smith = new QVBoxLayout(mpStackPage3);
    auto* smithGrid = new QGridLayout();
    for (int c = 0; c < kChartCurves; ++c) {
        const int n = c + 1;
        QGroupBox* box = named<QGroupBox>(mpStackPage3, nameOf("mpSmithCurve%1Grp", n));
        mpSmithCurveGrp[c] = box;
        auto* rows = new QGridLayout(box);
        mpSmithRLbl[c] = named<QLabel>(box, nameOf("mpSmithC%1RLbl", n));
        mpSmithRCombo[c] = named<QComboBox>(box, nameOf("mpSmithC%1RCombo", n));
        mpSmithALbl[c] = named<QLabel>(box, nameOf("mpSmithC%1ALbl", n));
        mpSmithACombo[c] = named<QComboBox>(box, nameOf("mpSmithC%1ACombo", n));
        rows->addWidget(mpSmithRLbl[c], 0, 0);
        rows->addWidget(mpSmithRCombo[c], 0, 1);
        rows->addWidget(mpSmithALbl[c], 1, 0);
        rows->addWidget(mpSmithACombo[c], 1, 1);
        smithGrid->addWidget(box, c / 2, c % 2);
    }
    smith->addLayout(smithGrid);
    auto* smithOptions = new QHBoxLayout();
    mpSmithOptionsLbl = named<QLabel>(mpStackPage3, "mpSmithOptionsLbl");
    mpSmithProportional = named<QPushButton>(mpStackPage3, "mpSmithProportional");
    mpSmithProportional->setCheckable(true);
    mpSmith4Quadrants = named<QPushButton>(mpStackPage3, "mpSmith4Quadrants");
    mpSmith4Quadrants->setCheckable(true);
    smithOptions->addWidget(mpSmithOptionsLbl);
    smithOptions->addWidget(mpSmithProportional);
    smithOptions->addWidget(mpSmith4Quadrants);
    smithOptions->addStretch();
    smith->addLayout(smithOptions);
    mpWidgetStack->addWidget(mpStackPage3);
    mpWidgetStack->setCurrentWidget(mpStackPage1);
    vboxLayout->addWidget(mpWidgetStack);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(kSpacing);
    mpFunctions = named<QPushButton>(dialog, "mpFunctions");
    mpOk = named<QPushButton>(dialog, "mpOk");
    mpOk->setDefault(true);
    mpCancel = named<QPushButton>(dialog, "mpCancel");
    mpApply = named<QPushButton>(dialog, "mpApply");
    buttons->addWidget(mpFunctions);
    buttons->addStretch();
    buttons->addWidget(mpOk);
    buttons->addWidget(mpCancel);
    buttons->addWidget(mpApply);
    vboxLayout->addLayout(buttons);

    retranslateUi(dialog);
}

void Ui_DisplayXygDlgBase::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Display (XY Graph)"));
    mpShowLbl->setText(tr("Show:"));
    mpTypeLbl->setText(tr("Type:"));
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
    const char* curveTitles[kChartCurves] = {"Curve 1", "Curve 2", "Curve 3", "Curve 4"};
    for (int c = 0; c < kChartCurves; ++c) {
        mpPolarCurveGrp[c]->setTitle(tr(curveTitles[c]));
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
    mpPolarProportional->setShortcut(QKeySequence(tr("Alt+P")));
    mpPolarDegrees->setText(tr("&Degrees"));
    mpPolarDegrees->setShortcut(QKeySequence(tr("Alt+D")));
    mpRadialsLbl->setText(tr("Radials:"));
    mpSmithOptionsLbl->setText(tr("Options:"));
    mpSmithProportional->setText(tr("&Proportional"));
    mpSmithProportional->setShortcut(QKeySequence(tr("Alt+P")));
    mpSmith4Quadrants->setText(tr("4 &Quadrants"));
    mpSmith4Quadrants->setShortcut(QKeySequence(tr("Alt+Q")));
    mpFunctions->setText(tr("&Functions..."));
    mpFunctions->setShortcut(QKeySequence(tr("Alt+F")));
    mpOk->setText(tr("OK"));
    mpCancel->setText(tr("Cancel"));
    mpApply->setText(tr("&Apply"));
    mpApply->setShortcut(QKeySequence(tr("Alt+A")));
}
