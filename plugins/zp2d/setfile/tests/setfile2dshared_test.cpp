// The elements that do not belong to a plot type: properties, plot (zoom,
// levels, labels), legend and annotation, read and written on their own.

#include <zp2d/setfile/tests/setfilefixture.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <framework/settings/drawing.h>
#include <framework/settings/sequences.h>

#include <misc/misc.h>

#include <framework/journal/journal.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Zp2d;
using namespace Zp2dTest;
using Zp5d::Settings::C1D2DDraw;
using Zp5d::Settings::CSequenceMarks;

// The readers throw their error as text, so tests compare what raisedBy returns with this. The
// two-argument arg() fills both places in one pass, so a percent sign in the first name could not
// be taken for the second place. For ("plot", "lev_mark") it ends in: in <plot> tag, "lev_mark"
// attribute.
QString syntaxError(const char* tag, const char* attribute)
{
    return QStringLiteral("XML Parse error: Syntax error in <%1> tag, \"%2\" attribute")
        .arg(QLatin1String(tag), QLatin1String(attribute));
}

// The attributes of a written element as "name=value" in order.
QStringList attributesOf(const Zp5d::CXmlOutNode& node)
{
    QStringList list;
    // A list, not a map: the plot element repeats label_overlay, lev_line and lev_mark for each
    // level, and the tests compare both the repeats and their order.
    for (const auto& [name, value] : node.attributes())
        list << name + QLatin1Char('=') + value;
    return list;
}

// A written element read back through the shared parser.
ParsedElement reparse(const Zp5d::CXmlOutNode& node)
{
    // The text is joined without escaping, so values holding a quote, an ampersand or an angle
    // bracket would not survive. The tests keep to plain values.
    QString text = QLatin1Char('<') + node.name();
    for (const auto& [name, value] : node.attributes())
        text += QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
    if (node.children().empty())
        return parseElement(text + QStringLiteral("/>"));
    text += QLatin1Char('>');
    // Goes one level deep: a child is written with its attributes and closed at once, so children
    // of its own would be lost. The label children of a plot have none.
    for (const Zp5d::CXmlOutNode* child : node.children()) {
        text += QLatin1Char('<') + child->name();
        for (const auto& [name, value] : child->attributes())
            text += QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
        text += QStringLiteral("/>");
    }
    return parseElement(text + QStringLiteral("</") + node.name() + QLatin1Char('>'));
}

// ---- properties

class PropertiesElement : public ::testing::Test {
protected:
    // The drawing preferences are singletons shared by the whole process, so they are reset before
    // each test and again after it. Otherwise values set here would reach whichever test runs
    // next.
    PropertiesElement() { resetPreferences(); }
    ~PropertiesElement() override
    {
        // The body runs while the fixture member is still alive. The log floor needs its own reset
        // because reading log_zero also changes the process-wide floor.
        resetPreferences();
        misc_setLogFloor(0.0);
    }
    SetFileFixture f;
    QtZpApp& app() { return *f.plugin->monitor(); }
};

TEST_F(PropertiesElement, WritesAllEighteenInOrderAndReadsThemBack)
{
    // Six widths map onto graph_width_0 to graph_width_5 in the order edge, vector, junction,
    // cutline, graph, maskline. A few values repeat, but neighbours differ, so swapping two
    // adjacent ones shows up.
    app().edgeWidth = 2;
    app().vectorWidth = 3;
    app().junctionWidth = 4;
    app().cutlineWidth = 1;
    app().graphWidth = 3;
    app().masklineWidth = 2;
    app().shiftTable->markerSize = 5;
    app().shiftTable->markerWidth = 2;
    app().logZero = 1e-30;
    C1D2DDraw::instance().markFreq().setValue(3);
    C1D2DDraw::instance().linAxisNbrs().setValue(1);
    C1D2DDraw::instance().logAxisNbrs().setValue(2);
    // Item 0 gets 5 and item 5 gets 0, so each mark differs from the others and a shifted index is
    // noticed.
    for (int i = 0; i < CSequenceMarks::kCount; ++i)
        CSequenceMarks::instance().item(i).setValue(5 - i);

    Zp5d::CXmlOutNode node(QStringLiteral("properties"));
    writePropertiesElement(&app(), node);
    // Order counts as well as content: the list comparison fails if an attribute moves, even with
    // every value right.
    EXPECT_EQ(attributesOf(node),
              QStringList({"mark_frequency=3", "graph_width_0=2", "graph_width_1=3", "graph_width_2=4",
                           "graph_width_3=1", "graph_width_4=3", "graph_width_5=2", "sequence_size=5",
                           "sequence_width=2", "lin_axis_nbrs=1", "log_axis_nbrs=2", "log_zero=1e-30",
                           "sequence_mark_0=5", "sequence_mark_1=4", "sequence_mark_2=3", "sequence_mark_3=2",
                           "sequence_mark_4=1", "sequence_mark_5=0"}));

    // Everything changed, then the element read back puts it all back.
    app().edgeWidth = app().vectorWidth = app().junctionWidth = 9;
    app().cutlineWidth = app().graphWidth = app().masklineWidth = 9;
    app().shiftTable->markerSize = app().shiftTable->markerWidth = 9;
    app().logZero = 0.0;
    // Puts back the singletons, which the assignments above do not reach. The written node holds
    // its values as text and is not affected.
    resetPreferences();
    const ParsedElement parsed = reparse(node);
    readPropertiesElement(parsed.element(), &app());
    EXPECT_EQ(app().edgeWidth, 2);
    EXPECT_EQ(app().vectorWidth, 3);
    EXPECT_EQ(app().junctionWidth, 4);
    EXPECT_EQ(app().cutlineWidth, 1);
    EXPECT_EQ(app().graphWidth, 3);
    EXPECT_EQ(app().masklineWidth, 2);
    EXPECT_EQ(app().shiftTable->markerSize, 5);
    EXPECT_EQ(app().shiftTable->markerWidth, 2);
    EXPECT_DOUBLE_EQ(app().logZero, 1e-30);
    EXPECT_DOUBLE_EQ(misc_logFloor(), 1e-30); // the process-wide floor too
    EXPECT_EQ(C1D2DDraw::instance().markFreq().value(), 3);
    EXPECT_EQ(C1D2DDraw::instance().linAxisNbrs().value(), 1);
    EXPECT_EQ(C1D2DDraw::instance().logAxisNbrs().value(), 2);
    EXPECT_EQ(CSequenceMarks::instance().item(0).value(), 5);
    EXPECT_EQ(CSequenceMarks::instance().item(5).value(), 0);
}

TEST_F(PropertiesElement, AbsentAttributesKeepTheirSettingsAndABadValueStopsAfterTheEarlierOnes)
{
    // Two known widths serve as witnesses: an empty element must change neither, and an element
    // with one attribute must change just the matching one.
    app().edgeWidth = 1;
    app().graphWidth = 1;
    readPropertiesElement(parseElement(QStringLiteral("<properties/>")).element(), &app());
    EXPECT_EQ(app().edgeWidth, 1);
    EXPECT_EQ(app().graphWidth, 1);

    readPropertiesElement(parseElement(QStringLiteral("<properties graph_width_4=\"3\"/>")).element(), &app());
    EXPECT_EQ(app().graphWidth, 3);
    EXPECT_EQ(app().edgeWidth, 1);

    // The last of a repeated attribute wins; an unknown known-name is ignored.
    const ParsedElement bad = parseElement(QStringLiteral(
        "<properties graph_width_1=\"4\" graph_width_1=\"2\" title_main=\"x\" graph_width_0=\"thin\" graph_width_2=\"4\"/>"));
    // Attributes are applied one by one in document order. graph_width_1 ends at 2, title_main
    // belongs to another element and is passed over, "thin" raises the error, and graph_width_2
    // behind it is never looked at.
    EXPECT_EQ(raisedBy([&] { readPropertiesElement(bad.element(), &app()); }),
              syntaxError("properties", "graph_width_0"));
    EXPECT_EQ(app().vectorWidth, 2);   // applied before the bad value
    EXPECT_EQ(app().edgeWidth, 1);     // unchanged
    EXPECT_NE(app().junctionWidth, 4); // after it: not reached

    // A real-valued attribute fails with the same message form as the integer widths.
    EXPECT_EQ(raisedBy([&] {
                  readPropertiesElement(parseElement(QStringLiteral("<properties log_zero=\"low\"/>")).element(),
                                        &app());
              }),
              syntaxError("properties", "log_zero"));
}

// ---- plot

void addLevels(Plot& plot, int count)
{
    // Gives a plot the levels that the reader needs to find in place, since reading a plot element
    // fills existing levels and adds none. Both zoom factors start at 1, which later checks use as
    // the value before a load.
    plot.type = PlotTypeXY;
    plot.zoomFactor = {1.0, 1.0};
    for (int i = 0; i < count; ++i) {
        PlotLevel level;
        level.name = QStringLiteral("level%1").arg(i);
        plot.levels.push_back(level);
    }
    // The count is stored beside the vector and has to agree with its size.
    plot.levelCount = count;
}

TEST(PlotElement, ZoomLevelsAndLabelsRoundTrip)
{
    Plot plot;
    addLevels(plot, 2);
    plot.zoomOffset = {0.25, -1.5};
    // The y factor has more digits than the file keeps. It is written with six significant digits
    // as 3.14159, so the value read back is compared with that and not with the original.
    plot.zoomFactor = {2.0, 3.14159265};
    // Each level has a different flag off, so the flags of the two levels, or lines and symbols,
    // cannot be swapped unnoticed.
    plot.levels[0].linesOn = false;
    plot.levels[1].symbolsOn = false;
    ZPLabel a;
    a.text = QStringLiteral("gate");
    a.colour = QColor(255, 0, 0);
    a.arrow = true;
    a.scale = 2;
    a.align = 5;
    // Start (1, 2) and end (3, 2) differ in x alone. That is enough for both label_to_x and
    // label_to_y to be written.
    a.fromX = 1.0;
    a.fromY = 2.0;
    a.toX = 3.0;
    a.toY = 2.0;
    plot.addLabel(a);
    ZPLabel b;
    b.text = QStringLiteral("drain");
    // Start and end are the same point, so no label_to attributes are expected for this label.
    b.fromX = b.toX = 0.5;
    b.fromY = b.toY = 0.5;
    b.colour = QColor(0, 0, 255);
    plot.addLabel(b);
    // A copy of the second label that differs in its text and in a link other than 0. The link is
    // what keeps it out of the written element.
    ZPLabel linked = b;
    linked.text = QStringLiteral("owned by a tool");
    linked.link = 7;
    plot.addLabel(linked);

    Zp5d::CXmlOutNode node(QStringLiteral("plot"));
    writePlotElement(plot, node);
    // The zoom comes first, then one group of three attributes per level: its name, its lines, its
    // symbols. The reader depends on the name opening each group.
    EXPECT_EQ(attributesOf(node),
              QStringList({"zoom_from_x=0.25", "zoom_from_y=-1.5", "zoom_scale_x=2", "zoom_scale_y=3.14159",
                           "label_overlay=level0", "lev_line=false", "lev_mark=true", "label_overlay=level1",
                           "lev_line=true", "lev_mark=false"}));
    ASSERT_EQ(node.children().size(), 2u); // the tool's label is not saved
    // "drain" comes before "gate" although it was added second: the labels stand in alphabetical
    // order of their text, not in order of insertion.
    EXPECT_EQ(attributesOf(*node.children()[0]),
              QStringList({"label_text=drain", "label_from_x=0.5", "label_from_y=0.5", "label_arrow=false",
                           "label_color=#0000ff", "label_scale=0", "label_align=0"}));
    EXPECT_EQ(attributesOf(*node.children()[1]),
              QStringList({"label_text=gate", "label_from_x=1", "label_from_y=2", "label_arrow=true",
                           "label_color=#ff0000", "label_scale=2", "label_align=5", "label_to_x=3",
                           "label_to_y=2"}));

    Plot back;
    // The target needs its two levels before the read. With fewer, the second group would have no
    // level to go to.
    addLevels(back, 2);
    readPlotElement(reparse(node).element(), back);
    EXPECT_DOUBLE_EQ(back.zoomOffset.y, -1.5);
    EXPECT_DOUBLE_EQ(back.zoomFactor.x, 2.0);
    EXPECT_DOUBLE_EQ(back.zoomFactor.y, 3.14159);
    EXPECT_FALSE(back.levels[0].linesOn);
    EXPECT_TRUE(back.levels[0].symbolsOn);
    EXPECT_FALSE(back.levels[1].symbolsOn);
    ASSERT_EQ(back.labels.size(), 2u);
    // Index 1 again because of the ordering by text. Its link is 0, as for a label that belongs to
    // no tool.
    const ZPLabel& gate = back.labels[1];
    EXPECT_EQ(gate.text, "gate");
    EXPECT_EQ(gate.colour, QColor(255, 0, 0));
    EXPECT_TRUE(gate.arrow);
    EXPECT_EQ(gate.scale, 2);
    EXPECT_EQ(gate.align, 5);
    EXPECT_DOUBLE_EQ(gate.toX, 3.0);
    EXPECT_EQ(gate.link, 0u);
}

TEST(PlotElement, LevelGroupsBeyondTheLevelsAndFlagsBeforeAnyName)
{
    Plot plot;
    addLevels(plot, 2);
    // Each label_overlay moves on to the next level, and the flags behind it belong to that group.
    // With two levels A goes to level 0 and B to level 1, and the third group finds no level of
    // its own. B first gets true for both flags, so the false values checked below can only come
    // from C.
    readPlotElement(parseElement(QStringLiteral(
                                     "<plot lev_line=\"false\" label_overlay=\"A\" lev_line=\"true\" lev_mark=\"true\" "
                                     "label_overlay=\"B\" lev_line=\"true\" lev_mark=\"true\" "
                                     "label_overlay=\"C\" lev_line=\"false\" lev_mark=\"false\"/>"))
                        .element(),
                    plot);
    EXPECT_EQ(plot.levels[0].name, "A");
    EXPECT_TRUE(plot.levels[0].linesOn); // the lev_line before any name changed nothing
    EXPECT_EQ(plot.levels[1].name, "B"); // C is ignored ...
    EXPECT_FALSE(plot.levels[1].linesOn); // ... but its flags land on the last level
    EXPECT_FALSE(plot.levels[1].symbolsOn);
    // No zoom attribute: the zoom stays.
    EXPECT_DOUBLE_EQ(plot.zoomFactor.x, 1.0);
}

TEST(PlotElement, ZoomIsCappedAndABadZoomLeavesItAsItWas)
{
    Plot plot;
    addLevels(plot, 1);
    readPlotElement(parseElement(QStringLiteral("<plot zoom_from_x=\"1\" zoom_from_y=\"2\" zoom_scale_x=\"30000\" "
                                                "zoom_scale_y=\"4\"/>"))
                        .element(),
                    plot);
    // The cap works on each axis separately: 30000 is cut down to the limit while 4 passes
    // unchanged.
    EXPECT_DOUBLE_EQ(plot.zoomFactor.x, kMaxZoomFactor);
    EXPECT_DOUBLE_EQ(plot.zoomFactor.y, 4.0);
    // Applying a zoom keeps the factor that was in force before it, here the 1 set by addLevels.
    EXPECT_DOUBLE_EQ(plot.previousZoomFactor.x, 1.0);

    const ParsedElement bad =
        parseElement(QStringLiteral("<plot zoom_from_x=\"7\" label_overlay=\"named\" zoom_scale_y=\"wide\"/>"));
    EXPECT_EQ(raisedBy([&] { readPlotElement(bad.element(), plot); }), syntaxError("plot", "zoom_scale_y"));
    // Zoom values are collected and applied together once all have been read, so the 7 is dropped
    // and the offset stays at the 1 from the read above. Level names are applied at once, which is
    // why "named" remains.
    EXPECT_DOUBLE_EQ(plot.zoomOffset.x, 1.0);
    EXPECT_EQ(plot.levels[0].name, "named"); // applied before the error

    // A factor the element leaves out keeps the plot's own; offsets count as 0.
    readPlotElement(parseElement(QStringLiteral("<plot zoom_scale_x=\"2\"/>")).element(), plot);
    // One zoom attribute is enough to apply a zoom. The x factor becomes 2, y keeps its 4, and the
    // offset, which was 1, goes to 0 since the element gives none.
    EXPECT_DOUBLE_EQ(plot.zoomFactor.x, 2.0);
    EXPECT_DOUBLE_EQ(plot.zoomFactor.y, 4.0);
    EXPECT_DOUBLE_EQ(plot.zoomOffset.x, 0.0);

    // Booleans take true, false, 1 and 0; "yes" is refused with an error naming the attribute.
    EXPECT_EQ(raisedBy([&] {
                  readPlotElement(parseElement(QStringLiteral("<plot label_overlay=\"n\" lev_mark=\"yes\"/>")).element(),
                                  plot);
              }),
              syntaxError("plot", "lev_mark"));
}

TEST(PlotElement, LabelChildrenShareOneWorkingLabel)
{
    Plot plot;
    addLevels(plot, 1);
    ZPLabel c;
    c.text = QStringLiteral("c");
    plot.addLabel(c);
    // The plot already holds "c", so this also shows that reading adds labels and does not replace
    // those present. The version child between the two labels is passed over without disturbing
    // what the second label takes from the first.
    readPlotElement(
        parseElement(QStringLiteral(
                         "<plot><label label_text=\"b\" label_from_x=\"1\" label_from_y=\"2\" label_to_x=\"5\" "
                         "label_to_y=\"6\" label_color=\"#00ff00\" label_arrow=\"1\" label_scale=\"2\" "
                         "label_align=\"7\"/><version/><label label_text=\"a\"/></plot>"))
            .element(),
        plot);
    ASSERT_EQ(plot.labels.size(), 3u);
    // "a" was read last but sorts first, so it stands at 0 and "b" moves to 1.
    const ZPLabel& a = plot.labels[0];
    const ZPLabel& b = plot.labels[1];
    EXPECT_EQ(a.text, "a");
    EXPECT_EQ(b.text, "b");
    EXPECT_EQ(plot.labels[2].text, "c");
    // The stored index has to match the position in the vector, so an insertion in front renumbers
    // the labels behind it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plot.labels[size_t(i)].index, i);
    // The second child kept what the first gave, except its own end point.
    EXPECT_EQ(a.colour, QColor(0, 255, 0));
    // None of these values is in the second child's own attributes; it gives just a text.
    EXPECT_TRUE(a.arrow);
    EXPECT_EQ(a.scale, 2);
    EXPECT_EQ(a.align, 7);
    EXPECT_DOUBLE_EQ(a.fromX, 1.0);
    // Without label_to attributes the end point falls back to the label's start. The start (1, 2)
    // is itself carried over from the first child, so the end is (1, 2) and not the (5, 6) that
    // child gave.
    EXPECT_DOUBLE_EQ(a.toX, 1.0);
    EXPECT_DOUBLE_EQ(a.toY, 2.0);
    EXPECT_DOUBLE_EQ(b.toX, 5.0);

    // The scale is an integer, so 2.5 is refused. The error names the label tag, not the plot
    // element around it.
    EXPECT_EQ(raisedBy([&] {
                  readPlotElement(parseElement(QStringLiteral("<plot><label label_scale=\"2.5\"/></plot>")).element(),
                                  plot);
              }),
              syntaxError("label", "label_scale"));
    EXPECT_EQ(raisedBy([&] {
                  readPlotElement(parseElement(QStringLiteral("<plot><label label_color=\"#GG0000\"/></plot>")).element(),
                                  plot);
              }),
              syntaxError("label", "label_color"));
    // Neither failed child left a label behind: a label joins the plot after its attributes have
    // been read.
    EXPECT_EQ(plot.labels.size(), 3u);
}

TEST(PlotElement, AnEndPointThatIsNotANumberIsKept)
{
    Plot plot;
    addLevels(plot, 0);
    ZPLabel odd;
    odd.text = QStringLiteral("odd");
    // NaN compares unequal to every number, including the start point, so the label counts as
    // having an end point of its own.
    odd.toX = std::numeric_limits<double>::quiet_NaN();
    plot.addLabel(odd);
    Zp5d::CXmlOutNode node(QStringLiteral("plot"));
    writePlotElement(plot, node);
    ASSERT_EQ(node.children().size(), 1u);
    // Seven attributes that each label has, plus label_to_x and label_to_y. Without a separate end
    // point it would be 7.
    EXPECT_EQ(node.children()[0]->attributes().size(), 9u);
}

// ---- legend

TEST(LegendElement, UserPlacesCodesAndTheirOrder)
{
    Plot plot;
    // Code 1 everywhere gives a common background against which the two legends changed below
    // stand out.
    for (LegendPlacement& p : plot.legends)
        p.code = 1;
    // Code 7 means placed by the user: the pair of coordinates is written in place of the plain
    // regions_at code.
    plot.legends[LegendRegions].code = 7;
    plot.legends[LegendRegions].userX = 0.25;
    plot.legends[LegendRegions].userY = 0.5;
    plot.legends[LegendMain].code = 0;
    Zp5d::CXmlOutNode node(QStringLiteral("legend"));
    writeLegendElement(plot, node);
    // Code 0 is written like any other code and not left out as a default. LegendFixed has code 1
    // here too, yet no attribute carries it.
    EXPECT_EQ(attributesOf(node),
              QStringList({"cont_1_at=1", "cont_2_at=1", "cont_3_at=1", "elec_at=0", "vectors_at=1", "overlay_at=1",
                           "regions_at_user_x=0.25", "regions_at_user_y=0.5"}));

    Plot back;
    // A value that appears nowhere in the element, so the last check can tell an untouched legend
    // from an overwritten one.
    back.legends[LegendFixed].code = 5;
    readLegendElement(reparse(node).element(), back);
    // The element holds no code for this legend; the user coordinates alone make the reader set 7.
    EXPECT_EQ(back.legends[LegendRegions].code, 7);
    EXPECT_DOUBLE_EQ(back.legends[LegendRegions].userX, 0.25);
    EXPECT_DOUBLE_EQ(back.legends[LegendRegions].userY, 0.5);
    EXPECT_EQ(back.legends[LegendMain].code, 0);
    EXPECT_EQ(back.legends[LegendContour2].code, 1);
    EXPECT_EQ(back.legends[LegendFixed].code, 5); // not carried by the element
}

TEST(LegendElement, LaterAttributesOverrideAndAbsentLegendsKeepTheirRectangles)
{
    Plot plot;
    // The same placement with a known rectangle goes to three legends, so the checks can tell a
    // replaced placement from an untouched one.
    LegendPlacement kept;
    kept.code = 4;
    kept.left = 10;
    kept.top = 20;
    kept.right = 30;
    kept.bottom = 40;
    plot.legends[LegendVectors] = kept;
    plot.legends[LegendOverlay] = kept;
    plot.legends[LegendMain] = kept;
    // A key element is read just like a legend element. For the main legend elec_at follows
    // elec_at_user_y, so the later code 3 replaces the user placement, coordinate included.
    readLegendElement(parseElement(QStringLiteral("<key regions_at_user_x=\"0.3\" elec_at_user_y=\"0.1\" "
                                                  "elec_at=\"3\" overlay_at=\"12\"/>"))
                          .element(),
                      plot);
    EXPECT_EQ(plot.legends[LegendRegions].code, 7);
    EXPECT_DOUBLE_EQ(plot.legends[LegendRegions].userX, 0.3);
    // A user placement with just one coordinate takes 0 for the other.
    EXPECT_DOUBLE_EQ(plot.legends[LegendRegions].userY, 0.0);
    EXPECT_EQ(plot.legends[LegendMain].code, 3);
    EXPECT_DOUBLE_EQ(plot.legends[LegendMain].userY, 0.0);
    EXPECT_EQ(plot.legends[LegendMain].right, -1); // replaced: the rectangle is unknown again
    EXPECT_EQ(plot.legends[LegendOverlay].code, 12);
    EXPECT_EQ(plot.legends[LegendVectors].right, 30); // absent: untouched

    // A bad value, also in a key element, names legend and changes nothing.
    const ParsedElement bad = parseElement(QStringLiteral("<key cont_1_at=\"2\" overlay_at=\"x\"/>"));
    EXPECT_EQ(raisedBy([&] { readLegendElement(bad.element(), plot); }), syntaxError("legend", "overlay_at"));
    // Unlike properties, placements are applied after the whole element has been read. The valid
    // cont_1_at of 2 is therefore dropped with the bad one, and the code stays at 0.
    EXPECT_EQ(plot.legends[LegendContour1].code, 0);
    EXPECT_EQ(plot.legends[LegendOverlay].code, 12);
}

// ---- annotation

TEST(AnnotationElement, WritesTheTableInOrderAndReadsItBack)
{
    Plot plot;
    plot.type = PlotTypeMesh;
    // One flag word holds several show attributes: the two bits set here give true for the grid
    // and the x axis, and the missing ones are written as false.
    plot.flags[0] = GeneralGrid | GeneralXAxis;
    plot.footers[1] = QStringLiteral("right");
    // Index 1 is the y axis. With its limits on, four range_yaxis attributes are written; axes
    // without limits write a single "auto".
    plot.limitsOn[1] = true;
    plot.limitMin[1] = 1.0;
    plot.limitMax[1] = 5.0;
    plot.limitStep[1] = 1.0;
    plot.limitTicks[1] = 4;
    plot.userAxisLabels[1] = QStringLiteral("Depth");
    Zp5d::CXmlOutNode node(QStringLiteral("annotation"));
    writeAnnotationElement(plot, node);
    // Unset texts are written as words: an empty title as "auto", an empty footer as "none", and
    // an axis without a user label as the default title of the plot type.
    EXPECT_EQ(attributesOf(node),
              QStringList({"title_main=auto", "title_sub=auto", "footer_right=right", "footer_left=none",
                           "show_xaxis=true", "show_yaxis=false", "show_grid=true", "show_label_xaxis=false",
                           "show_label_yaxis=false", "range_xaxis=auto", "range_yaxis_min=1", "range_yaxis_max=5",
                           "range_yaxis_div=1", "range_yaxis_ticks=4", "range_y2axis=auto", "label_xaxis=Microns",
                           "label_yaxis=Depth", "label_y2axis=Microns"}));

    Plot back;
    back.type = PlotTypeMesh;
    // The target starts with values that the element must undo, not just fill in: a title, two
    // flags that are false in the file, and limits on an axis that is "auto".
    back.title = QStringLiteral("was");
    back.flags[0] = GeneralYAxis | GeneralXLabel;
    back.limitsOn[0] = true;
    readAnnotationElement(reparse(node).element(), back);
    EXPECT_TRUE(back.title.isEmpty());
    EXPECT_EQ(back.footers[1], "right");
    EXPECT_TRUE(back.footers[0].isEmpty());
    // Equality on the whole word shows that false clears a bit: the y axis and x label flags set
    // beforehand are gone.
    EXPECT_EQ(back.flags[0], GeneralGrid | GeneralXAxis);
    EXPECT_FALSE(back.limitsOn[0]);
    EXPECT_TRUE(back.limitsOn[1]);
    EXPECT_DOUBLE_EQ(back.limitMax[1], 5.0);
    EXPECT_EQ(back.limitTicks[1], 4);
    // The default title of the type became a user label.
    EXPECT_EQ(back.userAxisLabels[0], "Microns");
    EXPECT_EQ(back.userAxisLabels[1], "Depth");
}

TEST(AnnotationElement, WordsLimitsGivenAndRefusedValues)
{
    Plot plot;
    plot.title = QStringLiteral("t");
    plot.footers[0] = QStringLiteral("left");
    plot.limitStep[2] = 0.5;
    plot.limitTicks[2] = 6;
    // "AUTO" and "NONE" are recognised without regard to case. For the y2 axis a maximum alone is
    // given, which is enough to switch its limits on.
    readAnnotationElement(parseElement(QStringLiteral("<annotation title_main=\"AUTO\" footer_left=\"NONE\" "
                                                      "range_y2axis_max=\"10\" range_xaxis_min=\"2\" "
                                                      "range_xaxis=\"auto\" range_yaxis=\"manual\"/>"))
                              .element(),
                          plot);
    EXPECT_TRUE(plot.title.isEmpty());
    EXPECT_TRUE(plot.footers[0].isEmpty());
    EXPECT_TRUE(plot.limitsOn[2]);
    // A limit that is not given counts as 0, so the range becomes 0 to 10. The tick count of 6 is
    // kept in the same way as the division.
    EXPECT_DOUBLE_EQ(plot.limitMin[2], 0.0);
    EXPECT_DOUBLE_EQ(plot.limitMax[2], 10.0);
    EXPECT_DOUBLE_EQ(plot.limitStep[2], 0.5); // 0 leaves the stored division
    EXPECT_EQ(plot.limitTicks[2], 6);
    EXPECT_TRUE(plot.limitsOn[0]); // given limits win over "auto", whatever the order
    EXPECT_FALSE(plot.limitsOn[1]); // another word than auto is ignored

    plot.footers[0] = QStringLiteral("left");
    // An empty text clears the footer, with the same result as the word "none".
    readAnnotationElement(parseElement(QStringLiteral("<annotation footer_left=\"\"/>")).element(), plot);
    EXPECT_TRUE(plot.footers[0].isEmpty());

    Plot refused;
    const ParsedElement bad = parseElement(QStringLiteral(
        "<annotation title_sub=\"applied\" range_yaxis_min=\"1\" range_yaxis_ticks=\"2.5\" title_main=\"late\"/>"));
    // Texts are applied at once, limits are collected until the end. So title_sub is set, the
    // minimum of 1 is held back, "2.5" is no integer and raises the error, and title_main is never
    // reached.
    EXPECT_EQ(raisedBy([&] { readAnnotationElement(bad.element(), refused); }),
              syntaxError("annotation", "range_yaxis_ticks"));
    EXPECT_EQ(refused.subTitle, "applied");
    EXPECT_FALSE(refused.limitsOn[1]); // collected limits are not applied
    EXPECT_TRUE(refused.title.isEmpty());
    // One boolean and one real attribute, to show that both kinds refuse a word they cannot read.
    for (const char* attribute : {"show_grid", "range_xaxis_max"}) {
        EXPECT_EQ(raisedBy([&] {
                      readAnnotationElement(
                          parseElement(QStringLiteral("<annotation %1=\"maybe\"/>").arg(QLatin1String(attribute)))
                              .element(),
                          refused);
                  }),
                  syntaxError("annotation", attribute));
    }
}

TEST(AnnotationElement, EachSetterIsOneStepOfTheLoadWhileTheJournalRecords)
{
    SetFileFixture f;
    View* view = f.open(f.ivFile());
    ASSERT_NE(view, nullptr);
    Zp5d::Journal::CJournal* journal = view->journal();
    QStringList kinds;
    // The observer captures the local list by reference, so the previous one has to be put back
    // before this test ends. Otherwise a later memento would write into a list that no longer
    // exists.
    const PlotMementoObserver previous =
        setPlotMementoObserver([&](const char* kind, const QString&, const QString&) { kinds << kind; });
    // Passing the view and not the plot makes the changes go through the journalled setters.
    readAnnotationElement(parseElement(QStringLiteral("<annotation title_main=\"T\" show_grid=\"true\" "
                                                      "show_xaxis=\"0\" range_xaxis_min=\"1\"/>"))
                              .element(),
                          *view);
    setPlotMementoObserver(previous);
    // One memento per setter call, in this order: two flags are two steps even though they share a
    // flag word, and the limits follow last.
    EXPECT_EQ(kinds, QStringList({"CPlotSetTitleMemento", "CPlotSetAFlagMemento", "CPlotSetAFlagMemento",
                                  "CPlotSetXUserLimitsMemento"}));
    // Commits the four steps as one transaction. The title was the first of them, so its return
    // after a single undo shows that the undo went through the whole group.
    journal->commitTransaction(QStringLiteral("t"));
    journal->undo();
    EXPECT_NE(view->plot()->title, "T");
}

} // namespace
