// The rsm and hrx elements: written from real response-surface and HRX
// plots, through the XML writer and parser, read onto a second view.
#include <zp2d/setfile/tests/elementharness.h>

#include <zp2d/setfile/setfile2delements.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/tests/viewfixture.h>

#include <gtest/gtest.h>

using namespace Zp2d;
using namespace Zp2dTest;

namespace {

// The tests use the output y and the inputs A and B as axis names, so a rename here has to be
// carried into them.
const char* const kPlane = "RSMFILE plane\nOUTPUT y 0 1\nINPUT A 0 10 5\nINPUT B 0 1 0.5\nMODEL POLY\nLINEAR 20 1\n";
// Three columns and three data rows. The header has uneven spacing around W, while the tests name
// that column plain "W".
const char* const kTable = "L, W ,Vt\ninput:D,inputs,INPUT\n1,2,0.5\n2,2,0.7\n3,4,0.9\n";

using Writer = void (*)(Plot&, Zp5d::CXmlOutNode&);
using Reader = void (*)(const Zp5d::CXmlInNode&, View&);

// Holds two views of one file. A test sets up the plot of a, carries it over as XML and checks the
// plot of b. Both start from the same file, so a value that differs from the file's can only reach
// b through the reader. State in b lasts from one read to the next within a test, which is why the
// tests preset fields before reading.
class Surfaces : public ::testing::Test {
protected:
    // Hands its results over through a and b because the ASSERT macros return without a value and
    // so need a void function.
    void open(const char* name, const char* content, int type)
    {
        const QString file = f.write(QString::fromLatin1(name), content);
        a = f.open(file);
        b = f.open(file);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->plot()->type, type);
    }

    // Writes the plot of a into one element, parses the whole document and reads that element onto
    // b. It uses EXPECT, not ASSERT, because it returns the text. If the document does not parse
    // to exactly one child, the read is skipped and b stays as it was.
    QString copy(const char* tag, Writer write, Reader read)
    {
        const QString text = writeElement(QString::fromLatin1(tag), [&](Zp5d::CXmlOutNode& e) { write(*a->plot(), e); });
        auto root = parseDocument(text);
        EXPECT_TRUE(root && root->children().size() == 1) << text.toStdString();
        if (root && root->children().size() == 1)
            read(*root->children()[0], *b);
        return text;
    }

    // Feeds hand-written XML to b without the writer, so a test can choose the attribute order and
    // give values the writer would not produce. The result is the error the reader raised, or an
    // empty string if it raised none. "unparsed" keeps a mistake in the test's own XML apart from
    // a refusal by the reader.
    QString readText(const QString& element, Reader read)
    {
        auto root = parseElement(element);
        if (!root || root->children().size() != 1)
            return QStringLiteral("unparsed");
        return raisedBy([&] { read(*root->children()[0], *b); });
    }

    ViewFixture f;
    View* a = nullptr;
    View* b = nullptr;
};

// The bits of flags[1] that the round trips compare, 0xC0BB together. Bit 0x8 is the contour flag
// and is treated apart, since the view mode influences it.
constexpr int kAllFlags = 0x1 | 0x2 | 0x8 | 0x10 | 0x20 | 0x80 | 0x4000 | 0x8000;

// ---- rsm

TEST_F(Surfaces, RsmRoundTripsEachViewMode)
{
    open("plane.rsm", kPlane, PlotTypeRsm);
    Plot& p = *a->plot();
    RsmDisplay& r = p.display.rsm;
    Plot& q = *b->plot();
    const RsmDisplay& s = q.display.rsm;

    // One input: the flags, the list in order, every scalar.
    p.flags[1] = (p.flags[1] & ~kAllFlags) | 0x1 | 0x10 | 0x4000 | 0x8000 | 0x80;
    // Every compared bit starts set in the target, so a "false" attribute has to clear its bit. If
    // the bits started clear, a reader that ignored "false" would pass.
    q.flags[1] |= kAllFlags;
    r.mode = 0;
    r.oneD.xName = QStringLiteral("y");
    r.oneD.xLog = 1;
    r.oneD.yCount = 2;
    // B comes before A, the reverse of the file, and one is logarithmic while the other is linear.
    // The list order therefore has to survive as the order of the rsm_yaxis_log and rsm_yaxis_lin
    // attributes.
    r.oneD.yNames[0] = QStringLiteral("B");
    r.oneD.yLog[0] = 1;
    r.oneD.yNames[1] = QStringLiteral("A");
    r.oneD.yLog[1] = 0;
    r.showNormal = true;
    r.increment = 3;
    r.zLog = 1;
    r.contours.outline = true;
    // Fill and colours travel as words: 0 is written as "lines" and 4 as "reds". Increment,
    // perspective and range travel as digits.
    r.contours.fill = 0;
    r.contours.colours = 4;
    r.transform.perspective = 1;
    r.range = 0;
    QString text = copy("rsm", writeRsmElement, readRsmElement);
    // Matching the whole element also pins the attribute order. The reader applies attributes as
    // they come, so rsm_style must precede the axes, and rsm_yaxis="none" must precede the inputs
    // that fill the list. There is no show_contours in this mode.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<rsm show_mesh=\"true\" show_points=\"true\" show_lines=\"false\" show_spc=\"true\" show_range=\"false\" "
        "show_measured=\"true\" show_normal=\"true\" show_probe=\"true\" rsm_style=\"0\" rsm_increment=\"3\" "
        "rsm_xaxis_log=\"y\" rsm_yaxis=\"none\" rsm_yaxis_log=\"B\" rsm_yaxis_lin=\"A\" rsm_zscale=\"log\" "
        "rsm_contours_outline=\"true\" rsm_contours_type=\"lines\" rsm_threed_style=\"1\" rsm_range=\"0\" "
        "rsm_color=\"reds\" />")))
        << text.toStdString();
    // The contour bit is masked out because the one-input element does not carry it: q started
    // with it set and p with it clear. Of the remaining mask 0xC0B3, p has 0xC091 set, so 0x2 and
    // 0x20 must have been cleared in q.
    EXPECT_EQ(q.flags[1] & (kAllFlags & ~0x8), p.flags[1] & (kAllFlags & ~0x8));
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.oneD.xName, QStringLiteral("y"));
    EXPECT_EQ(s.oneD.xLog, 1);
    ASSERT_EQ(s.oneD.yCount, 2);
    EXPECT_EQ(s.oneD.yNames[0], QStringLiteral("B"));
    EXPECT_EQ(s.oneD.yLog[0], 1);
    EXPECT_EQ(s.oneD.yNames[1], QStringLiteral("A"));
    EXPECT_EQ(s.oneD.yLog[1], 0);
    EXPECT_TRUE(s.showNormal);
    EXPECT_EQ(s.increment, 3);
    EXPECT_EQ(s.zLog, 1);
    EXPECT_TRUE(s.contours.outline);
    EXPECT_EQ(s.contours.fill, 0);
    EXPECT_EQ(s.contours.colours, 4);
    EXPECT_EQ(s.transform.perspective, 1);
    EXPECT_EQ(s.range, 0);

    // Two inputs and the surface: contours are switched on whatever the flag.
    for (int mode : {1, 2}) {
        // Cleared on both sides in each pass. With p's bit clear, the "true" in the text can only
        // come from the mode, and q's bit would otherwise still be set from the pass before.
        p.flags[1] &= ~0x8;
        q.flags[1] &= ~0x8;
        r.mode = mode;
        // Both are bound up front so that the conditionals below can pick the target of each
        // assignment: mode 1 fills twoD and mode 2 fills threeD.
        sTwoD& two = r.twoD;
        sThreeD& three = r.threeD;
        (mode == 1 ? two.xName : three.xName) = QStringLiteral("y");
        (mode == 1 ? two.xLog : three.xLog) = 0;
        (mode == 1 ? two.yName : three.yName) = QStringLiteral("A");
        (mode == 1 ? two.yLog : three.yLog) = 1;
        // The one-input part left this at 1 on both plots, so the 0 has to be written and read to
        // arrive.
        r.zLog = 0;
        text = copy("rsm", writeRsmElement, readRsmElement);
        EXPECT_TRUE(text.contains(QStringLiteral("show_contours=\"true\""))) << mode;
        // r.showNormal is still true from the first part, so its absence shows that these modes
        // leave the attribute out.
        EXPECT_FALSE(text.contains(QStringLiteral("show_normal"))) << mode;
        EXPECT_EQ(q.flags[1] & 0x8, 0x8) << mode;
        EXPECT_EQ(s.mode, mode);
        // The plot's accessors follow the current mode, so the same checks serve twoD in the first
        // pass and threeD in the second.
        EXPECT_EQ(q.xName(), QStringLiteral("y"));
        EXPECT_EQ(q.valueAxisScale(), 0);
        EXPECT_EQ(q.yName(0), QStringLiteral("A"));
        EXPECT_EQ(q.quantityScale(0), 1);
        EXPECT_EQ(s.zLog, 0);
    }
}

TEST_F(Surfaces, RsmReaderRules)
{
    open("plane.rsm", kPlane, PlotTypeRsm);
    Plot& q = *b->plot();
    RsmDisplay& s = q.display.rsm;

    // Only the linear word gives 0. An unknown word counts as logarithmic and raises no error,
    // unlike the words for colours and contour type.
    for (const char* value : {"LINEAR", "Log", "anything"}) {
        EXPECT_EQ(readText(QStringLiteral("<rsm rsm_zscale=\"%1\" />").arg(QLatin1String(value)), readRsmElement),
                  QString());
        EXPECT_EQ(s.zLog, QLatin1String(value) == QLatin1String("LINEAR") ? 0 : 1) << value;
    }

    // An axis before the style goes to the mode the plot had.
    s.mode = 0;
    s.twoD.xName = QStringLiteral("before");
    // Attributes take effect in document order. The x axis arrives while the mode is still 0 and
    // lands in oneD, then the style switches to mode 1 and twoD keeps its name. "R" is not a name
    // in the file, yet it is stored as given.
    readText(QStringLiteral("<rsm rsm_xaxis_lin=\"R\" rsm_style=\"1\" />"), readRsmElement);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.oneD.xName, QStringLiteral("R"));
    EXPECT_EQ(s.twoD.xName, QStringLiteral("before"));

    // "none" in modes 1 and 2 puts that mode's input back to the working copy's.
    s.twoD.yName = QStringLiteral("A");
    // The previous read left the plot in mode 1, so this acts on twoD.
    readText(QStringLiteral("<rsm rsm_yaxis=\"None\" show_normal=\"true\" />"), readRsmElement);
    EXPECT_EQ(s.twoD.yName, QStringLiteral("None"));
    EXPECT_TRUE(s.showNormal); // read in any mode

    // One input: names equal but for case are one input; the list holds twenty.
    s.mode = 0;
    // "none" empties the list, A takes the first place and "a" is dropped as its duplicate. The
    // loop then offers in0 to in21, of which in0 to in18 fill the other nineteen places and the
    // last three are ignored. The element repeats attribute names, which standard XML forbids, so
    // the project's parser has to keep the repeats in order.
    QString many = QStringLiteral("<rsm rsm_yaxis=\"none\" rsm_yaxis_lin=\"A\" rsm_yaxis_log=\"a\"");
    for (int i = 0; i < kMaxResponseCurves + 2; ++i)
        many += QStringLiteral(" rsm_yaxis_lin=\"in%1\"").arg(i);
    readText(many + QStringLiteral(" />"), readRsmElement);
    EXPECT_EQ(s.oneD.yCount, kMaxResponseCurves);
    EXPECT_EQ(s.oneD.yNames[0], QStringLiteral("A"));
    EXPECT_EQ(s.oneD.yNames[kMaxResponseCurves - 1], QStringLiteral("in18"));

    // The range resets its companion flag.
    s.noSortSingle = false;
    readText(QStringLiteral("<rsm rsm_range=\"0\" />"), readRsmElement);
    EXPECT_TRUE(s.noSortSingle);
    EXPECT_EQ(s.range, 0);
}

TEST_F(Surfaces, RsmRefusesBadValuesNamingTheAttribute)
{
    open("plane.rsm", kPlane, PlotTypeRsm);
    // Near misses that a lenient conversion might accept: an empty number, a decimal for an
    // integer, a leading space, "line" for "lines", and "yes", "on" or "2" for a boolean.
    const struct {
        const char* attribute;
        const char* value;
    } cases[] = {{"rsm_style", "one"},       {"rsm_increment", ""},        {"rsm_range", "1.0"},
                 {"rsm_threed_style", " 1"}, {"show_mesh", "yes"},         {"rsm_contours_type", "line"},
                 {"rsm_color", "purple"},    {"rsm_contours_outline", "2"}, {"show_normal", "on"}};
    for (const auto& c : cases) {
        // Each element starts with a valid increment of 2, followed by the bad attribute. For
        // rsm_increment itself the attribute appears twice, and the second, empty one is refused.
        EXPECT_EQ(readText(QStringLiteral("<rsm rsm_increment=\"2\" %1=\"%2\" />")
                               .arg(QLatin1String(c.attribute), QLatin1String(c.value)),
                           readRsmElement),
                  syntaxError("rsm", c.attribute));
    }
    // What came before the bad value stays applied.
    EXPECT_EQ(b->plot()->display.rsm.increment, 2);
}

TEST_F(Surfaces, ElementsOfAnotherPlotTypeAreIgnored)
{
    open("plane.rsm", kPlane, PlotTypeRsm);
    // A copy of the display settings for all plot types, so a stray write to any of them shows up.
    // The flags lie outside this set and are compared separately.
    const PlotDisplaySet before = b->plot()->display;
    const int flags = b->plot()->flags[1];
    EXPECT_EQ(readText(QStringLiteral("<hrx show_mesh=\"true\" hrx_style=\"2\" hrx_threed_scale_x=\"3\" />"),
                       readHrxElement),
              QString());
    EXPECT_TRUE(b->plot()->display == before);
    EXPECT_EQ(b->plot()->flags[1], flags);

    const QString iv = f.ivFile(QStringLiteral("iv.dat"));
    View* xy = f.open(iv);
    ASSERT_NE(xy, nullptr);
    const PlotDisplaySet xyBefore = xy->plot()->display;
    auto root = parseElement(QStringLiteral("<rsm rsm_style=\"2\" rsm_yaxis=\"none\" />"));
    readRsmElement(*root->children()[0], *xy);
    EXPECT_TRUE(xy->plot()->display == xyBefore);
}

// ---- hrx

TEST_F(Surfaces, HrxRoundTripsEachViewMode)
{
    open("table.csv", kTable, PlotTypeHrx);
    Plot& p = *a->plot();
    HrxDisplay& h = p.display.hrx;
    Plot& q = *b->plot();
    const HrxDisplay& g = q.display.hrx;

    // One input.
    p.flags[1] = (p.flags[1] & ~kAllFlags) | 0x10 | 0x2 | 0x80;
    // Set for the same reason as in the rsm round trip: the "false" attributes must clear their
    // bits.
    q.flags[1] |= kAllFlags;
    h.mode = 0;
    h.oneD.xName = QStringLiteral("Vt");
    h.oneD.xLog = 1;
    h.oneD.yCount = 2;
    h.oneD.yNames[0] = QStringLiteral("W");
    h.oneD.yLog[0] = 0;
    h.oneD.yNames[1] = QStringLiteral("L");
    h.oneD.yLog[1] = 1;
    h.oneD.familyName = QStringLiteral("W");
    h.oneD.sortPoints = false;
    h.oneD.hideYInputs = false;
    h.contours.outline = true;
    h.contours.fill = 0;
    h.contours.colours = 9;
    QString text = copy("hrx", writeHrxElement, readHrxElement);
    EXPECT_TRUE(text.contains(QStringLiteral("hrx_zaxis_lin=\"\" "))) << text.toStdString();
    EXPECT_EQ(q.flags[1] & (kAllFlags & ~0x8), p.flags[1] & (kAllFlags & ~0x8));
    EXPECT_EQ(g.mode, 0);
    EXPECT_EQ(g.oneD.xName, QStringLiteral("Vt"));
    EXPECT_EQ(g.oneD.xLog, 1);
    ASSERT_EQ(g.oneD.yCount, 2);
    EXPECT_EQ(g.oneD.yNames[0], QStringLiteral("W"));
    EXPECT_EQ(g.oneD.yNames[1], QStringLiteral("L"));
    EXPECT_EQ(g.oneD.yLog[1], 1);
    EXPECT_EQ(g.oneD.familyName, QStringLiteral("W"));
    EXPECT_FALSE(g.oneD.sortPoints);
    EXPECT_FALSE(g.oneD.hideYInputs);
    EXPECT_TRUE(g.contours.outline);
    EXPECT_EQ(g.contours.fill, 0);
    EXPECT_EQ(g.contours.colours, 9);

    // Two inputs with custom colours and a filter.
    q.flags[1] &= ~0x8;
    h.mode = 1;
    h.twoD.xName = QStringLiteral("Vt");
    h.twoD.yName = QStringLiteral("L");
    h.twoD.yLog = 1;
    // The z name lives in threeD even when the plot shows two inputs, and is carried over in that
    // mode too.
    h.threeD.zName = QStringLiteral("W");
    h.hideXOutputs = false;
    h.hideYOutputs = true;
    h.hideZInputs = false;
    h.useCustomColours = true;
    h.redColour = QStringLiteral("L");
    h.greenColour = QStringLiteral("W");
    h.blueColour = QStringLiteral("Vt");
    h.granularity = 7;
    h.filter = true;
    h.filterColumn = 2;
    // Numbers are written with six significant digits, so 0.123456789 becomes 0.123457. The copy
    // is compared with the rounded value, not with the one set here.
    h.filterValue = 0.123456789;
    text = copy("hrx", writeHrxElement, readHrxElement);
    EXPECT_TRUE(text.contains(QStringLiteral("hrx_filter_value=\"0.123457\""))) << text.toStdString();
    EXPECT_EQ(q.flags[1] & 0x8, 0x8);
    EXPECT_EQ(g.mode, 1);
    EXPECT_EQ(g.twoD.xName, QStringLiteral("Vt"));
    EXPECT_EQ(g.twoD.yName, QStringLiteral("L"));
    EXPECT_EQ(g.twoD.yLog, 1);
    EXPECT_EQ(g.threeD.zName, QStringLiteral("W"));
    EXPECT_FALSE(g.hideXOutputs);
    EXPECT_TRUE(g.hideYOutputs);
    EXPECT_FALSE(g.hideZInputs);
    EXPECT_TRUE(g.useCustomColours);
    EXPECT_EQ(g.redColour, QStringLiteral("L"));
    EXPECT_EQ(g.greenColour, QStringLiteral("W"));
    EXPECT_EQ(g.blueColour, QStringLiteral("Vt"));
    EXPECT_EQ(g.granularity, 7);
    EXPECT_TRUE(g.filter);
    EXPECT_EQ(g.filterColumn, 2);
    EXPECT_DOUBLE_EQ(g.filterValue, 0.123457);

    // The surface: the 3D transform to six digits and a logarithmic z axis.
    h.mode = 2;
    h.threeD.xName = QStringLiteral("Vt");
    h.threeD.yName = QStringLiteral("W");
    h.threeD.zName = QStringLiteral("L");
    h.threeD.zLog = 1;
    h.transform.perspective = 1;
    h.transform.factors = {1.5, 2.0, 0.25};
    // Six significant digits, not six decimals: 30.1234567 arrives as 30.1235, while -20 is
    // unchanged.
    h.transform.view = {10.0, -20.0, 30.1234567};
    text = copy("hrx", writeHrxElement, readHrxElement);
    EXPECT_TRUE(text.contains(QStringLiteral("hrx_zaxis_log=\"L\""))) << text.toStdString();
    EXPECT_EQ(g.mode, 2);
    EXPECT_EQ(q.xName(), QStringLiteral("Vt"));
    EXPECT_EQ(q.yName(0), QStringLiteral("W"));
    EXPECT_EQ(q.zName(), QStringLiteral("L"));
    EXPECT_EQ(g.threeD.zLog, 1);
    EXPECT_EQ(g.transform.perspective, 1);
    EXPECT_DOUBLE_EQ(g.transform.factors.x, 1.5);
    EXPECT_DOUBLE_EQ(g.transform.factors.z, 0.25);
    EXPECT_DOUBLE_EQ(g.transform.view.y, -20.0);
    EXPECT_DOUBLE_EQ(g.transform.view.z, 30.1235);
}

TEST_F(Surfaces, HrxReaderRules)
{
    open("table.csv", kTable, PlotTypeHrx);
    Plot& q = *b->plot();
    HrxDisplay& g = q.display.hrx;

    // The style turns contours on; a later show_contours wins.
    q.flags[1] |= 0x8;
    // Here "false" clears the bit and the style that follows sets it again. In the second read the
    // order is reversed, so "false" has the last word.
    readText(QStringLiteral("<hrx show_contours=\"false\" hrx_style=\"1\" />"), readHrxElement);
    EXPECT_EQ(q.flags[1] & 0x8, 0x8);
    readText(QStringLiteral("<hrx hrx_style=\"2\" show_contours=\"false\" />"), readHrxElement);
    EXPECT_EQ(q.flags[1] & 0x8, 0);

    // Missing triple components become 0.
    g.transform.factors = {5, 5, 5};
    g.transform.view = {7, 7, 7};
    readText(QStringLiteral("<hrx hrx_threed_scale_x=\"3\" />"), readHrxElement);
    EXPECT_EQ(g.transform.factors, (GRF3DCoord{3, 0, 0}));
    EXPECT_EQ(g.transform.view, (GRF3DCoord{7, 7, 7}));

    // A colour name alone applies the colour group with the custom flag off;
    // the drawing's colour indices go back to -1.
    g.useCustomColours = true;
    // These values differ from what the group falls back to, so the reset shows: one colour
    // attribute sends the indices from 4 to -1 and the granularity from 9 to 5.
    g.redIndex = g.greenIndex = g.blueIndex = 4;
    g.granularity = 9;
    readText(QStringLiteral("<hrx hrx_red_color=\"Vt\" />"), readHrxElement);
    EXPECT_FALSE(g.useCustomColours);
    EXPECT_EQ(g.redColour, QStringLiteral("Vt"));
    EXPECT_EQ(g.redIndex, -1);
    EXPECT_EQ(g.blueIndex, -1);
    EXPECT_EQ(g.granularity, 5);
    // The filter likewise.
    readText(QStringLiteral("<hrx hrx_filter_column=\"1\" />"), readHrxElement);
    EXPECT_FALSE(g.filter);
    EXPECT_EQ(g.filterColumn, 1);
}

TEST_F(Surfaces, HrxRefusesBadValuesAndSkipsTheDeferredGroups)
{
    open("table.csv", kTable, PlotTypeHrx);
    // "bad" is invalid for each of these, whether a number, a boolean or a fixed word is expected,
    // and the error must name the attribute that held it.
    const char* const attributes[] = {"hrx_style",        "hrx_threed_style",  "hrx_granularity",   "hrx_filter_column",
                                      "hrx_filter_value", "hrx_threed_scale_x", "hrx_threed_scale_y", "hrx_threed_scale_z",
                                      "hrx_threed_view_x", "hrx_threed_view_y", "hrx_threed_view_z", "hrx_sort_points",
                                      "hrx_contours_type", "hrx_color",         "show_probe"};
    for (const char* attribute : attributes) {
        EXPECT_EQ(readText(QStringLiteral("<hrx %1=\"bad\" />").arg(QLatin1String(attribute)), readHrxElement),
                  syntaxError("hrx", attribute));
    }
    HrxDisplay& g = b->plot()->display.hrx;
    g.granularity = 5;
    g.transform.factors = {1, 1, 1};
    // The granularity and the scale come before the bad value but belong to groups applied only
    // after all attributes have been read, so they stay at 5 and 1, 1, 1. The contour outline is
    // applied at once and survives the error. Moving a group's assignment into the attribute loop
    // would break this.
    EXPECT_EQ(readText(QStringLiteral("<hrx hrx_granularity=\"8\" hrx_threed_scale_x=\"2\" hrx_contours_outline=\"true\" "
                                      "hrx_filter_value=\"x\" />"),
                       readHrxElement),
              syntaxError("hrx", "hrx_filter_value"));
    EXPECT_TRUE(g.contours.outline);
    EXPECT_EQ(g.granularity, 5);
    EXPECT_EQ(g.transform.factors, (GRF3DCoord{1, 1, 1}));
}

} // namespace
