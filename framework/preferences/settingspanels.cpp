/*
 * Moves values between the widgets of three preference pages and the CGeneral, CLegend and CTools
 * singletons. Each constructor fills the combo boxes first and then calls readSettings, because an
 * index can be selected only once its entry exists. User edits live in the widgets alone until
 * apply writes them, which is why revert and reload can both simply read the section again. Each
 * apply collects the results of its setValue calls and notifies the section's subscribers once,
 * after the last write, and only if something changed.
 */
#include <framework/preferences/settingspanels.h>

#include <framework/preferences/panelsupport.h>

#include <framework/settings/general.h>
#include <framework/settings/tools.h>

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QRegularExpression>

#include <cmath>

namespace Zp5d {

using namespace Settings;
using PanelSupport::setComboIndex;

namespace {

// The doping display that the plots support; the box offering it stays hidden.
constexpr int kNetDopingByType = 1;
// Digits of the two numbers as the General page shows them.
constexpr int kClipValueDecimals = 6;
// Significant digits for the 'g' format, not decimals as above: 1e-20 shows as "1e-20", where six
// decimals would show only zeros.
constexpr int kLogZeroDigits = 6;
// Pointer readout precision: at least one digit, at most what a double
// resolves at the plot's scale.
constexpr int kMinMousePrecision = 1;
constexpr int kMaxMousePrecision = 9;
// Legend position codes: 0 off, 1 to 6 the places from top left round to top right.
constexpr int kLastLegendPosition = 6;

QString trTools(const char* text) { return QCoreApplication::translate("ToolsPropPnl", text); }
QString trLegend(const char* text) { return QCoreApplication::translate("LegendPnl", text); }

} // namespace

GeneralPropPnl::GeneralPropPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    m_form.m_pNetDopingOptionComboBox->hide();
    setWindowTitle(QCoreApplication::translate("GeneralPropPnl", "General"));
    m_form.m_pMinimumDopingComboBox->addItems({QCoreApplication::translate("GeneralPropPnl", "Actual"),
                                               QCoreApplication::translate("GeneralPropPnl", "Clip To:")});
    // The activated signal comes only from a user's choice, not from setCurrentIndex, so
    // readSettings has to set the line edit's enabled state itself.
    connect(m_form.m_pMinimumDopingComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { minimumDopingActivated(index); });
    auto* validator = new QDoubleValidator(this);
    m_form.m_pMinimumDopingClipValueLineEdit->setValidator(validator);
    m_form.m_pLogOfZeroLineEdit->setValidator(validator);
    readSettings();
}

GeneralPropPnl::~GeneralPropPnl() = default;

// The pattern is checked first because QLocale accepts more than this syntax, such as "inf", "nan"
// or the grouped "1,234"; here all three give 0. So do an empty text and one with spaces around
// the number, while "5.", ".5" and "-2e3" pass.
double GeneralPropPnl::numberFromText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // A text can match the pattern and still not fit a double: "1e400" fails the conversion and
    // gives 0, so no infinity reaches the settings.
    return ok && std::isfinite(value) ? value : 0.0;
}

void GeneralPropPnl::readSettings()
{
    CGeneral& s = CGeneral::instance();
    m_form.m_pRememberCheckBox->setChecked(s.rememberWorkingDirectory().value());
    m_form.m_pSortQuantityCheckBox->setChecked(s.sortQuantity().value());
    // Cleared first because every revert and reload runs this again and would otherwise add the
    // entry once more.
    m_form.m_pNetDopingOptionComboBox->clear();
    m_form.m_pNetDopingOptionComboBox->addItem(QStringLiteral("n/p type"));
    m_form.m_pNetDopingOptionComboBox->setCurrentIndex(0);
    // The flag maps to the order of the entries added in the constructor: true is index 0,
    // "Actual", and false is index 1, "Clip To:". The clip value is filled in either way, so it is
    // there when the user switches.
    const bool actual = s.minimumDopingActual().value();
    m_form.m_pMinimumDopingComboBox->setCurrentIndex(actual ? 0 : 1);
    m_form.m_pMinimumDopingClipValueLineEdit->setEnabled(!actual);
    m_form.m_pMinimumDopingClipValueLineEdit->setText(
        QString::number(s.minimumDopingClipValue().value(), 'f', kClipValueDecimals));
    m_form.m_pLogOfZeroLineEdit->setText(QString::number(s.logZero().value(), 'g', kLogZeroDigits));
}

void GeneralPropPnl::minimumDopingActivated(int index)
{
    m_form.m_pMinimumDopingClipValueLineEdit->setEnabled(index == 1);
}

void GeneralPropPnl::apply()
{
    CGeneral& s = CGeneral::instance();
    // The operator |= always evaluates its right side, so every value is written even after an
    // earlier one has changed; a || chain would stop at the first change.
    bool changed = false;
    changed |= s.rememberWorkingDirectory().setValue(m_form.m_pRememberCheckBox->isChecked());
    changed |= s.sortQuantity().setValue(m_form.m_pSortQuantityCheckBox->isChecked());
    // The hidden box offers no choice, so the constant is stored whatever the section held before.
    changed |= s.netDopingOption().setValue(kNetDopingByType);
    changed |= s.minimumDopingActual().setValue(m_form.m_pMinimumDopingComboBox->currentIndex() == 0);
    // The clip value is written even while its line edit is disabled, so text typed before
    // switching back to "Actual" is kept.
    changed |= s.minimumDopingClipValue().setValue(numberFromText(m_form.m_pMinimumDopingClipValueLineEdit->text()));
    changed |= s.logZero().setValue(numberFromText(m_form.m_pLogOfZeroLineEdit->text()));
    if (changed)
        s.notifySubscribers();
}

void GeneralPropPnl::revert() { readSettings(); }

void GeneralPropPnl::reload() { readSettings(); }

LegendPnl::LegendPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(trLegend("Legends"));
    m_form.mpLegendType->addItems({trLegend("Opaque"), trLegend("Transparent"), trLegend("Clear")});
    m_form.mpFunction->addItems({trLegend("Name"), trLegend("Definition")});
    // The place in this list is the stored position code, so entries must not be reordered:
    // "Bottom Right" is index 4 and is stored as 4. The last index has to stay equal to
    // kLastLegendPosition.
    const QStringList positions = {"Off",          "Top Left",     "Middle Left", "Bottom Left",
                                   "Bottom Right", "Middle Right", "Top Right"};
    for (QComboBox* box : {m_form.mpContours1, m_form.mpContours2, m_form.mpContours3, m_form.mpRegions,
                           m_form.mpGraphs, m_form.mpVectors, m_form.mpLevels})
        box->addItems(positions);
    readSettings();
}

LegendPnl::~LegendPnl() = default;

void LegendPnl::readSettings()
{
    CLegend& s = CLegend::instance();
    const int background = s.backgroundType().value();
    // A stored value other than 1 or 2 shows as index 0, "Opaque", and the next apply then stores
    // 0.
    m_form.mpLegendType->setCurrentIndex(background == 1 || background == 2 ? background : 0);
    m_form.mpFunction->setCurrentIndex(s.functionLabel().value() == 1 ? 1 : 0);
    // Codes outside 1 to 6 show as "Off": a stored 7 selects index 0, a stored 6 selects "Top
    // Right".
    auto position = [](QComboBox* box, int code) {
        box->setCurrentIndex(code >= 1 && code <= kLastLegendPosition ? code : 0);
    };
    position(m_form.mpContours1, s.contours1Position().value());
    position(m_form.mpContours2, s.contours2Position().value());
    position(m_form.mpContours3, s.contours3Position().value());
    position(m_form.mpRegions, s.regionsPosition().value());
    position(m_form.mpGraphs, s.graphsPosition().value());
    position(m_form.mpVectors, s.vectorsPosition().value());
    position(m_form.mpLevels, s.levelsPosition().value());
}

void LegendPnl::apply()
{
    CLegend& s = CLegend::instance();
    // The reverse of position in readSettings. A box without a current entry reports -1, which
    // becomes 0 here, so the cast to the enum receives only 0 to 6.
    auto code = [](QComboBox* box) {
        const int index = box->currentIndex();
        return CLegend::Position(index >= 1 && index <= kLastLegendPosition ? index : 0);
    };
    const int background = m_form.mpLegendType->currentIndex();
    bool changed = false;
    changed |= s.backgroundType().setValue(
        CLegend::BackgroundType(background == 1 || background == 2 ? background : 0));
    changed |= s.functionLabel().setValue(m_form.mpFunction->currentIndex() == 1 ? CLegend::ByDefinition
                                                                                : CLegend::ByName);
    changed |= s.contours1Position().setValue(code(m_form.mpContours1));
    changed |= s.contours2Position().setValue(code(m_form.mpContours2));
    changed |= s.contours3Position().setValue(code(m_form.mpContours3));
    changed |= s.regionsPosition().setValue(code(m_form.mpRegions));
    changed |= s.graphsPosition().setValue(code(m_form.mpGraphs));
    changed |= s.vectorsPosition().setValue(code(m_form.mpVectors));
    changed |= s.levelsPosition().setValue(code(m_form.mpLevels));
    if (changed)
        s.notifySubscribers();
}

void LegendPnl::revert() { readSettings(); }

void LegendPnl::reload() { readSettings(); }

ToolsPropPnl::ToolsPropPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(trTools("Tools"));
    // The indices of these three lists are stored as they are, so a new entry belongs at the end;
    // inserting one earlier would change the meaning of values already stored.
    m_form.mpCutline->addItems({trTools("Relative"), trTools("Absolute"), trTools("Interface")});
    m_form.mpProbe->addItems({trTools("True Value"), trTools("Log. of Value")});
    m_form.mpPannerJump->addItems(
        {trTools("Full"), trTools("Half"), trTools("Quarter"), trTools("Eighth"), trTools("Sixteenth")});
    // Set before readSettings, so the spin box limits what it is given: a stored 12 shows as 9,
    // and the next apply stores 9.
    m_form.mpMousePrec->setRange(kMinMousePrecision, kMaxMousePrecision);
    readSettings();
}

ToolsPropPnl::~ToolsPropPnl() = default;

void ToolsPropPnl::readSettings()
{
    CTools& s = CTools::instance();
    // An index beyond the list falls back to the factory default: with three cutline entries, a
    // stored 3 is replaced and a stored 2 is shown.
    setComboIndex(m_form.mpCutline, s.cutXAxis().value(), s.cutXAxis().factoryDefault());
    setComboIndex(m_form.mpProbe, s.probeImpurities().value(), s.probeImpurities().factoryDefault());
    setComboIndex(m_form.mpPannerJump, s.pannerJump().value(), s.pannerJump().factoryDefault());
    m_form.mpMousePrec->setValue(s.mousePrecision().value());
}

void ToolsPropPnl::apply()
{
    CTools& s = CTools::instance();
    bool changed = false;
    // No range check is needed here, since setComboIndex has left an existing entry selected in
    // each box.
    changed |= s.cutXAxis().setValue(m_form.mpCutline->currentIndex());
    changed |= s.probeImpurities().setValue(m_form.mpProbe->currentIndex());
    changed |= s.pannerJump().setValue(m_form.mpPannerJump->currentIndex());
    changed |= s.mousePrecision().setValue(m_form.mpMousePrec->value());
    if (changed)
        s.notifySubscribers();
}

void ToolsPropPnl::revert() { readSettings(); }

void ToolsPropPnl::reload() { readSettings(); }

} // namespace Zp5d
