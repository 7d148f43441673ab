// The region renderer's choices on the two-region cube: the colouring for
// every combination of contours, region colour type, contoured material,
// legend state and contour type; draw modes and their inheritance; what
// hidden, suppressed and edges-only regions add; region labels with their
// leader lines.
#include <zp3d/render/tests/gl_test_context.h>
#include <zp3d/render/fixed_scale_legend.h>

#include <zp3d/render/render_region.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// The colouring a row of the table should give. The last two fill the same model and are told
// apart by whether the legend's bands were looked up.
enum Expect { RegionColour, MaterialColour, Continuous, Stepped };

// The structure object and the display mode are made without a scene or journal, so the tests can
// set states directly and call Build themselves. A test's renderer is local to its body and is
// gone before TearDown ends the GL context.
struct RegionBuildTest : GlTestContext {
    void SetUp() override
    {
        GlTestContext::SetUp();
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        GDBStructure* g = nullptr;
        GDBStructure::createFromStructure("/tmp/cube2.str", *Fixtures::cube2(), nullptr, &g);
        ASSERT_TRUE(g);
        structure = std::make_unique<CObjectStruct>(nullptr, g, nullptr);
        mode = std::make_unique<CDisplayMode>(nullptr, nullptr);
        // The index of the contoured quantity in this structure, handed to Build by build(). A
        // negative result means the quantity was not found, and the test stops here.
        quantity = g->impurityIndex("Potential", false);
        ASSERT_GE(quantity, 0);
    }
    void TearDown() override
    {
        structure.reset();
        mode.reset();
        Zp5d::Settings::resetAll();
        GlTestContext::TearDown();
    }
    // Lists the regions material by material. The colouring table compares chunk colours with this
    // list position by position, so the renderer has to visit them in the same order.
    std::vector<CObjectRegion*> regions() const
    {
        std::vector<CObjectRegion*> out;
        for (CObjectMaterial* m : structure->materials())
            out.insert(out.end(), m->regions().begin(), m->regions().end());
        return out;
    }
    void build(CRenderRegion& r, const CContourLegend* legend, bool edgesOnly = false,
               std::vector<TextLabel>* labels = nullptr)
    {
        // The builders append chunks to the models, so without this a second build would add to
        // the first and the chunk counts would be wrong.
        r.clearModels();
        r.Build(*structure, legend, quantity, *mode, edgesOnly, QFont("DejaVu Sans", 10), labels);
    }
    static std::vector<QColor> colours(const ChunkList& chunks)
    {
        std::vector<QColor> out;
        for (const auto& c : chunks)
            out.push_back(c->colour);
        return out;
    }
    static bool allEmpty(CRenderRegion& r)
    {
        for (int k = 0; k < kRegionModelCount; ++k)
            if (!r.modelOf(k)->isEmpty())
                return false;
        return true;
    }

    std::unique_ptr<CObjectStruct> structure;
    std::unique_ptr<CDisplayMode> mode;
    int quantity = -1;
};

TEST_F(RegionBuildTest, ColouringTable)
{
    CRenderRegion r(gl);
    const auto rs = regions();
    ASSERT_EQ(rs.size(), 2u);
    std::vector<QColor> regionColours, materialColours;
    for (CObjectRegion* region : rs) {
        regionColours.push_back(region->colour());
        materialColours.push_back(region->material()->geometryMaterial()->colour);
    }
    // If both lists were equal, a row that took the wrong kind of colour would still pass.
    ASSERT_NE(regionColours, materialColours);

    // Two times three times two times three times two values make 72 rows, built one after another
    // with the same renderer.
    for (bool contours : {false, true})
        for (int colourType : {0, 1, 2})
            for (bool contoured : {false, true})
                for (int legendState : {0, 1, 2}) // null, not built, built
                    for (int contourType : {0, 1}) {
                        mode->setContourDisplayOn(contours);
                        mode->setRegionColorType(colourType);
                        mode->setContourType(contourType);
                        // Both regions get the same state, so one expectation covers the whole
                        // row.
                        for (CObjectMaterial* m : structure->materials())
                            m->setContoured(contoured);
                        // The legends are made anew for each row, so a band lookup noted in an
                        // earlier row cannot show up in this one.
                        FixedScaleLegend continuous(0.0, 2.0);
                        FixedScaleLegend banded({0.0, 1.0}, {Qt::blue, Qt::red});
                        FixedScaleLegend& legend = contourType == 0 ? continuous : banded;
                        // State 1 passes a legend that is not available, which must give the same
                        // result as passing none.
                        legend.setAvailable(legendState == 2);
                        build(r, legendState == 0 ? nullptr : &legend);

                        // Colour type 1 takes the region's colour, 0 and 2 the material's. A
                        // contoured material with contours on overrides this: with a usable legend
                        // it is contoured, and without one it falls back to the material colour
                        // even for type 1.
                        Expect expect = colourType == 1 ? RegionColour : MaterialColour;
                        if (contours && contoured)
                            expect = legendState != 2 ? MaterialColour : contourType ? Stepped : Continuous;
                        const std::string row = "contours " + std::to_string(contours) + " type " +
                                                std::to_string(colourType) + " contoured " +
                                                std::to_string(contoured) + " legend " + std::to_string(legendState) +
                                                " contourType " + std::to_string(contourType);
                        switch (expect) {
                        case RegionColour:
                            EXPECT_EQ(colours(r.solid->chunks), regionColours) << row;
                            EXPECT_TRUE(r.blendedSolid->isEmpty()) << row;
                            break;
                        case MaterialColour:
                            EXPECT_EQ(colours(r.solid->chunks), materialColours) << row;
                            EXPECT_TRUE(r.blendedSolid->isEmpty()) << row;
                            break;
                        case Continuous:
                        case Stepped:
                            EXPECT_TRUE(r.solid->isEmpty()) << row;
                            EXPECT_EQ(r.blendedSolid->chunks.size(), 2u) << row;
                            // The sign mode stays negative until the bands are looked up, so it
                            // separates the stepped path from the continuous one, which leaves its
                            // two chunks in the same model.
                            EXPECT_EQ(legend.mLastSignMode >= 0, expect == Stepped) << row << ": bands looked up";
                            break;
                        }
                    }
}

TEST_F(RegionBuildTest, DrawModesAndTheirInheritance)
{
    CRenderRegion r(gl);
    CObjectRegion* region = regions()[0];
    // With one region visible, a chunk count of 1 in a model speaks for that region alone.
    for (CObjectRegion* other : regions())
        if (other != region)
            other->setHidden(true);

    mode->setDrawMode(DrawModePointCloud);
    build(r, nullptr);
    EXPECT_EQ(r.point->chunks.size(), 1u) << "region and material (Default): the display mode's";
    // Draw modes are looked up from the region to its material to the display mode, and the first
    // that is not the default wins. Each step here sets the next nearer level and leaves the
    // farther ones unchanged.
    region->material()->setDrawMode(DrawModeEdges);
    build(r, nullptr);
    EXPECT_TRUE(r.point->isEmpty());
    EXPECT_EQ(r.line->chunks.size(), 1u) << "the material's";
    region->setDrawMode(DrawModeSolidMeshed);
    mode->setMeshMode(1);
    Zp5d::Settings::CProperties::instance()->meshColor().setValue(QColor(1, 2, 3));
    build(r, nullptr);
    ASSERT_EQ(r.line->chunks.size(), 1u);
    EXPECT_EQ(r.line->chunks[0]->colour, QColor(1, 2, 3)) << "the mesh in the mesh colour";
    // A line takes two indices, so mesh mode 1 draws the element edges, those inside the region
    // included.
    EXPECT_EQ(r.line->chunks[0]->indexCount, int(region->geometryRegion()->elementEdges.size() * 2));
    ASSERT_EQ(r.solid->chunks.size(), 1u);
    EXPECT_EQ(r.solid->chunks[0]->colour, region->material()->geometryMaterial()->colour);

    // The flag overrides the region's own meshed solid mode: the faces go and the feature edges
    // replace the element mesh, twelve edges of two indices each.
    build(r, nullptr, true);
    EXPECT_TRUE(r.solid->isEmpty()) << "edges only while a cut-plane tool is shown";
    ASSERT_EQ(r.line->chunks.size(), 1u);
    EXPECT_EQ(r.line->chunks[0]->indexCount, 24) << "the twelve edges of the unit cube";

    // A transparent region goes to a model of its own instead of the opaque one, so the solid
    // model must end up empty.
    region->setTransparent(true);
    region->setDrawMode(DrawModeSolid);
    build(r, nullptr);
    EXPECT_TRUE(r.solid->isEmpty());
    EXPECT_EQ(r.transparentSolid->chunks.size(), 1u);
}

TEST_F(RegionBuildTest, WhatAddsNeitherGeometryNorLabels)
{
    CRenderRegion r(gl);
    const auto rs = regions();
    for (CObjectRegion* region : rs) {
        region->setShowLabel(true);
        region->setLabelText(region->name());
        region->setLabelColor(QColor(200, 0, 0));
        // The line runs from the first point to the second, and the label is placed at the second,
        // as the position check below shows.
        region->setLabelLine({0, 0, 0}, {2, 3, 4});
    }
    std::vector<TextLabel> labels;
    build(r, nullptr, false, &labels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].position, QVector3D(2, 3, 4));
    EXPECT_EQ(labels[0].text, rs[0]->name());
    EXPECT_EQ(labels[0].colour, QColor(200, 0, 0));
    // Plain solid drawing adds nothing to the line model, so these two chunks can be counted as
    // leader lines.
    ASSERT_EQ(r.line->chunks.size(), 2u) << "one leader line per label";
    EXPECT_EQ(r.line->chunks[0]->indexCount, 2);
    EXPECT_EQ(r.line->chunks[0]->lineWidth, 1.0f);
    EXPECT_EQ(r.line->chunks[0]->colour, QColor(200, 0, 0));

    // Rebuilds with the second region excluded in some way and expects one label, one solid chunk
    // and one leader line. The list is emptied first so that its size stands for this build.
    auto onlyFirst = [&](const char* what) {
        labels.clear();
        build(r, nullptr, false, &labels);
        EXPECT_EQ(labels.size(), 1u) << what;
        EXPECT_EQ(r.solid->chunks.size(), 1u) << what;
        EXPECT_EQ(r.line->chunks.size(), 1u) << what;
    };
    rs[1]->setHidden(true);
    onlyFirst("hidden region");
    rs[1]->setHidden(false);
    // The region itself is visible again here; hiding its material is enough to leave it out. The
    // first region stays because it has a different material.
    rs[1]->material()->setHidden(true);
    onlyFirst("hidden material");
    rs[1]->material()->setHidden(false);
    // An empty text drops the label and its leader line but not the region, which is why both
    // solid chunks remain.
    rs[1]->setLabelText(QString());
    labels.clear();
    build(r, nullptr, false, &labels);
    EXPECT_EQ(labels.size(), 1u) << "empty label text";
    EXPECT_EQ(r.solid->chunks.size(), 2u);
    EXPECT_EQ(r.line->chunks.size(), 1u) << "and no leader line";

    // Leader lines are made together with the labels, so without a list to fill neither is made,
    // although the first region still has its text and line.
    build(r, nullptr, false, nullptr);
    EXPECT_EQ(r.line->chunks.size(), 0u) << "no label list, no leader lines";

    // Region colour type 2 with contours off and every region hidden: nothing.
    for (CObjectRegion* region : rs)
        region->setHidden(true);
    build(r, nullptr);
    EXPECT_TRUE(allEmpty(r));
}

TEST_F(RegionBuildTest, GasAndAirFollowTheirPreferences)
{
    GDBStructure* g = nullptr;
    Fixtures::Cube2Options gas;
    gas.gas = true;
    GDBStructure::createFromStructure("/tmp/cube2.str", *Fixtures::cube2(gas), nullptr, &g);
    ASSERT_TRUE(g);
    // Replaces the structure from SetUp with one that has a gas region; the old one is destroyed
    // by the assignment.
    structure = std::make_unique<CObjectStruct>(nullptr, g, nullptr);
    CRenderRegion r(gl);
    Zp5d::Settings::CProperties::instance()->showGas().setValue(false);
    build(r, nullptr);
    EXPECT_EQ(r.solid->chunks.size(), 1u) << "the gas region is left out";
    // The preference is read during Build, so a rebuild with the same renderer and structure is
    // enough to bring the region back.
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
    build(r, nullptr);
    EXPECT_EQ(r.solid->chunks.size(), 2u);
}

TEST_F(RegionBuildTest, TheDefaultFactoryMakesTheRegionRenderer)
{
    // The test installs no factory itself, so the entry must already be set when the program runs.
    // It is checked first because calling an empty function entry would fail before the type could
    // be examined.
    ASSERT_TRUE(rendererFactories().region);
    std::unique_ptr<RegionRenderer> made(rendererFactories().region(gl));
    EXPECT_NE(dynamic_cast<CRenderRegion*>(made.get()), nullptr);
}

} // namespace
