// The display request of a structure opened from elsewhere in the program:
// the contour part, the vector part with its doubled-suffix lookup, the mesh
// style as a view command and the region colouring.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/view/view2d.h>

#include <framework/shell/commandline.h>
#include <framework/shell/structureopenoptions.h>
#include <structuredb/kdb_structure.h>
#include <framework/journal/journal.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

// Callers use the result as a fresh view on the shared diode sample, so a second call in one test
// starts from default display settings. The pointer may be null when the open fails, which is why
// each caller asserts it first.
View* openMesh(ViewFixture& f)
{
    View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    return v;
}

// Applies two requests to one view in turn, so the second is also checked against what the first
// left behind. The scale of a quantity is kept outside the plot, so the test flips it, reads it
// back through a new lookup and restores it.
TEST(ViewRequest, ContourPartSetsTheQuantityRangeLevelsScaleAndColours)
{
    ViewFixture f;
    View* v = openMesh(f);
    ASSERT_NE(v, nullptr);
    Plot& p = *v->plot();
    const std::pair<QStringList, int> names = v->quantities();
    ASSERT_FALSE(names.first.isEmpty());
    ImpurityInfo impurity;
    impurity.name = names.first.back();
    // Looks the quantity up by its name and fills in the id and the scale flag. A negative id
    // would mean that the name is unknown, and every later expectation depends on this id.
    impurity.resolve(ByName);
    ASSERT_GE(impurity.id, 0) << names.first.back().toStdString();
    const bool wasLog = impurity.logarithmic;

    Zp5d::StructureDisplayRequest request;
    request.hasContours = true;
    request.contours.quantity = impurity.name;
    request.contours.autoMin = false;
    request.contours.minimum = -3.5;
    // With the automatic flag set the upper limit comes from the plot's own data, so
    // request.contours.maximum can stay unset. The lower limit is fixed at -3.5 to cover the other
    // branch in the same request.
    request.contours.autoMax = true;
    request.contours.levelMode = 1;
    request.contours.levelCount = 12;
    // Mode 0 asks for a linear scale and 1 for a logarithmic one. Choosing the opposite of the
    // present scale makes the change visible whatever the sample starts with: a logarithmic
    // quantity gets 0 and must read back as linear.
    request.contours.scaleMode = wasLog ? 0 : 1;
    request.contours.colourMode = 3;
    request.style = 0;
    v->applyDisplayRequest(request);
    const ContourSet& c = p.display.mesh.contours[0];
    EXPECT_EQ(c.quantity, impurity.id);
    EXPECT_DOUBLE_EQ(c.minValue, -3.5);
    EXPECT_DOUBLE_EQ(c.maxValue, p.quantityMax(impurity.id, nullptr, 0, false));
    EXPECT_EQ(c.steps, 12);
    EXPECT_EQ(c.colours, 3);
    EXPECT_TRUE(p.flags[1] & MeshShowContours);
    EXPECT_EQ(v->fillMode, SolidContours);
    EXPECT_EQ(v->journal()->undoLabel(), "View Solid");
    // The scale flag in impurity was read before the request, so a second record is resolved by id
    // to see the present value.
    ImpurityInfo after;
    after.id = impurity.id;
    after.resolve(ById);
    EXPECT_EQ(after.logarithmic, !wasLog);

    // Level mode 0 is fifty levels; scale mode 2 leaves the scale.
    // Meshed, as its recipe says, clears the contour fill again.
    request.contours.levelMode = 0;
    request.contours.scaleMode = 2;
    request.style = 1;
    v->applyDisplayRequest(request);
    EXPECT_EQ(p.display.mesh.contours[0].steps, 50);
    // Resolves again because the record holds the flag as it was at the last lookup. The expected
    // value is still the flipped one, since this request must not touch the scale.
    after.resolve(ById);
    EXPECT_EQ(after.logarithmic, !wasLog);
    EXPECT_EQ(v->journal()->undoLabel(), "View Meshed");
    EXPECT_TRUE(p.flags[1] & MeshShowMesh);
    EXPECT_FALSE(p.flags[1] & MeshShowContours);
    // The scale setting is changed through a static call and is not tied to this view, so it is
    // put back for whatever test uses the quantity next.
    ImpurityInfo::setLogarithmic(impurity.id, wasLog);
}

// Requests with neither contours nor vectors go through the region colouring. Region colour 1 must
// give selector -102 and 0 must give -101, independently of the style sent along.
TEST(ViewRequest, WithoutContoursTheRegionSwitchPicksTheColouring)
{
    ViewFixture f;
    View* v = openMesh(f);
    ASSERT_NE(v, nullptr);
    Plot& p = *v->plot();
    struct Case {
        int style;
        int regionColour;
        const char* styleLabel;
        int selector;
    };
    // Style 9 names no mesh style and falls back to the solid one, so its label is the same as
    // that of style 0 in the contour test.
    const Case cases[] = {{2, 1, "View Edges", -102}, {4, 0, "View Point Cloud", -101}, {3, 1, "View Solid & Meshed", -102},
                          {9, 0, "View Solid", -101}};
    for (const Case& c : cases) {
        Zp5d::StructureDisplayRequest request;
        request.style = c.style;
        request.regionColour = c.regionColour;
        v->applyDisplayRequest(request);
        EXPECT_EQ(p.display.mesh.regions.selector, c.selector) << c.style;
        // The style is a step of its own before the colouring's.
        EXPECT_EQ(v->journal()->undoLabel(), "View Regions") << c.style;
        // Undoing the colouring step exposes the label of the style step beneath it. The redo
        // afterwards puts the colouring back, so the next case starts with the complete result of
        // this one.
        v->journal()->undo();
        EXPECT_EQ(v->journal()->undoLabel(), c.styleLabel) << c.style;
        v->journal()->redo();
    }
}

// The component quantities are found by adding an axis suffix to the base name. Plane 1 on base
// Flux looks for Flux X, which gives 9101, and for a Z component, which exists only as Flux ZZ and
// gives 9102.
TEST(ViewRequest, VectorPartNamesItsComponentsByPlane)
{
    ViewFixture f;
    View* v = openMesh(f);
    ASSERT_NE(v, nullptr);
    // These entries go into a registry shared by the whole process, not into the plot, so the end
    // of the test has to remove them by name.
    ElectricalInfo::add(9101, QStringLiteral("Flux X"), QStringLiteral("---"));
    ElectricalInfo::add(9102, QStringLiteral("Flux ZZ"), QStringLiteral("---"));
    ElectricalInfo::add(9103, QStringLiteral("Flux Y"), QStringLiteral("---"));
    Zp5d::StructureDisplayRequest request;
    request.hasVectors = true;
    request.vectors.baseName = QStringLiteral("Flux");
    request.vectors.plane = 1; // X and Z; Z is found only doubled
    // Regions arrive as one-based numbers in text and are stored as zero-based indices, so "2" and
    // "5" become 1 and 4.
    request.vectors.regions = QStringList{QStringLiteral("2"), QStringLiteral("5")};
    request.vectors.gridX = 7;
    request.vectors.gridY = 9;
    // The colour mode is not copied straight through: 7 is stored as 8, while the 4 used for the
    // second view is stored as 4. Both values are needed to see the difference.
    request.vectors.colourMode = 7;
    v->applyDisplayRequest(request);
    const VectorSet& vectors = v->plot()->display.mesh.vectors;
    EXPECT_EQ(vectors.mode, 1);
    EXPECT_EQ(vectors.quantityX, 9101);
    EXPECT_EQ(vectors.quantityY, 9102);
    EXPECT_EQ(vectors.colours, 8);
    EXPECT_EQ(vectors.regions, (std::vector<int>{1, 4}));
    EXPECT_EQ(vectors.regionCount, 2);
    EXPECT_EQ(vectors.materialCount, 0);
    // Interpolation is switched on because both grid counts are nonzero; the second request, with
    // one count at 0, must leave it off.
    EXPECT_TRUE(vectors.linearInterpolation);
    EXPECT_EQ(vectors.gridX, 7);
    EXPECT_EQ(vectors.gridY, 9);
    EXPECT_TRUE(v->plot()->flags[1] & MeshShowVectors);

    // One grid count of 0 leaves the grid alone; plane 2 is Y and Z.
    View* w = openMesh(f);
    ASSERT_NE(w, nullptr);
    request.vectors.plane = 2;
    request.vectors.gridY = 0;
    request.vectors.colourMode = 4;
    w->applyDisplayRequest(request);
    const VectorSet& other = w->plot()->display.mesh.vectors;
    EXPECT_EQ(other.quantityX, 9103);
    EXPECT_EQ(other.quantityY, 9102);
    EXPECT_EQ(other.colours, 4);
    EXPECT_FALSE(other.linearInterpolation);
    // The request still carries gridX 7 from before, so comparing with a default VectorSet proves
    // that a zero in gridY makes the valid gridX ignored too.
    EXPECT_EQ(other.gridX, VectorSet().gridX);
    ElectricalInfo::remove(QStringLiteral("Flux X"));
    ElectricalInfo::remove(QStringLiteral("Flux ZZ"));
    ElectricalInfo::remove(QStringLiteral("Flux Y"));
}

// Opens the same structure with one request object, first without and then with displayGiven. The
// display values are already filled in for the first open, so only the flag can account for the
// difference between the two views.
TEST(ViewRequest, OpenStructureAppliesTheDisplayPartOnlyWhenGiven)
{
    ViewFixture f;
    // The test keeps ownership and passes only a raw pointer to openStructure, so one structure
    // can serve both views. Both are deleted below while it still exists.
    auto structure = std::make_unique<KDBStructure>();
    ASSERT_TRUE(structure->readFile(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    Zp5d::CommandLineRequest request;
    request.display.regionColour = 1;
    request.display.style = 2;
    // Without the given flag the display part is left alone.
    auto* plain = dynamic_cast<View*>(f.plugin->createView(&f.manager, 400, 300));
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(plain->openStructure(structure.get(), nullptr, &request));
    const int plainFlags = plain->plot()->flags[1];
    EXPECT_EQ(plain->plot()->display.mesh.regions.selector, -101);
    request.displayGiven = true;
    auto* styled = dynamic_cast<View*>(f.plugin->createView(&f.manager, 400, 300));
    ASSERT_NE(styled, nullptr);
    ASSERT_TRUE(styled->openStructure(structure.get(), nullptr, &request));
    EXPECT_EQ(styled->plot()->display.mesh.regions.selector, -102);
    EXPECT_TRUE(styled->plot()->flags[1] & MeshShowEdges);
    EXPECT_NE(styled->plot()->flags[1], plainFlags);
    // A plain load takes no display part.
    View* loaded = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->plot()->display.mesh.regions.selector, -101);
    delete plain;
    delete styled;
}

// A plot opened from a 3D view's slice takes the 3D view's settings, put in
// the 2D request's terms.
TEST(ViewRequest, OpenOptionsOfAThreeDimensionalViewBecomeTheDisplayRequest)
{
    // The first conversion gives every field a value that differs from its fallback or is checked
    // on its own, so a field mixed up with another shows in the expectations.
    Zp5d::StructureOpenOptions o;
    o.hasContour = true;
    o.contour.quantity = QStringLiteral("Net Doping");
    o.contour.lowerLimit = -2.0;
    o.contour.upperLimit = 5.0;
    o.contour.autoLower = false;
    o.contour.autoUpper = true;
    o.contour.mapping = 1;
    o.contour.palette = 4;
    // A colour count has no direct counterpart in the request. It becomes level mode 1, an
    // explicit count, with 17 levels.
    o.contour.colourCount = 17;
    o.hasVectors = true;
    o.vectors.quantity = QStringLiteral("Flux");
    // The fifth entry of the vector values carries the plane, so 2 here must come out as plane 2.
    o.vectors.values[4] = 2;
    o.drawMode = 3;
    o.regionColouring = true;
    const Zp5d::StructureDisplayRequest r = displayRequestFromOpenOptions(o, nullptr);
    EXPECT_TRUE(r.hasContours);
    EXPECT_EQ(r.contours.quantity, QStringLiteral("Net Doping"));
    EXPECT_FALSE(r.contours.autoMin);
    EXPECT_DOUBLE_EQ(r.contours.minimum, -2.0);
    EXPECT_TRUE(r.contours.autoMax);
    // The upper limit is carried over even though the automatic flag is set; the flag decides
    // later whether it is used.
    EXPECT_DOUBLE_EQ(r.contours.maximum, 5.0);
    EXPECT_EQ(r.contours.levelMode, 1);
    EXPECT_EQ(r.contours.levelCount, 17);
    EXPECT_EQ(r.contours.scaleMode, 1);
    EXPECT_EQ(r.contours.colourMode, 4);
    EXPECT_TRUE(r.hasVectors);
    EXPECT_EQ(r.vectors.baseName, QStringLiteral("Flux"));
    EXPECT_EQ(r.vectors.plane, 2);
    EXPECT_TRUE(r.vectors.regions.isEmpty()) << "no plot, no regions to name";
    EXPECT_EQ(r.style, 3);
    EXPECT_EQ(r.regionColour, 1);

    // Values outside either side's range fall back to the defaults.
    o.contour.mapping = 7;
    // The fallbacks differ by field: mapping 7 becomes scale mode 2, which leaves the scale as it
    // is, palette -1 becomes colour mode 2, and plane 5 and draw mode 8 both become 0.
    o.contour.palette = -1;
    o.vectors.values[4] = 5;
    o.drawMode = 8;
    const Zp5d::StructureDisplayRequest d = displayRequestFromOpenOptions(o, nullptr);
    EXPECT_EQ(d.contours.scaleMode, 2);
    EXPECT_EQ(d.contours.colourMode, 2);
    EXPECT_EQ(d.vectors.plane, 0);
    EXPECT_EQ(d.style, 0);

    // Through the open path, without a display part of its own.
    ViewFixture f;
    auto structure = std::make_unique<KDBStructure>();
    ASSERT_TRUE(structure->readFile(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    Zp5d::StructureOpenOptions plain;
    plain.drawMode = 2;
    plain.regionColouring = true;
    Zp5d::CommandLineRequest request;
    // The request holds only a pointer, so the options must outlive the openStructure call.
    // displayGiven stays false, which makes these options the only source of the edges style and
    // the -102 selector.
    request.openOptions = &plain;
    auto* view = dynamic_cast<View*>(f.plugin->createView(&f.manager, 400, 300));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->openStructure(structure.get(), nullptr, &request));
    EXPECT_EQ(view->plot()->display.mesh.regions.selector, -102);
    EXPECT_TRUE(view->plot()->flags[1] & MeshShowEdges);
    delete view;
}

// The slice of a view that contours some materials only: the plot's contours
// cover those materials, and the others are filled in their own colours
// beneath (solid styles); a view that contours all restricts nothing.
TEST(ViewRequest, ContoursOfSomeMaterialsLeaveTheOthersInTheirColours)
{
    // An empty code list stands for all materials. The edges row shows that a material restriction
    // alone does not ask for the material fill; that depends on the style as well.
    const struct {
        const char* name;
        std::vector<int> codes;
        int style;
        bool materialsShown;
    } cases[] = {
        {"all materials", {}, 0, false},
        {"one material, solid", {1}, 0, true},
        {"one material, solid and meshed", {1}, 3, true},
        {"one material, edges", {1}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Zp5d::StructureOpenOptions o;
        o.hasContour = true;
        o.contour.quantity = QStringLiteral("Net Doping");
        o.contour.materialCodes = c.codes;
        o.drawMode = c.style;
        const Zp5d::StructureDisplayRequest r = displayRequestFromOpenOptions(o, nullptr);
        EXPECT_EQ(r.contours.materials, c.codes);

        // A new fixture for each case keeps flags set by an earlier row from satisfying the checks
        // of a later one.
        ViewFixture f;
        auto structure = std::make_unique<KDBStructure>();
        ASSERT_TRUE(structure->readFile(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
        Zp5d::CommandLineRequest request;
        request.openOptions = &o;
        auto* view = dynamic_cast<View*>(f.plugin->createView(&f.manager, 400, 300));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->openStructure(structure.get(), nullptr, &request));
        const ContourSet& contour = view->plot()->display.mesh.contours[0];
        EXPECT_EQ(contour.materialCount, int(c.codes.size()));
        // Only the first materialCount entries are meaningful, so the comparison stops there. For
        // the empty list both ends coincide and the result is an empty vector.
        EXPECT_EQ(std::vector<int>(contour.materials.begin(), contour.materials.begin() + contour.materialCount),
                  c.codes);
        if (c.style == 0 || c.style == 3) {
            EXPECT_TRUE(view->plot()->flags[1] & MeshShowContours);
        }
        // Only the solid rows with a restriction make a claim about this flag; the other rows
        // leave it unchecked.
        if (c.materialsShown) {
            EXPECT_TRUE(view->plot()->flags[1] & MeshShowMaterials);
        }
        delete view;
    }
}

} // namespace
