// The coordinate shifts and cutlines of the mesh2d element: shifts saved by
// level name and appended to the plug-in's table on reading; straight
// cutlines saved with their cross-section's settings and cut again on
// reading, which opens the cross-section in a new view.

#include <zp2d/setfile/tests/setfiletesting.h>

#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2dmesh.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <framework/journal/journal.h>

#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using namespace SetFileTest;
using K = SetFile2DKeyword;

CutlineDlg* cutlineTool()
{
    return dynamic_cast<CutlineDlg*>(ToolMgr::instance()->dialog(ToolCutline));
}

class MeshShiftsAndCutlines : public ::testing::Test {
protected:
    void SetUp() override
    {
        mesh = f.open(QStringLiteral("diode2d.str"));
        ASSERT_TRUE(mesh && mesh->plot());
        ASSERT_NE(cutlineTool(), nullptr);
        doping = impurityId(QStringLiteral("Net Doping"));
        potential = impurityId(QStringLiteral("Potential"));
    }

    QString write(Plot& plot)
    {
        return documentWith(kwName(K::mesh2d), [&](Zp5d::CXmlOutNode& e) { writeMesh2dElement(plot, e); });
    }
    QString read(View& view, const QString& element)
    {
        // Outside any load: nothing joins the Undo of a later one.
        Zp5d::Journal::CRecordingPause pause(view.journal());
        std::unique_ptr<Zp5d::CXmlInNode> root = parse(documentAround(element));
        return raisedBy([&] { readMesh2dElement(firstElement(*root), view); });
    }
    // Only this view stays selected, with the cutline tool attached to it.
    void cutOnly(View& view)
    {
        for (View* v : f.views())
            v->setSelected(v == &view);
        f.attachCutlineTool(view);
    }
    // The children of the first element of a written document that carry the tag.
    static std::vector<QStringList> childrenNamed(const QString& document, K tag)
    {
        std::unique_ptr<Zp5d::CXmlInNode> root = parse(document);
        std::vector<QStringList> out;
        for (const Zp5d::CXmlInNode* child : firstElement(*root).children()) {
            if (keywordOf(child->id()) == tag)
                out.push_back(attributeLines(*child));
        }
        return out;
    }

    Fixture f;
    View* mesh = nullptr;
    int doping = -1;
    int potential = -1;
};

TEST_F(MeshShiftsAndCutlines, ShiftsAreSavedByLevelNameAndAppendedOnReading)
{
    Plot& p = *mesh->plot();
    ASSERT_NE(p.shiftTable, nullptr);
    p.setLevelName(0, QStringLiteral("a"));
    p.addLevel(p.levels[0].slot, QStringLiteral("b"));
    ASSERT_EQ(p.levelCount, 2);
    p.shiftTable->add(&p, QStringLiteral("b"), QStringLiteral("x+0.5"), QString());
    p.shiftTable->add(&p, QStringLiteral("b"), QStringLiteral("ignored"), QStringLiteral("ignored"));
    const QString document = write(p);
    const std::vector<QStringList> shifts = childrenNamed(document, K::coord_coord_shift);
    ASSERT_EQ(shifts.size(), 1u);
    EXPECT_EQ(shifts[0], (QStringList{"coord_lev_name=b", "coord_x_formula=x+0.5", "coord_y_formula="}));

    View* fresh = f.open(QStringLiteral("diode2d.str"));
    Plot& q = *fresh->plot();
    ASSERT_FALSE(f.load(*fresh, document).isError());
    ASSERT_FALSE(f.load(*fresh, document).isError());
    int entries = 0;
    for (const CoordShiftEntry& e : p.shiftTable->entries())
        entries += e.plot == &q ? 1 : 0;
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(p.shiftTable->xFormula(&q, QStringLiteral("b")), QStringLiteral("x+0.5"));
    // Not undo steps: undoing the loads leaves the entries.
    fresh->journal()->undo();
    fresh->journal()->undo();
    EXPECT_NE(p.shiftTable->find(&q, QStringLiteral("b")), nullptr);

    // Later attributes replace earlier ones; a missing level name is empty.
    EXPECT_EQ(read(*fresh, "<mesh2d><coord_coord_shift coord_elec_name=\"anode\" coord_x_formula=\"x\" "
                           "coord_y_formula=\"y+1\" coord_y_formula=\"y+2\" /></mesh2d>"),
              QString());
    const CoordShiftEntry* unnamed = p.shiftTable->find(&q, QString());
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->xFormula, QStringLiteral("x"));
    EXPECT_EQ(unnamed->yFormula, QStringLiteral("y+2"));
}

TEST_F(MeshShiftsAndCutlines, AStraightCutlineComesBackAsANewCrossSectionWithItsSettings)
{
    mesh->plot()->display.mesh.contours[0].quantity = potential;
    cutOnly(*mesh);
    cutlineTool()->makeSingleCut({0.75, 0.0}, {0.75, 1.0}, true);
    // A zig-zag path of two segments is not saved.
    cutlineTool()->makeCuts({{0.0, 0.0}, {1.0, 0.5}}, {{1.0, 0.5}, {2.0, 1.0}}, false);
    ASSERT_EQ(storedCutlineCount(*mesh->plot()), 2);
    Plot* section = mesh->plot()->display.mesh.cutlines[0].plot;
    ASSERT_TRUE(section && section->view);
    ASSERT_EQ(section->quantityCount(), 1);
    ASSERT_EQ(section->quantityId(0), potential);

    // Settings of the cross-section, none of them its defaults.
    PlotDisplaySet set;
    set.xsection.quantities = {potential, doping};
    set.xsection.quantityCount = 2;
    section->setDisplay(set, 0x1);
    section->flags[1] = 0x1 | 0x10;
    section->flags[0] = GeneralXAxis | GeneralGrid | GeneralYLabel;
    section->setTitle(QStringLiteral("Cut \"A\" <1>"));
    section->setSubTitle(QString());
    section->setFooter(1, QStringLiteral("right"));
    section->setFooter(0, QString());
    section->setUserLimits(0, true, 0.1234567, 0.9, 0.2, 3);
    section->setUserLimits(1, false, 0.0, 0.0, 0.0, 0);
    section->setUserAxisLabel(0, QStringLiteral("Depth"));

    const QString document = write(*mesh->plot());
    const std::vector<QStringList> cutlines = childrenNamed(document, K::cutline);
    ASSERT_EQ(cutlines.size(), 1u);
    QStringList expected{"cut_from_x=0.75", "cut_from_y=0", "cut_to_x=0.75", "cut_to_y=1",
                         "show_mesh=true", "show_edges=false", "show_materials=false", "show_points=true",
                         "show_lines=false", QStringLiteral("xsec_impurity=Potential"),
                         QStringLiteral("xsec_impurity=Net Doping"), "title_main=Cut \"A\" <1>", "title_sub=auto",
                         "footer_right=right", "footer_left=none", "show_xaxis=true", "show_yaxis=false",
                         "show_grid=true", "show_label_xaxis=false", "show_label_yaxis=true",
                         "range_xaxis_min=0.123457", "range_xaxis_max=0.9", "range_xaxis_div=0.2",
                         "range_xaxis_ticks=3", "range_yaxis=auto", "label_xaxis=Depth"};
    if (!section->axisTitle(1).isEmpty())
        expected << QStringLiteral("label_yaxis=") + section->axisTitle(1);
    EXPECT_EQ(cutlines[0], expected);

    View* fresh = f.open(QStringLiteral("diode2d.str"));
    fresh->plot()->display.mesh.contours[0].quantity = doping;
    cutOnly(*fresh);
    const size_t viewsBefore = f.views().size();
    ASSERT_FALSE(f.load(*fresh, document).isError());
    ASSERT_EQ(f.views().size(), viewsBefore + 1);
    ASSERT_EQ(storedCutlineCount(*fresh->plot()), 1);
    const Cutline& record = fresh->plot()->display.mesh.cutlines[0];
    EXPECT_EQ(record.from, (std::vector<double>{0.75, 0.0}));
    EXPECT_EQ(record.to, (std::vector<double>{0.75, 1.0}));
    Plot* copy = record.plot;
    ASSERT_TRUE(copy && copy->view);
    EXPECT_EQ(copy->view, f.views().back());
    EXPECT_EQ(copy->type, PlotTypeXSection);
    // The quantity the new cut chose comes first, the saved ones after it.
    ASSERT_EQ(copy->quantityCount(), 2);
    EXPECT_EQ(copy->quantityId(0), doping);
    EXPECT_EQ(copy->quantityId(1), potential);
    EXPECT_EQ(copy->flags[1] & 0x37, 0x11);
    EXPECT_EQ(copy->title, section->title);
    EXPECT_EQ(copy->subTitle, QString());
    EXPECT_EQ(copy->footers[1], QStringLiteral("right"));
    EXPECT_EQ(copy->footers[0], QString());
    const int general = GeneralXAxis | GeneralYAxis | GeneralGrid | GeneralXLabel | GeneralYLabel;
    EXPECT_EQ(copy->flags[0] & general, section->flags[0] & general);
    EXPECT_TRUE(copy->limitsOn[0]);
    EXPECT_EQ(doubleText(copy->limitMin[0]), QStringLiteral("0.123457"));
    EXPECT_EQ(copy->limitMax[0], 0.9);
    EXPECT_EQ(copy->limitStep[0], 0.2);
    EXPECT_EQ(copy->limitTicks[0], 3);
    EXPECT_FALSE(copy->limitsOn[1]);
    EXPECT_EQ(copy->axisTitle(0), QStringLiteral("Depth"));
    EXPECT_EQ(copy->axisTitle(1), section->axisTitle(1));
    // The cut's own description stays with it.
    EXPECT_EQ(copy->display.xsection.segmentCount, 1);
    EXPECT_EQ(copy->display.xsection.cutKind, Vertical);
    // The new view starts from the saved settings: nothing to undo there.
    EXPECT_FALSE(copy->view->journal()->canUndo());
    EXPECT_TRUE(copy->view->journal()->isRecording());
    // The mesh view's load is one step.
    EXPECT_EQ(fresh->journal()->undoLabel(), QStringLiteral("Load Set File"));
}

TEST_F(MeshShiftsAndCutlines, AttributeOrderAndPartialLimits)
{
    mesh->plot()->display.mesh.contours[0].quantity = doping;
    cutOnly(*mesh);
    // cut_to_y makes the cut with what was given before it.
    EXPECT_EQ(read(*mesh, "<mesh2d><cutline cut_from_x=\"0.25\" cut_from_y=\"0\" cut_to_y=\"1\" cut_to_x=\"2\" "
                          "range_xaxis_min=\"1\" title_main=\"auto\" title_sub=\"\" footer_left=\"none\" "
                          "range_yaxis=\"Auto\" /></mesh2d>"),
              QString());
    ASSERT_EQ(storedCutlineCount(*mesh->plot()), 1);
    const Cutline& record = mesh->plot()->display.mesh.cutlines[0];
    EXPECT_EQ(record.to, (std::vector<double>{0.0, 1.0}));
    Plot* section = record.plot;
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->limitsOn[0]);
    EXPECT_EQ(section->limitMin[0], 1.0);
    EXPECT_EQ(section->limitMax[0], 0.0);
    // Division and tick count of 0 keep what the plot had.
    Plot plain;
    EXPECT_EQ(section->limitStep[0], plain.limitStep[0]);
    EXPECT_EQ(section->limitTicks[0], plain.limitTicks[0]);
    EXPECT_FALSE(section->limitsOn[1]);
    EXPECT_EQ(section->title, QString());
    EXPECT_EQ(section->subTitle, QString());
    EXPECT_EQ(section->footers[0], QString());
}

TEST_F(MeshShiftsAndCutlines, WithTheToolClosedTheCutComesBackAndValuesAreStillChecked)
{
    // The Cut Line window was never opened: a saved cutline is part of the
    // file, so it is cut again all the same, and the tool stays closed.
    CutlineDlg* tool = cutlineTool();
    ASSERT_FALSE(tool->isVisible());
    ASSERT_EQ(tool->view(), nullptr);
    mesh->plot()->display.mesh.contours[0].quantity = doping;
    const size_t viewsBefore = f.views().size();
    struct Case {
        const char* attributes;
        const char* tag;
        const char* attribute;
        int cuts; // stored cutlines after the element
    };
    const Case cases[] = {
        {"cut_from_x=\"0\" cut_from_y=\"0\" cut_to_x=\"1\" cut_to_y=\"1\" show_mesh=\"maybe\"", "xsection",
         "show_mesh", 1},
        {"cut_from_x=\"a\"", "cutline", "cut_from_x", 1},
        {"cut_to_y=\"\"", "cutline", "cut_to_y", 1},
        {"show_grid=\"2\"", "annotation", "show_grid", 1},
        {"range_yaxis_max=\"top\"", "annotation", "range_yaxis_max", 1},
        {"range_xaxis_ticks=\"1.5\"", "annotation", "range_xaxis_ticks", 1},
        {"range_yaxis_div=\"\"", "annotation", "range_yaxis_div", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(*mesh, QStringLiteral("<mesh2d><cutline %1 /></mesh2d>").arg(QLatin1String(c.attributes))),
                  syntaxError(c.tag, c.attribute))
            << c.attributes;
        EXPECT_EQ(storedCutlineCount(*mesh->plot()), c.cuts) << c.attributes;
    }
    EXPECT_EQ(read(*mesh, "<mesh2d><cutline cut_from_x=\"0.5\" cut_from_y=\"0\" cut_to_x=\"0.5\" cut_to_y=\"1\" "
                          "title_main=\"T\" xsec_impurity=\"Potential\" /></mesh2d>"),
              QString());
    EXPECT_EQ(f.views().size(), viewsBefore + 2);
    ASSERT_EQ(storedCutlineCount(*mesh->plot()), 2);
    const Cutline& record = mesh->plot()->display.mesh.cutlines[1];
    Plot* section = record.plot;
    ASSERT_TRUE(section && section->view);
    EXPECT_EQ(section->view, f.views().back());
    EXPECT_EQ(section->title, QStringLiteral("T"));
    ASSERT_EQ(section->quantityCount(), 2);
    EXPECT_EQ(section->quantityId(0), doping);
    EXPECT_EQ(section->quantityId(1), potential);
    EXPECT_EQ(section->display.xsection.cutKind, Vertical);
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(tool->view(), nullptr);

    // Opened later on the mesh view, the tool works on the file's cutlines:
    // shifting cutline 2 moves the one the file made.
    f.attachCutlineTool(*mesh);
    ASSERT_EQ(tool->view(), mesh);
    tool->mpCutNum->setValue(2);
    tool->extension->mpDeltaX->setText(QStringLiteral("0.25"));
    tool->shiftStep(3);
    EXPECT_DOUBLE_EQ(cutlineStarts(mesh->plot()->display.mesh.cutlines[1])[0].x(), 0.75);
    EXPECT_DOUBLE_EQ(cutlineStarts(mesh->plot()->display.mesh.cutlines[0])[0].x(), 0.0);
}

TEST_F(MeshShiftsAndCutlines, CutsStayWhenALaterElementFails)
{
    cutOnly(*mesh);
    const size_t viewsBefore = f.views().size();
    const QString document = documentAround(
        "<mesh2d show_mesh=\"true\">\n"
        "<cutline cut_from_x=\"0\" cut_from_y=\"0.5\" cut_to_x=\"2\" cut_to_y=\"0.5\" show_lines=\"true\" />\n"
        "<junctions junc_contours=\"x\" />\n"
        "</mesh2d>");
    mesh->plot()->flags[1] &= ~0x1;
    EXPECT_TRUE(f.load(*mesh, document).isError());
    EXPECT_EQ(mesh->plot()->flags[1] & 0x1, 0);
    EXPECT_EQ(f.views().size(), viewsBefore + 1);
    ASSERT_EQ(storedCutlineCount(*mesh->plot()), 1);
    Plot* section = mesh->plot()->display.mesh.cutlines[0].plot;
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->display.xsection.cutKind, Horizontal);
    EXPECT_NE(section->flags[1] & 0x20, 0);
}

} // namespace

namespace {

// A mesh2d element of n cutlines, each from (x0, y) to (x1, y).
QString cutlinesDocument(int n, double x0, double x1, double y)
{
    QString element = QStringLiteral("<mesh2d>\n");
    for (int i = 0; i < n; ++i)
        element += QStringLiteral("<cutline cut_from_x=\"%1\" cut_from_y=\"%2\" cut_to_x=\"%3\" cut_to_y=\"%2\" />\n")
                       .arg(x0)
                       .arg(y)
                       .arg(x1);
    return documentAround(element + QStringLiteral("</mesh2d>"));
}

// A mesh plot keeps 25 cutlines: a file of exactly 25 is read by the set-file
// reader and every one kept; one of 26 is refused before any is cut, whether
// its cutlines cross the mesh or miss it (each costs a cut through the whole
// mesh all the same).
TEST_F(MeshShiftsAndCutlines, TwentyFiveCutlinesAreKeptAndTheTwentySixthIsRefused)
{
    cutOnly(*mesh);
    Zp5d::Journal::CRecordingPause pause(mesh->journal());
    const auto load = [&](const QString& document) {
        return ReadSetFile2DBytes(document.toUtf8(), QStringLiteral("cutlines.setx"), *mesh);
    };
    const QString refusal = QStringLiteral("The set file holds more cutlines than a mesh plot keeps (25)");
    const struct {
        const char* name;
        int count;
        double x0, x1;
        int kept;
    } rows[] = {
        {"26 that miss the mesh", 26, 100.0, 101.0, 0},
        {"26 across the mesh", 26, 0.0, 2.0, 0},
        {"25 across the mesh", 25, 0.0, 2.0, 25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t viewsBefore = f.views().size();
        const QKor::Error::Status status = load(cutlinesDocument(row.count, row.x0, row.x1, 0.5));
        EXPECT_EQ(status.isError(), row.kept == 0);
        if (status.isError()) {
            EXPECT_NE(QString::fromUtf8(status.text()).indexOf(refusal), -1) << status.text();
        }
        EXPECT_EQ(storedCutlineCount(*mesh->plot()), row.kept);
        EXPECT_EQ(f.views().size(), viewsBefore + size_t(row.kept));
    }
    // Those the plot keeps count: one more on top of the 25 is refused.
    const QKor::Error::Status more = load(cutlinesDocument(1, 0.0, 2.0, 0.25));
    ASSERT_TRUE(more.isError());
    EXPECT_NE(QString::fromUtf8(more.text()).indexOf(refusal), -1) << more.text();
    EXPECT_EQ(storedCutlineCount(*mesh->plot()), 25);
}

} // namespace
