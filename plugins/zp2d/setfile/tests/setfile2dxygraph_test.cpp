// The xygraph element: written from a real xy graph, through the XML writer
// and parser, read onto a second view of the same data.
#include <zp2d/setfile/tests/elementharness.h>

#include <zp2d/setfile/setfile2delements.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/plugin2d.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/view/tests/viewfixture.h>

#include <framework/journal/journal.h>

#include <gtest/gtest.h>

using namespace Zp2d;
using namespace Zp2dTest;

namespace {

// Looks the name up in the quantity tables by name and gives back the id found. SetUp asserts that
// the three names used below do not give -1, so the tests can use their ids unchecked.
int eid(const char* name)
{
    ElectricalInfo info;
    info.name = QString::fromLatin1(name);
    info.resolve(ByName);
    return info.id;
}

// Holds two views of one data file: a is the graph that gets written, b the one that is read onto.
// Both hang on the plug-in in f, so they share one shift table and one mixed-axis list, and
// entries there are told apart by their plot pointer.
class XyGraphElement : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = f.ivFile("iv.dat");
        a = f.open(file);
        b = f.open(file);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->plot()->type, PlotTypeXY);
        ASSERT_NE(eid("Vg"), -1);
        ASSERT_NE(eid("Id1"), -1);
        ASSERT_NE(eid("Id2"), -1);
    }

    // The table belongs to the plug-in's monitor, not to a view. A test that counts or finds
    // entries has to filter by plot, because a's and b's shifts sit side by side.
    CoordShiftTable& shifts() { return *f.plugin->monitor()->shiftTable; }

    // a's element, written, parsed and read onto b; the document text.
    QString copyAToB()
    {
        // The element is filled from a's plot as it stands at the call, so a test sets up the plot
        // and the shifts first and copies afterwards.
        const QString text = writeElement(QStringLiteral("xygraph"), [this](Zp5d::CXmlOutNode& element) {
            writeXyGraphElement(*a->plot(), shifts(), element);
        });
        auto root = parseDocument(text);
        // EXPECT is used because ASSERT needs a function returning void, and this one returns the
        // text. The same condition is tested again below so that a failed parse does not lead to
        // indexing a child that is not there.
        EXPECT_TRUE(root && root->children().size() == 1) << text.toStdString();
        if (root && root->children().size() == 1)
            readXyGraphElement(*root->children()[0], *b);
        return text;
    }

    // Reads hand-written element text onto the given view, or onto b when none is given. A failed
    // ASSERT here leaves just this helper; the calling test runs on.
    void read(const QString& elementText, View* view = nullptr)
    {
        auto root = parseElement(elementText);
        ASSERT_TRUE(root && root->children().size() == 1) << elementText.toStdString();
        readXyGraphElement(*root->children()[0], view ? *view : *b);
    }

    ViewFixture f;
    QString file;
    View* a = nullptr;
    View* b = nullptr;
};

TEST_F(XyGraphElement, CartesianGraphRoundTripsEverySavedValue)
{
    Plot& p = *a->plot();
    // Sets one saved flag and clears the other, so that both directions are tested: b starts with
    // 0x20 set further down and has to lose it.
    p.flags[1] = (p.flags[1] | 0x10) & ~0x20;
    Cart& c = p.display.xy.cart;
    p.display.xy.convert = true;
    c.xQuantity = eid("Id1");
    c.xLog = 1;
    c.yCount = 3;
    c.yQuantity = {};
    c.yQuantity[0] = eid("Vg");
    c.yQuantity[1] = eid("Id2");
    c.yQuantity[2] = eid("Id1");
    // Log and side together choose each curve's attribute name: log 1 on side 0 gives
    // xyg_yaxis_log_left, log 0 on side 1 gives xyg_yaxis_lin_right. Curves 0 and 2 therefore use
    // the same attribute name twice in one element, and the order of the attributes carries the
    // order of the curves.
    c.yLog[0] = 1;
    c.yLog[1] = 0;
    c.yLog[2] = 1;
    c.ySide[0] = 0;
    c.ySide[1] = 1;
    c.ySide[2] = 0;
    c.yScale = 2;
    c.group = eid("Id2");
    c.cie = true;
    shifts().add(&p, QStringLiteral("Id2"), QStringLiteral("x*2"), QStringLiteral("y+1"));
    // Two entries that must not travel: this one comes second for a name that already has a shift,
    // and the next names a quantity that is not among the curves.
    shifts().add(&p, QStringLiteral("Id2"), QStringLiteral("shadowed"), QString());
    shifts().add(&p, QStringLiteral("Gone"), QStringLiteral("x"), QStringLiteral("y"));

    // Gives b the opposite of what a has, so the check on the 0x30 mask fails if the reader sets
    // flags without clearing them.
    b->plot()->flags[1] |= 0x20;
    const QString text = copyAToB();
    // Compares the whole element, since the order matters too: the scale and x axis come first,
    // then "none" to empty the reader's list, then the curves in their order, then the group.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<cartesian xyg_yaxis_scale=\"all\" xyg_xaxis_log=\"Id1\" xyg_yaxis=\"none\" xyg_yaxis_log_left=\"Vg\" "
        "xyg_yaxis_lin_right=\"Id2\" xyg_yaxis_log_left=\"Id1\" xyg_group=\"Id2\" xyg_cie=\"true\" />")))
        << text.toStdString();

    const Plot& q = *b->plot();
    const Cart& d = q.display.xy.cart;
    // Masks out the two flags in question; 0x10 means the first arrived set and the second was
    // cleared, whatever the other bits hold.
    EXPECT_EQ(q.flags[1] & 0x30, 0x10);
    EXPECT_EQ(q.display.xy.coordinates, 0);
    EXPECT_TRUE(q.display.xy.convert);
    EXPECT_EQ(d.xQuantity, c.xQuantity);
    EXPECT_EQ(d.xLog, 1);
    ASSERT_EQ(d.yCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.yQuantity[size_t(i)], c.yQuantity[size_t(i)]) << i;
        EXPECT_EQ(d.yLog[size_t(i)], c.yLog[size_t(i)]) << i;
        EXPECT_EQ(d.ySide[size_t(i)], c.ySide[size_t(i)]) << i;
    }
    EXPECT_EQ(d.yScale, 2);
    EXPECT_EQ(d.group, c.group);
    EXPECT_TRUE(d.cie);

    // Only the listed curve's first entry is saved.
    const CoordShiftEntry* e = shifts().find(&q, QStringLiteral("Id2"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->xFormula, QStringLiteral("x*2"));
    EXPECT_EQ(e->yFormula, QStringLiteral("y+1"));
    // Counts b's entries on their own, because a's three remain in the shared table. One entry
    // proves that neither the shadowed shift nor the one for "Gone" was copied.
    int entriesOfB = 0;
    for (const CoordShiftEntry& entry : shifts().entries())
        entriesOfB += entry.plot == &q;
    EXPECT_EQ(entriesOfB, 1);

    // The mixed axes are settled: the last left curve is logarithmic, the right one linear.
    QtZpApp& app = *f.plugin->monitor();
    EXPECT_TRUE(app.pendingMixedAxis.empty());
    // Asserted before the loop, which would otherwise pass without checking anything if b's plot
    // had no entry.
    ASSERT_TRUE(app.hasMixedAxis(&q));
    for (const MixedAxisEntry& m : app.mixedAxis) {
        if (m.plot == &q) {
            EXPECT_EQ(m.leftScale, 1);
            EXPECT_EQ(m.rightScale, 0);
        }
    }
}

TEST_F(XyGraphElement, CommonScalesAndUnknownQuantitiesRoundTrip)
{
    Plot& p = *a->plot();
    Cart& c = p.display.xy.cart;
    // An id without a quantity is written as "(unknown electricals)" and comes back as -1, so this
    // value is deliberately not preserved by the round trip.
    c.xQuantity = 99999; // names nothing
    c.xLog = 0;
    c.yCount = 2;
    c.yQuantity[0] = eid("Id1");
    c.yQuantity[1] = eid("Id2");
    c.ySide[0] = 0; // all on the left: written as single-axis curves
    c.ySide[1] = 0;
    c.yLog[0] = 0;
    c.yLog[1] = 0;
    c.group = -1;
    // The log flags stay 0 in both passes, so the attribute name here follows yScale: mode 0
    // writes xyg_yaxis_lin and mode 1 writes xyg_yaxis_log. The second pass reads over the result
    // of the first.
    for (int mode : {0, 1}) {
        c.yScale = mode;
        const QString text = copyAToB();
        EXPECT_TRUE(text.contains(QStringLiteral("xyg_xaxis_lin=\"(unknown electricals)\""))) << text.toStdString();
        EXPECT_TRUE(text.contains(mode ? QStringLiteral("xyg_yaxis_log=\"Id1\"") : QStringLiteral("xyg_yaxis_lin=\"Id1\"")));
        EXPECT_FALSE(text.contains(QStringLiteral("_left")));
        const Cart& d = b->plot()->display.xy.cart;
        EXPECT_EQ(d.yScale, mode);
        EXPECT_EQ(d.xQuantity, -1);
        EXPECT_EQ(d.group, -1);
        ASSERT_EQ(d.yCount, 2);
        // Side 0 on both curves is not kept: the single-axis attribute carries no side, and the
        // reader gives -1.
        EXPECT_EQ(d.ySide[0], -1);
        EXPECT_EQ(d.ySide[1], -1);
        EXPECT_EQ(b->plot()->quantityScale(1), mode);
    }
}

TEST_F(XyGraphElement, PolarAndSmithChartsRoundTripWithoutShifts)
{
    Plot& p = *a->plot();
    const int ids[] = {eid("Vg"), eid("Id1"), eid("Id2")};
    // A shift for a quantity that both charts use. It must still be left out of the text, which
    // the two checks for coord_coord_shift confirm.
    shifts().add(&p, QStringLiteral("Id1"), QStringLiteral("x"), QStringLiteral("y"));

    p.display.xy.coordinates = 1;
    Polar& polar = p.display.xy.polar;
    // Rotates through three ids over four slots: the angles are Vg, Id1, Id2, Vg and the radii
    // Id1, Id2, Vg, Id1. The two differ in every slot, so swapped or shifted attributes would
    // show.
    for (int i = 0; i < 4; ++i) {
        polar.angle[size_t(i)] = ids[i % 3];
        polar.radius[size_t(i)] = ids[(i + 1) % 3];
    }
    polar.show = 3;
    polar.angleStep = 45;
    QString text = copyAToB();
    EXPECT_FALSE(text.contains(QStringLiteral("coord_coord_shift")));
    EXPECT_TRUE(text.contains(QStringLiteral("<polar xyg_polar_a0=\"Vg\" xyg_polar_r0=\"Id1\" xyg_polar_a1=")));
    const Polar& bp = b->plot()->display.xy.polar;
    EXPECT_EQ(b->plot()->display.xy.coordinates, 1);
    EXPECT_EQ(bp.angle, polar.angle);
    EXPECT_EQ(bp.radius, polar.radius);
    EXPECT_EQ(bp.show, 3);
    EXPECT_EQ(bp.angleStep, 45);

    // Uses the same pair of views again: b is polar from the first copy and has to change to type
    // 2.
    p.display.xy.coordinates = 2;
    Smith& smith = p.display.xy.smith;
    for (int i = 0; i < 4; ++i) {
        smith.resistance[size_t(i)] = ids[(i + 2) % 3];
        smith.reactance[size_t(i)] = ids[i % 3];
    }
    smith.show = 2;
    // Both numbers have more digits than the writer keeps. Six significant digits are written, so
    // 0.000123456789 becomes 0.000123457, and b is compared with the rounded value, not with a's.
    smith.angle = 3.14159265;
    smith.decrement = 0.000123456789;
    text = copyAToB();
    EXPECT_FALSE(text.contains(QStringLiteral("coord_coord_shift")));
    EXPECT_TRUE(text.contains(QStringLiteral("xyg_smith_angle=\"3.14159\" xyg_smith_decr=\"0.000123457\"")))
        << text.toStdString();
    const Smith& bs = b->plot()->display.xy.smith;
    EXPECT_EQ(b->plot()->display.xy.coordinates, 2);
    EXPECT_EQ(bs.resistance, smith.resistance);
    EXPECT_EQ(bs.reactance, smith.reactance);
    EXPECT_EQ(bs.show, 2);
    EXPECT_DOUBLE_EQ(bs.angle, 3.14159);
    EXPECT_DOUBLE_EQ(bs.decrement, 0.000123457);
}

TEST_F(XyGraphElement, ReaderRulesOnHandWrittenElements)
{
    // The cases below run on the same plot and build on each other, so some of the expected values
    // come from an earlier read. Changing their order changes the results.
    Plot& q = *b->plot();
    // No type: a polar graph with conversion becomes Cartesian without it.
    q.display.xy.coordinates = 1;
    q.display.xy.convert = true;
    read(QStringLiteral("<xygraph show_points=\"false\" />"));
    EXPECT_EQ(q.display.xy.coordinates, 0);
    EXPECT_FALSE(q.display.xy.convert);

    // The same quantity twice gives one curve; scale words ignore case.
    read(QStringLiteral("<xygraph><cartesian xyg_yaxis=\"NONE\" xyg_yaxis_lin=\"Id1\" xyg_yaxis_lin=\"id1\" "
                        "xyg_yaxis_scale=\"LOG\" /></xygraph>"));
    EXPECT_EQ(q.display.xy.cart.yCount, 1);
    EXPECT_EQ(q.display.xy.cart.yScale, 1);
    // "each" gives the same scale value, 2, that the writer puts out as "all".
    read(QStringLiteral("<xygraph><cartesian xyg_yaxis_scale=\"each\" /></xygraph>"));
    EXPECT_EQ(q.display.xy.cart.yScale, 2);
    // Any other xyg_yaxis value leaves the list alone.
    read(QStringLiteral("<xygraph><cartesian xyg_yaxis=\"Id2\" /></xygraph>"));
    EXPECT_EQ(q.display.xy.cart.yCount, 1);

    // "bias" names the voltage of that bias when it is known, else the name as written.
    ElectricalInfo::add(7001, QStringLiteral("Gate Voltage"), QStringLiteral("V"));
    // No "Drain Voltage" is registered, so "Drain bias" falls back to its own name and gives 7002,
    // while "Gate bias" turns into "Gate Voltage", 7001. "Source bias" matches neither way, but
    // still takes a curve slot with the id -1.
    ElectricalInfo::add(7002, QStringLiteral("Drain bias"), QStringLiteral("V"));
    read(QStringLiteral("<xygraph><cartesian xyg_xaxis_lin=\"Gate bias\" xyg_yaxis=\"none\" "
                        "xyg_yaxis_lin=\"Drain bias\" xyg_yaxis_log=\"Source bias\" xyg_group=\"Gate bias\" /></xygraph>"));
    EXPECT_EQ(q.display.xy.cart.xQuantity, 7001);
    ASSERT_EQ(q.display.xy.cart.yCount, 2);
    EXPECT_EQ(q.display.xy.cart.yQuantity[0], 7002);
    EXPECT_EQ(q.display.xy.cart.yQuantity[1], -1);
    EXPECT_EQ(q.display.xy.cart.group, -1); // the group name is taken as written

    // More curves than the graph holds: the extra ones are dropped.
    QString many = QStringLiteral("<xygraph><cartesian xyg_yaxis=\"none\"");
    // Every name gets its own quantity, since repeated ones would fold into one curve and never
    // reach the limit.
    for (int i = 0; i < kMaxXYCurves + 3; ++i) {
        ElectricalInfo::add(8000 + i, QStringLiteral("Q%1").arg(i), QStringLiteral("A"));
        many += QStringLiteral(" xyg_yaxis_lin=\"Q%1\"").arg(i);
    }
    read(many + QStringLiteral(" /></xygraph>"));
    EXPECT_EQ(q.display.xy.cart.yCount, kMaxXYCurves);
    // The last slot holds the last name that fitted, which shows that the surplus is cut from the
    // end and does not overwrite earlier curves.
    EXPECT_EQ(q.display.xy.cart.yQuantity[kMaxXYCurves - 1], 8000 + kMaxXYCurves - 1);

    // A polar child with only its options resets the spacing to the default.
    q.display.xy.polar.angleStep = 45;
    read(QStringLiteral("<xygraph xyg_type=\"1\"><polar xyg_polar_show=\"1\" /></xygraph>"));
    EXPECT_EQ(q.display.xy.polar.angleStep, 30);
    EXPECT_EQ(q.display.xy.polar.show, 1);

    // Two shifts for one name: both are added, the first one read wins.
    read(QStringLiteral("<xygraph><coord_coord_shift coord_elec_name=\"Id1\" coord_x_formula=\"x+1\" "
                        "coord_lev_name=\"ignored\" />"
                        "<coord_coord_shift coord_elec_name=\"Id1\" coord_x_formula=\"x+2\" coord_y_formula=\"y\" />"
                        "</xygraph>"));
    int added = 0;
    for (const CoordShiftEntry& e : shifts().entries())
        added += e.plot == &q && e.name == QLatin1String("Id1");
    EXPECT_EQ(added, 2);
    EXPECT_EQ(shifts().xFormula(&q, QStringLiteral("Id1")), QStringLiteral("x+1"));
    EXPECT_EQ(shifts().yFormula(&q, QStringLiteral("Id1")), QString());
}

TEST_F(XyGraphElement, BadNumbersNameTheElementAndAttributeAndKeepWhatWasApplied)
{
    // Each row pairs an element holding one bad value with the attribute that the error has to
    // name. The values cover words for numbers, a fraction for a choice and a decimal comma.
    struct Case {
        const char* element;
        const char* attribute;
    } cases[] = {
        {"<xygraph xyg_type=\"polar\" />", "xyg_type"},
        {"<xygraph show_lines=\"yes\" />", "show_lines"},
        {"<xygraph><polar xyg_polar_angle=\"thirty\" /></xygraph>", "xyg_polar_angle"},
        {"<xygraph><polar xyg_polar_show=\"1.5\" /></xygraph>", "xyg_polar_show"},
        {"<xygraph><smith xyg_smith_show=\"\" /></xygraph>", "xyg_smith_show"},
        {"<xygraph><smith xyg_smith_angle=\"four\" /></xygraph>", "xyg_smith_angle"},
        {"<xygraph><smith xyg_smith_decr=\"0,5\" /></xygraph>", "xyg_smith_decr"},
        {"<xygraph><cartesian xyg_cie=\"maybe\" /></xygraph>", "xyg_cie"},
    };
    for (const Case& c : cases) {
        auto root = parseElement(QString::fromLatin1(c.element));
        ASSERT_TRUE(root) << c.element;
        // The expected tag is xygraph in every row, even where the bad value sits in a polar,
        // smith or cartesian child.
        EXPECT_EQ(raisedBy([&] { readXyGraphElement(*root->children()[0], *b); }), syntaxError("xygraph", c.attribute))
            << c.element;
    }

    // A shift read before the bad value stays; the mixed axes stay pending.
    QtZpApp& app = *f.plugin->monitor();
    // The order of the children matters: the shift and the right-hand curve are read before the
    // bad polar angle raises. That cuts the read short before the mixed axes are settled, leaving
    // one pending entry where a complete read leaves none.
    auto root = parseElement(QStringLiteral(
        "<xygraph><coord_coord_shift coord_elec_name=\"Vg\" coord_x_formula=\"x\" />"
        "<cartesian xyg_yaxis_lin_right=\"Id2\" /><polar xyg_polar_angle=\"x\" /></xygraph>"));
    EXPECT_FALSE(raisedBy([&] { readXyGraphElement(*root->children()[0], *b); }).isEmpty());
    EXPECT_NE(shifts().find(b->plot(), QStringLiteral("Vg")), nullptr);
    EXPECT_EQ(app.pendingMixedAxis.size(), 1u);
}

TEST_F(XyGraphElement, OtherPlotTypesAreLeftAlone)
{
    // A response-surface file gives a plot of another type, which the reader has to recognise and
    // skip.
    const QString rsm = f.write(QStringLiteral("plane.rsm"),
                                "RSMFILE plane\nOUTPUT y 0 1\nINPUT A 0 10 5\nINPUT B 0 1 0.5\nMODEL POLY\nLINEAR 20 1\n");
    View* other = f.open(rsm);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->plot()->type, PlotTypeRsm);
    // A copy taken before the read. The element asks for flags, a new type and an empty curve
    // list, so a reader that ignored the plot type would be noticed here or in the flags.
    const PlotDisplaySet before = other->plot()->display;
    const int flags = other->plot()->flags[1];
    read(QStringLiteral("<xygraph show_points=\"true\" show_lines=\"true\" xyg_type=\"2\"><cartesian "
                        "xyg_yaxis=\"none\" /></xygraph>"),
         other);
    EXPECT_TRUE(other->plot()->display == before);
    EXPECT_EQ(other->plot()->flags[1], flags);
}

} // namespace

namespace {

TEST_F(XyGraphElement, ChangesJoinTheViewsTransactionAndRollBackWithIt)
{
    Plot& q = *b->plot();
    const PlotDisplaySet before = q.display;
    const int flags = q.flags[1];
    {
        // Nothing commits the scope, so leaving the block rolls back what was recorded in b's
        // journal.
        Zp5d::Journal::CTransactionScope scope(b->journal());
        // Asks for the opposite of the present 0x10 flag, so the flags are certain to change: with
        // 0x10 set the text says "false".
        read(QStringLiteral("<xygraph show_points=\"%1\" xyg_convert=\"true\"><cartesian xyg_yaxis=\"none\" "
                            "xyg_yaxis_scale=\"all\" xyg_xaxis_log=\"Id2\" /></xygraph>")
                 .arg((flags & 0x10) ? "false" : "true"));
        // Checked while the transaction is still open; without a proven change the comparison
        // after the rollback would mean nothing.
        EXPECT_FALSE(q.display == before);
        EXPECT_NE(q.flags[1], flags);
    }
    EXPECT_TRUE(q.display == before);
    EXPECT_EQ(q.flags[1], flags);
}

} // namespace
