// The General, Legends and Tools pages: numbers typed as text must be read in
// one fixed syntax (anything else is 0), positions and indices the boxes
// cannot show must come back as values of their lists, and each page must
// announce only its own section.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/settings/general.h>
#include <framework/preferences/settingspanels.h>
#include <framework/settings/tools.h>

#include <cmath>
#include <limits>

using namespace Zp5d;
using namespace Zp5d::Test;
using namespace Zp5d::Settings;

namespace {

using SettingsPanelsTest = PrefsTest;

// Compares the bare forms with the finished pages, since the pages change what setupUi builds: the
// net doping box has two entries in the form, but one entry and no visibility on the page.
TEST_F(SettingsPanelsTest, TheFormsAndTheFactoryValues)
{
    QWidget host;
    Ui::GeneralPropPnlBase g;
    g.setupUi(&host);
    EXPECT_EQ(g.m_pNetDopingOptionComboBox->count(), 2);
    EXPECT_EQ(g.m_pNetDopingOptionComboBox->itemText(1), QStringLiteral("n/p types"));
    EXPECT_EQ(g.mpLogZeroLbl->buddy(), g.m_pLogOfZeroLineEdit);
    QWidget legendHost;
    Ui::LegendPnlBase l;
    l.setupUi(&legendHost);
    EXPECT_EQ(l.mpContours1->iconSize(), QSize(32, 32));
    EXPECT_EQ(l.mpContours1Lbl->buddy(), l.mpContours1);
    EXPECT_NE(l.mpLegendType->iconSize(), QSize(32, 32));

    GeneralPropPnl general(nullptr);
    auto& f = general.form();
    EXPECT_FALSE(f.m_pRememberCheckBox->isChecked());
    EXPECT_TRUE(f.m_pSortQuantityCheckBox->isChecked());
    EXPECT_TRUE(f.m_pNetDopingOptionComboBox->isHidden());
    EXPECT_EQ(f.m_pNetDopingOptionComboBox->count(), 1);
    EXPECT_EQ(f.m_pMinimumDopingComboBox->currentText(), QStringLiteral("Actual"));
    // The factory mode is "Actual", which uses no clip value, so the field is disabled though it
    // still shows the stored number.
    EXPECT_FALSE(f.m_pMinimumDopingClipValueLineEdit->isEnabled());
    // The two number fields are formatted differently: the clip value has six fixed decimals,
    // while the log of zero is written in its shortest general form.
    EXPECT_EQ(f.m_pMinimumDopingClipValueLineEdit->text(), QStringLiteral("12.000000"));
    EXPECT_EQ(f.m_pLogOfZeroLineEdit->text(), QStringLiteral("0"));

    LegendPnl legend(nullptr);
    // Boxes and expected texts are matched by index, so both lists must keep the same order; the
    // index printed on failure identifies the box.
    const QList<QComboBox*> positions = {legend.form().mpContours1, legend.form().mpContours2,
                                         legend.form().mpContours3, legend.form().mpRegions,
                                         legend.form().mpGraphs,    legend.form().mpVectors,
                                         legend.form().mpLevels};
    const QStringList shown = {"Bottom Left", "Top Left",  "Top Right",  "Bottom Right",
                               "Top Right",   "Top Right", "Middle Left"};
    for (int i = 0; i < positions.size(); ++i)
        EXPECT_EQ(positions[i]->currentText(), shown[i]) << i;
    EXPECT_EQ(legend.form().mpLegendType->currentText(), QStringLiteral("Transparent"));
    EXPECT_EQ(legend.form().mpFunction->currentText(), QStringLiteral("Name"));

    ToolsPropPnl tools(nullptr);
    EXPECT_EQ(tools.form().mpCutline->currentText(), QStringLiteral("Relative"));
    EXPECT_EQ(tools.form().mpProbe->currentText(), QStringLiteral("True Value"));
    EXPECT_EQ(tools.form().mpPannerJump->currentText(), QStringLiteral("Quarter"));
    EXPECT_EQ(tools.form().mpMousePrec->value(), 3);
}

TEST_F(SettingsPanelsTest, NumbersAreReadInOneSyntaxAndAnythingElseIsZero)
{
    // The rejected texts cover unfinished numbers ("-", "1e"), a decimal comma, a leading space,
    // hexadecimal, the words for non-finite values, and "1e999", which is too large for a double.
    // The comparison is exact, so accepted texts must give the nearest double.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12", 12.0},     {"-30", -30.0}, {"+1.5e3", 1500.0}, {".5", 0.5},  {"1e-20", 1e-20},
                 {"", 0.0},        {"-", 0.0},     {"1e", 0.0},        {"1,5", 0.0}, {"nan", 0.0},
                 {"inf", 0.0},     {" 3", 0.0},    {"1e999", 0.0},     {"0x10", 0.0}};
    for (const auto& c : cases)
        EXPECT_EQ(GeneralPropPnl::numberFromText(QLatin1String(c.text)), c.value) << c.text;
}

TEST_F(SettingsPanelsTest, TheLogOfZeroShowsInGeneralNotation)
{
    // The expected texts follow printf's %g with six significant digits: 1234567 is rounded to
    // 1.23457e+06, and 0.00001 switches to an exponent because it is below 0.0001.
    const struct {
        double value;
        const char* text;
    } cases[] = {{-30, "-30"}, {0.00001, "1e-05"}, {1234567, "1.23457e+06"}, {0.5, "0.5"}, {1e-20, "1e-20"}};
    for (const auto& c : cases) {
        CGeneral::instance().logZero().value() = c.value;
        // A new page is built for each value because the field is filled on construction.
        GeneralPropPnl general(nullptr);
        EXPECT_EQ(general.form().m_pLogOfZeroLineEdit->text(), QLatin1String(c.text)) << c.value;
    }
}

TEST_F(SettingsPanelsTest, TheClipValueIsEditableOnlyWhenClippingAndStoredEitherWay)
{
    GeneralPropPnl general(nullptr);
    auto& f = general.form();
    f.m_pMinimumDopingComboBox->setCurrentIndex(1);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal the page
    // reacts to is sent by hand.
    emit f.m_pMinimumDopingComboBox->activated(1);
    EXPECT_TRUE(f.m_pMinimumDopingClipValueLineEdit->isEnabled());
    // Going back to the stored mode must also disable the field again, not just reset the box.
    general.revert();
    EXPECT_EQ(f.m_pMinimumDopingComboBox->currentText(), QStringLiteral("Actual"));
    EXPECT_FALSE(f.m_pMinimumDopingClipValueLineEdit->isEnabled());

    // The field is disabled at this point, yet its text is still stored: an empty text reads as 0,
    // which replaces the factory value 12 and therefore causes a notice.
    f.m_pMinimumDopingClipValueLineEdit->clear();
    CNoticeRecorder notices;
    general.apply();
    EXPECT_EQ(CGeneral::instance().minimumDopingClipValue().value(), 0.0);
    EXPECT_EQ(notices.log, std::vector<std::string>{"CGeneral"});
}

// Values outside the lists are put into the store, then checked twice: first for what the boxes
// show, then for what apply writes back. Position 7 shows as "Off" and is stored as Off; precision
// 12 is cut to the box's maximum of 9.
TEST_F(SettingsPanelsTest, StoredValuesTheBoxesCannotShowComeBackAsListValues)
{
    CGeneral::instance().netDopingOption().setValue(0);
    // NaN compares unequal to everything, itself included, so the page has to replace it; the
    // stored result is 0.
    CGeneral::instance().logZero().setValue(std::numeric_limits<double>::quiet_NaN());
    CLegend& legend = CLegend::instance();
    legend.contours1Position().value() = CLegend::Position(7);
    legend.levelsPosition().value() = CLegend::Position(-1);
    legend.backgroundType().value() = CLegend::BackgroundType(3);
    legend.functionLabel().value() = CLegend::FunctionLabel(4);
    CTools& tools = CTools::instance();
    tools.mousePrecision().setValue(12);
    // A jump of 11 matches no entry and falls back to "Quarter", whose stored value is 2, so the
    // value written is not simply the nearest limit.
    tools.pannerJump().setValue(11);
    tools.cutXAxis().setValue(-2);
    GeneralPropPnl generalPage(nullptr);
    LegendPnl legendPage(nullptr);
    ToolsPropPnl toolsPage(nullptr);
    EXPECT_EQ(legendPage.form().mpContours1->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(legendPage.form().mpLevels->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(legendPage.form().mpLegendType->currentText(), QStringLiteral("Opaque"));
    EXPECT_EQ(toolsPage.form().mpMousePrec->value(), 9);
    EXPECT_EQ(toolsPage.form().mpPannerJump->currentText(), QStringLiteral("Quarter"));
    EXPECT_EQ(toolsPage.form().mpCutline->currentText(), QStringLiteral("Relative"));
    // Subscribed after the store was prepared, so the log holds just what the three apply calls
    // cause.
    CNoticeRecorder notices;
    generalPage.apply();
    legendPage.apply();
    toolsPage.apply();
    EXPECT_EQ(notices.log, (std::vector<std::string>{"CGeneral", "CLegend", "CTools"}));
    // The page offers a single net doping entry, which stands for 1, so a stored 0 becomes 1.
    EXPECT_EQ(CGeneral::instance().netDopingOption().value(), 1);
    EXPECT_EQ(CGeneral::instance().logZero().value(), 0.0);
    EXPECT_EQ(legend.contours1Position().value(), CLegend::Off);
    EXPECT_EQ(legend.levelsPosition().value(), CLegend::Off);
    EXPECT_EQ(legend.backgroundType().value(), CLegend::Opaque);
    EXPECT_EQ(legend.functionLabel().value(), CLegend::ByName);
    EXPECT_EQ(tools.mousePrecision().value(), 9);
    EXPECT_EQ(tools.pannerJump().value(), 2);
    EXPECT_EQ(tools.cutXAxis().value(), 0);
    // The lower limit is checked on the existing page: reload takes the 0 from the store, the box
    // raises it to 1, and apply writes that.
    tools.mousePrecision().setValue(0);
    toolsPage.reload();
    toolsPage.apply();
    EXPECT_EQ(tools.mousePrecision().value(), 1);
}

TEST_F(SettingsPanelsTest, EachPageAnnouncesItsOwnSectionOnlyOnce)
{
    GeneralPropPnl general(nullptr);
    LegendPnl legend(nullptr);
    ToolsPropPnl tools(nullptr);
    CNoticeRecorder notices;
    // The first round applies untouched pages, where the boxes hold the factory values, so nothing
    // differs and nothing may be announced.
    general.apply();
    legend.apply();
    tools.apply();
    EXPECT_TRUE(notices.log.empty());
    // No activated signal is sent here, so apply has to read the boxes themselves. Index 5 stands
    // for MiddleRight and 0 for Off in the position lists.
    legend.form().mpRegions->setCurrentIndex(5);
    legend.form().mpGraphs->setCurrentIndex(0);
    legend.form().mpFunction->setCurrentIndex(1);
    legend.form().mpLegendType->setCurrentIndex(2);
    general.apply();
    legend.apply();
    tools.apply();
    // Four changed fields give one notice, because the section is announced once per apply and not
    // once per field. The other two pages were applied again and stay silent.
    EXPECT_EQ(notices.log, std::vector<std::string>{"CLegend"});
    EXPECT_EQ(CLegend::instance().regionsPosition().value(), CLegend::MiddleRight);
    EXPECT_EQ(CLegend::instance().graphsPosition().value(), CLegend::Off);
    EXPECT_EQ(CLegend::instance().functionLabel().value(), CLegend::ByDefinition);
    EXPECT_EQ(CLegend::instance().backgroundType().value(), CLegend::Clear);
}

} // namespace
