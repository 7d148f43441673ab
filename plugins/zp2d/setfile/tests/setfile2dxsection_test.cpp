// The xsection element: a real cross-section plot (cut from a sample mesh)
// written and read back, the rules of its quantity list, its errors, and
// Undo of a load.

#include <zp2d/setfile/tests/setfiletesting.h>

#include <zp2d/setfile/setfile2dmesh.h>

#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <framework/journal/journal.h>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using namespace SetFileTest;
using K = SetFile2DKeyword;

// Each test starts with a sample mesh and a cross-section plot cut from it. setQuantities and read
// keep the journal paused, so the steps it holds come from whole loads.
class XSectionElement : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes googletest skip the test body, so the tests can use the
        // pointers set here without checking them.
        mesh = f.open(QStringLiteral("diode2d.str"));
        ASSERT_TRUE(mesh && mesh->plot());
        doping = impurityId(QStringLiteral("Net Doping"));
        potential = impurityId(QStringLiteral("Potential"));
        ASSERT_NE(doping, -1);
        ASSERT_NE(potential, -1);
        mesh->plot()->display.mesh.contours[0].quantity = doping;
        f.attachCutlineTool(*mesh);
        auto* tool = dynamic_cast<CutlineDlg*>(ToolMgr::instance()->dialog(ToolCutline));
        ASSERT_NE(tool, nullptr);
        // Both ends have y = 0.5, so the cut is horizontal and has a single segment. The first
        // test relies on both facts.
        tool->makeSingleCut({0.0, 0.5}, {2.0, 0.5}, true);
        ASSERT_EQ(storedCutlineCount(*mesh->plot()), 1);
        Plot* plot = mesh->plot()->display.mesh.cutlines[0].plot;
        ASSERT_TRUE(plot && plot->view);
        section = dynamic_cast<View*>(plot->view);
        ASSERT_NE(section, nullptr);
    }

    Plot& plot() { return *section->plot(); }
    void setQuantities(std::vector<int> ids)
    {
        PlotDisplaySet set;
        // The size is taken before the vector is moved away; after the move it could no longer be
        // relied on.
        set.xsection.quantityCount = int(ids.size());
        set.xsection.quantities = std::move(ids);
        // The display is replaced by a fresh set, so the description of the cut has to be copied
        // over or it would be lost.
        set.xsection.segmentCount = plot().display.xsection.segmentCount;
        set.xsection.cutKind = plot().display.xsection.cutKind;
        // The pause lasts until the function returns and keeps this preparation from becoming an
        // undo step of its own.
        Zp5d::Journal::CRecordingPause pause(section->journal());
        plot().setDisplay(set, 0x1);
    }
    std::vector<int> quantities()
    {
        std::vector<int> out;
        for (int i = 0; i < plot().quantityCount(); ++i)
            out.push_back(plot().quantityId(i));
        return out;
    }
    QString write()
    {
        return documentWith(kwName(K::xsection), [&](Zp5d::CXmlOutNode& e) { writeXSectionElement(plot(), e); });
    }
    QString read(View& view, const QString& element)
    {
        // Outside any load: nothing joins the Undo of a later one.
        Zp5d::Journal::CRecordingPause pause(view.journal());
        std::unique_ptr<Zp5d::CXmlInNode> root = parse(documentAround(element));
        // Returns the error text, or an empty string on success. The reader is called directly,
        // without the load around it, so changes made before an error stay visible.
        return raisedBy([&] { readXSectionElement(firstElement(*root), view); });
    }

    Fixture f;
    View* mesh = nullptr;
    View* section = nullptr;
    int doping = -1;
    int potential = -1;
};

TEST_F(XSectionElement, QuantitiesAndLayersComeBackInOrder)
{
    // Registers an extra quantity under an id of the test's own, so the list has a third entry
    // whose name can be written and found again.
    ImpurityInfo::add(7820, QStringLiteral("Third Quantity"), QStringLiteral("u"), false, -1);
    setQuantities({potential, 7820, doping});
    // The mask 0x37 is 0x1, 0x2, 0x4, 0x10 and 0x20: five bits for the five show attributes. Bit
    // 0x8 lies outside and keeps its value. Edges, points and lines are on here, which gives 0x32.
    plot().flags[1] = (plot().flags[1] & ~0x37) | 0x2 | 0x10 | 0x20;
    const QString document = write();
    std::unique_ptr<Zp5d::CXmlInNode> root = parse(document);
    EXPECT_EQ(attributeLines(firstElement(*root)),
              (QStringList{"show_mesh=false", "show_edges=true", "show_materials=false", "show_points=true",
                           "show_lines=true", "xsec_impurity=Potential", "xsec_impurity=Third Quantity",
                           "xsec_impurity=Net Doping"}));

    setQuantities({doping});
    // 0x1 and 0x4 are exactly the bits of the mask that were off before, so the load has to flip
    // all five to get back to 0x32.
    plot().flags[1] = (plot().flags[1] & ~0x37) | 0x1 | 0x4;
    ASSERT_FALSE(f.load(*section, document).isError());
    EXPECT_EQ(quantities(), (std::vector<int>{potential, 7820, doping}));
    EXPECT_EQ(plot().flags[1] & 0x37, 0x32);
    // Writing the loaded plot again must give the same text, character for character.
    EXPECT_EQ(write(), document);
    // The cut description is no part of the file and stays.
    EXPECT_EQ(plot().display.xsection.cutKind, Horizontal);
    EXPECT_EQ(plot().display.xsection.segmentCount, 1);

    // One undo step takes the whole element back.
    EXPECT_EQ(section->journal()->undoLabel(), QStringLiteral("Load Set File"));
    // The quantities were set with recording paused and the flags directly, so undo lands on the
    // state right before the load: one quantity and 0x5.
    section->journal()->undo();
    EXPECT_EQ(quantities(), std::vector<int>{doping});
    EXPECT_EQ(plot().flags[1] & 0x37, 0x5);
}

TEST_F(XSectionElement, TheListIsRebuiltFromTheElement)
{
    setQuantities({doping, potential});
    // An element without quantities empties the list; it does not mean "leave as it is", as an
    // absent flag does.
    EXPECT_EQ(read(*section, "<xsection show_mesh=\"false\" />"), QString());
    EXPECT_TRUE(quantities().empty());

    // The third entry repeats the first and is dropped. The first occurrence keeps its place, so
    // the result is Potential, Net Doping.
    EXPECT_EQ(read(*section, "<xsection xsec_impurity=\"Potential\" xsec_impurity=\"Net Doping\" "
                             "xsec_impurity=\"Potential\" />"),
              QString());
    EXPECT_EQ(quantities(), (std::vector<int>{potential, doping}));

    // An unknown name joins once, as -1, and is written back as unknown.
    EXPECT_EQ(read(*section, "<xsection xsec_impurity=\"Nowhere\" xsec_impurity=\"Elsewhere\" />"), QString());
    EXPECT_EQ(quantities(), std::vector<int>{-1});
    std::unique_ptr<Zp5d::CXmlInNode> root = parse(write());
    EXPECT_EQ(attributeLines(firstElement(*root)).last(), QStringLiteral("xsec_impurity=(unknown impurity)"));
}

TEST_F(XSectionElement, ABadBooleanStopsAfterTheListWasEmptiedAndEarlierFlagsSet)
{
    setQuantities({doping});
    plot().flags[1] &= ~0x37;
    // The order shows in the result: the list is emptied first, show_points sets 0x10, "yes"
    // raises the error, and the quantity behind it is never added.
    EXPECT_EQ(read(*section, "<xsection show_points=\"1\" show_lines=\"yes\" xsec_impurity=\"Potential\" />"),
              syntaxError("xsection", "show_lines"));
    EXPECT_EQ(plot().flags[1] & 0x37, 0x10);
    EXPECT_TRUE(quantities().empty());
    for (const char* name : {"show_mesh", "show_edges", "show_materials", "show_points"}) {
        // An empty value is no boolean either. It is the first attribute each time, so the flags
        // remain at 0x10 for the check further down.
        EXPECT_EQ(read(*section, QStringLiteral("<xsection %1=\"\" />").arg(QLatin1String(name))),
                  syntaxError("xsection", QLatin1String(name)));
    }
    // A failed load is rolled back whole.
    setQuantities({doping});
    // Through the load, unlike through read(), the partial changes are undone: show_mesh was good
    // and came first, yet the flags are back at 0x10 and the emptied list has its quantity again.
    EXPECT_TRUE(f.load(*section, documentAround("<xsection show_mesh=\"true\" show_edges=\"no\" />")).isError());
    EXPECT_EQ(quantities(), std::vector<int>{doping});
    EXPECT_EQ(plot().flags[1] & 0x37, 0x10);
}

TEST_F(XSectionElement, OntoAnotherPlotTypeTheFlagsAreSetAllTheSame)
{
    Plot& m = *mesh->plot();
    // Both bits are cleared first, so finding them set afterwards is the work of the reader, which
    // does not ask for the plot type. The type itself stays as it was.
    m.flags[1] &= ~(MeshShowMesh | MeshShowEdges);
    EXPECT_EQ(read(*mesh, "<xsection show_mesh=\"true\" show_edges=\"TRUE\" />"), QString());
    EXPECT_EQ(m.flags[1] & (MeshShowMesh | MeshShowEdges), MeshShowMesh | MeshShowEdges);
    EXPECT_EQ(m.type, PlotTypeMesh);
}

} // namespace
