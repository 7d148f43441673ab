// The mesh2d element: a mesh plot's layers, the view's modes, the contour,
// vector, light, junction and 3D groups written from a real view and read
// back onto a fresh view of the same data; the value rules and errors of
// each child; and what a load through the view records for Undo.

#include <zp2d/setfile/tests/setfiletesting.h>

#include <zp2d/setfile/setfile2dmesh.h>

#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <framework/journal/journal.h>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using namespace SetFileTest;
using K = SetFile2DKeyword;

// Reals come back to six significant digits.
void expectSix(double expected, double actual, const char* what)
{
    // Both values go through doubleText, so the digits a file drops do not count as a difference:
    // 3.14159265 and 3.14159 give the same text.
    EXPECT_EQ(doubleText(expected), doubleText(actual)) << what;
}

// Compares a restored contour set b with the expected set a; k only labels the failures. The flags
// are compared first, so the conditions further down can rely on those of a alone.
void expectSameContour(const ContourSet& a, const ContourSet& b, int k)
{
    SCOPED_TRACE(k);
    EXPECT_EQ(a.quantity, b.quantity);
    EXPECT_EQ(a.autoMin, b.autoMin);
    EXPECT_EQ(a.autoMax, b.autoMax);
    // Automatic limits are computed from the data, fixed ones are saved.
    if (!a.autoMin)
        expectSix(a.minValue, b.minValue, "min");
    if (!a.autoMax)
        expectSix(a.maxValue, b.maxValue, "max");
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.fill, b.fill);
    EXPECT_EQ(a.outline, b.outline);
    EXPECT_EQ(a.colours, b.colours);
    // Only the first materialCount entries take part, in order, and with a count of 0 the lists
    // may hold anything. The count must not exceed the list's size, or the range runs past its
    // end.
    EXPECT_EQ(std::vector<int>(a.materials.begin(), a.materials.begin() + a.materialCount),
              std::vector<int>(b.materials.begin(), b.materials.begin() + b.materialCount));
    if (a.colours == SchemeCustom) {
        EXPECT_EQ(a.customColours, b.customColours);
    }
}

// Opens the sample as a mesh view before each test and looks up the ids the tests need. The write
// and read helpers call the element's own functions directly, while f.load goes through the view
// with its Undo step and rollback, so a test picks the path whose rules it checks.
class Mesh2dElement : public ::testing::Test {
protected:
    void SetUp() override
    {
        mesh = f.open(QStringLiteral("diode2d.str"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use mesh and its
        // plot without checking them again.
        ASSERT_TRUE(mesh && mesh->plot());
        ASSERT_EQ(mesh->plot()->type, PlotTypeMesh);
        // The ids come from names, and -1 is refused below. A reset quantity is -1 too, so an id
        // left at -1 would let a check pass on a value that was never restored.
        doping = impurityId(QStringLiteral("Net Doping"));
        potential = impurityId(QStringLiteral("Potential"));
        pSilicon = materialId(QStringLiteral("p-Silicon"));
        // A second material by name; the sample registers one.
        MaterialInfo::add(9051, QStringLiteral("Test Oxide"), 1);
        // SetUp runs for each test, so the registration above is repeated. The id is taken from
        // the name lookup rather than assumed to be 9051.
        oxide = materialId(QStringLiteral("Test Oxide"));
        ASSERT_NE(doping, -1);
        ASSERT_NE(potential, -1);
        ASSERT_NE(pSilicon, -1);
        ASSERT_NE(oxide, -1);
    }

    // Gives the text of a whole document whose mesh2d element holds what the plot's state makes
    // the writer produce. Nothing is loaded or recorded, so two results can be compared as plain
    // strings.
    QString write(Plot& plot)
    {
        return documentWith(kwName(K::mesh2d), [&](Zp5d::CXmlOutNode& e) { writeMesh2dElement(plot, e); });
    }
    // Reads the element text onto the view; the text raised, if any.
    QString read(View& view, const QString& element)
    {
        // Outside any load: nothing joins the Undo of a later one.
        Zp5d::Journal::CRecordingPause pause(view.journal());
        std::unique_ptr<Zp5d::CXmlInNode> root = parse(documentAround(element));
        // The node being read belongs to the tree held by root, which therefore has to live until
        // the reader is done. An empty string means that nothing was raised.
        return raisedBy([&] { readMesh2dElement(firstElement(*root), view); });
    }

    // Hands out views as raw pointers that the tests use but do not delete. Opening the same
    // sample again gives a second view with its own settings.
    Fixture f;
    View* mesh = nullptr;
    int doping = -1;
    int potential = -1;
    int pSilicon = -1;
    int oxide = -1;
};

// Sets values away from the defaults, such as 12 steps against 30, so that a value which was
// merely reset cannot pass for one that was restored. The text is then loaded onto a second view
// and compared field by field.
TEST_F(Mesh2dElement, EverySavedValueComesBackOnAFreshViewOfTheSameData)
{
    Plot& p = *mesh->plot();
    mesh->fillMode = SolidRegions;
    mesh->meshMode = ViewSolidMeshed;
    // The bits of all five groups have to be on: a group whose bit is off gets no child element,
    // and its values would never reach the file. MeshShowMaterials stays off.
    p.flags[1] = MeshShowContours | MeshShowVectors | MeshShowLight | MeshShowJunctions | MeshShowThreeD
                 | MeshShowElectrodes | MeshShowMesh | MeshShowEdges;
    Mesh2dDisplay& d = p.display.mesh;
    // The logarithmic scale is kept per quantity in the registry, not in the contour set. One
    // quantity is logarithmic and the other linear, so the file has to carry both states.
    ImpurityInfo::setLogarithmic(doping, true);
    ImpurityInfo::setLogarithmic(potential, false);
    d.contours[0].quantity = doping;
    d.contours[0].autoMin = false;
    d.contours[0].minValue = 1.234567891e15;
    d.contours[0].autoMax = true;
    // A leftover that the automatic maximum overrules: expectSameContour does not compare it, as
    // the fresh view works out its own.
    d.contours[0].maxValue = 4.5e17;
    d.contours[0].steps = 12;
    // 0 is what cont_type="lines" reads as. The default is 1, written as "fill".
    d.contours[0].fill = 0;
    d.contours[0].outline = true;
    d.contours[0].colours = SchemeCustom;
    // The entries are in order, with cont_cust_color_end at index 2. Three different colours make
    // a swapped position show, and the components 1, 2 and 3 need leading zeros in a two-digit
    // hexadecimal form.
    d.contours[0].customColours = {QColor(0x12, 0x34, 0x56), QColor(0xab, 0xcd, 0xef), QColor(1, 2, 3)};
    d.contours[0].materials = {oxide, pSilicon};
    d.contours[0].materialCount = 2;
    d.contours[1].quantity = potential;
    d.contours[1].autoMin = false;
    // Six significant digits are not six decimals: this comes back as -0.0123457, keeping more
    // places than 3.14159265 does.
    d.contours[1].minValue = -0.0123456789;
    d.contours[1].autoMax = false;
    d.contours[1].maxValue = 3.14159265;
    d.contours[1].colours = SchemeGrays;
    // Mode 1 takes the two components as separate quantities; a vector named as one by
    // vec_impurity reads as mode 0. The two quantities differ, as do the grid sizes 7 and 9, so
    // exchanged axes are noticed.
    d.vectors.mode = 1;
    d.vectors.quantityX = potential;
    d.vectors.quantityY = doping;
    d.vectors.autoMin = false;
    d.vectors.minMagnitude = 2.5e-3;
    d.vectors.autoMax = true;
    d.vectors.colours = SchemeBlues;
    d.vectors.linearInterpolation = true;
    d.vectors.gridX = 7;
    d.vectors.gridY = 9;
    d.vectors.materials = {pSilicon};
    d.vectors.materialCount = 1;
    // Beams 0, 2 and 19. There are 20 beams, so bit 19 is the last one the file has an entry for.
    d.light.beams = 0x5 | (1 << 19);
    d.light.function = 2;
    d.light.style = 1;
    d.light.max = 4;
    d.light.colours = SchemeReds;
    d.light.materials = {oxide};
    d.light.materialCount = 1;
    d.junctions.show = 0x3;
    d.junctions.contourValue = 0.25;
    d.threeD.quantity = doping;
    d.regions.selector = -102;

    // Taken while the registry still holds the scales set above. If the resets below came first,
    // the file would save those instead.
    const QString document = write(p);
    View* fresh = f.open(QStringLiteral("diode2d.str"));
    ASSERT_TRUE(fresh);
    // The registry's scales are global: clear them to see the file set them.
    ImpurityInfo::setLogarithmic(doping, false);
    ImpurityInfo::setLogarithmic(potential, true);
    ASSERT_EQ(f.load(*fresh, document).isError(), false);

    const Plot& q = *fresh->plot();
    EXPECT_EQ(fresh->fillMode, SolidRegions);
    EXPECT_EQ(fresh->meshMode, ViewSolidMeshed);
    // The layer bits the element carries.
    const int carried = 0x178f;
    // Masked on both sides, because flags[1] may hold bits that the element does not carry.
    EXPECT_EQ(q.flags[1] & carried, p.flags[1] & carried);
    // The third set was not touched above and is compared as well, so a value that lands in the
    // wrong set is caught.
    for (int k = 0; k < kMeshContourCount; ++k)
        expectSameContour(d.contours[size_t(k)], q.display.mesh.contours[size_t(k)], k);
    ImpurityInfo log;
    log.id = doping;
    // Fills the record from the registry by its id. Both scales were inverted just before the
    // load, so the expected answers can only come from the file.
    log.resolve(ById);
    EXPECT_TRUE(log.logarithmic);
    log.id = potential;
    log.resolve(ById);
    EXPECT_FALSE(log.logarithmic);
    const VectorSet& v = q.display.mesh.vectors;
    EXPECT_EQ(v.mode, 1);
    EXPECT_EQ(v.quantityX, potential);
    EXPECT_EQ(v.quantityY, doping);
    EXPECT_FALSE(v.autoMin);
    expectSix(2.5e-3, v.minMagnitude, "vector minimum");
    EXPECT_TRUE(v.autoMax);
    EXPECT_EQ(v.colours, SchemeBlues);
    EXPECT_TRUE(v.linearInterpolation);
    EXPECT_EQ(v.gridX, 7);
    EXPECT_EQ(v.gridY, 9);
    EXPECT_EQ(v.materialCount, 1);
    EXPECT_EQ(v.materials, std::vector<int>{pSilicon});
    const LightSet& l = q.display.mesh.light;
    EXPECT_EQ(l.beams, 0x5 | (1 << 19));
    EXPECT_EQ(l.function, 2);
    EXPECT_EQ(l.style, 1);
    EXPECT_EQ(l.max, 4);
    EXPECT_EQ(l.colours, SchemeReds);
    EXPECT_EQ(l.materials, std::vector<int>{oxide});
    EXPECT_EQ(q.display.mesh.junctions.show, 0x3);
    expectSix(0.25, q.display.mesh.junctions.contourValue, "depletion");
    EXPECT_EQ(q.display.mesh.threeD.quantity, doping);
    EXPECT_EQ(q.display.mesh.regions.selector, -102);

    // Written back, the restored plot gives the same file.
    EXPECT_EQ(write(*fresh->plot()), document);
}

TEST_F(Mesh2dElement, WritesAttributesAndChildrenInTheirOrder)
{
    Plot& p = *mesh->plot();
    // Starting from a default set makes the attributes that are not set below show their defaults,
    // such as 30 steps and region -101. The vectors flag stays off, so the expected children have
    // no vectors element.
    p.display = PlotDisplaySet();
    p.flags[1] = MeshShowContours | MeshShowLight | MeshShowJunctions | MeshShowThreeD;
    p.display.mesh.contours[0].materials = {pSilicon, oxide};
    p.display.mesh.contours[0].materialCount = 2;
    p.display.mesh.light.beams = 0x2;
    p.display.mesh.junctions.show = 0x2;
    std::unique_ptr<Zp5d::CXmlInNode> root = parse(write(p));
    // Belongs to the tree that root holds, so it must not be used after root is given the next
    // document below.
    const Zp5d::CXmlInNode& e = firstElement(*root);
    const QStringList attributes = attributeLines(e);
    EXPECT_EQ(attributes, (QStringList{"color_mode=materials", "display_mode=solid", "show_contours=true",
                                       "show_edges=false", "show_electrodes=false", "show_junctions=true",
                                       "show_light=true", "show_materials=false", "show_mesh=false",
                                       "show_threed=true", "show_vectors=false", "region_param=-101"}));
    EXPECT_EQ(childNames(e), (QStringList{"contours_1", "contours_2", "contours_3", "light", "junctions", "threed"}));
    const QStringList c1 = attributeLines(*e.children()[0]);
    // An unset quantity, -1, is still written, under its registry name and as a linear one. Each
    // material then gets its own cont_materials attribute in list order, which is why the other
    // attributes start at index 3.
    EXPECT_EQ(c1.mid(0, 3), (QStringList{QStringLiteral("cont_lin_impurity=") + impurityName(-1),
                                         "cont_materials=p-Silicon", "cont_materials=Test Oxide"}));
    EXPECT_EQ(c1.mid(3), (QStringList{"cont_min=auto", "cont_max=auto", "cont_nsteps=30", "cont_type=fill",
                                      "cont_outline=false", "cont_color=rainbow"}));
    EXPECT_EQ(attributeLines(*e.children()[1]).at(1), QStringLiteral("cont_materials=all"));
    const QStringList light = attributeLines(*e.children()[3]);
    // One "none", 20 beams and 5 further attributes make 26 entries. Beam n is at index n + 1, so
    // the mask 0x2 puts "true" at index 2, and the rest begins at 21. The assertion also guards
    // the indexing below.
    ASSERT_EQ(light.size(), 1 + kLightBeamCount + 5);
    EXPECT_EQ(light[0], QStringLiteral("light_beam=none"));
    EXPECT_EQ(light[1], QStringLiteral("light_beam=false"));
    EXPECT_EQ(light[2], QStringLiteral("light_beam=true"));
    EXPECT_EQ(light.mid(21), (QStringList{"light_materials=all", "light_function=0", "light_style=0",
                                          "light_color=rainbow", "light_max=10"}));
    // Only bit 0x2 is set. The leading "none" is what keeps bit 0x1 off on reading, since a
    // junctions child without it starts with that bit on.
    EXPECT_EQ(attributeLines(*e.children()[4]),
              (QStringList{"junc_show=none", "junc_show=depletion", "junc_contours=0.5"}));
    EXPECT_EQ(attributeLines(*e.children()[5]),
              (QStringList{QStringLiteral("threed_impurity=") + impurityName(-1)}));

    // Without the contours flag no contour child is written, and reading such
    // an element leaves the contour sets alone.
    p.flags[1] = 0;
    root = parse(write(p));
    EXPECT_TRUE(childNames(firstElement(*root)).isEmpty());
    View* other = f.open(QStringLiteral("diode2d.str"));
    // A marker that differs from the default of 30, so a reset would show as clearly as a value
    // read from the file.
    other->plot()->display.mesh.contours[2].steps = 77;
    applyDocument(*root, *other);
    EXPECT_EQ(other->plot()->display.mesh.contours[2].steps, 77);
}

TEST_F(Mesh2dElement, ModesAndRegionSelector)
{
    EXPECT_EQ(read(*mesh, "<mesh2d display_mode=\"POINT_CLOUD\" color_mode=\"Contours\" region_param=\"-7\" />"),
              QString());
    // Plain numbers pin the value each word stands for, so renumbering the modes is caught here.
    // Words are accepted in any case, but the writer gives them back in lower case.
    EXPECT_EQ(mesh->meshMode, 4);
    EXPECT_EQ(mesh->fillMode, 2);
    EXPECT_EQ(mesh->plot()->display.mesh.regions.selector, -7);
    std::unique_ptr<Zp5d::CXmlInNode> root = parse(write(*mesh->plot()));
    EXPECT_EQ(attributeLines(firstElement(*root)).mid(0, 2),
              (QStringList{"color_mode=contours", "display_mode=point_cloud"}));
    EXPECT_EQ(read(*mesh, "<mesh2d region_param=\"-101\" />"), QString());
    EXPECT_EQ(mesh->plot()->display.mesh.regions.selector, -101);
    EXPECT_EQ(parseDisplayMode(QStringLiteral("Solid_And_Meshed")), 3);
    EXPECT_EQ(parseColorMode(QStringLiteral("REGIONS")), 1);
}

TEST_F(Mesh2dElement, RejectedValuesNameTheElementAndAttribute)
{
    // One element with a single unacceptable value, and the tag and attribute that the error has
    // to name. For a child that is the child's own tag, not mesh2d.
    struct Case {
        const char* element;
        const char* tag;
        const char* attribute;
    };
    // Near misses are included: an empty limit is not "auto", "1.5" and "1e3" are not integers,
    // 99999999999 is beyond the 32-bit maximum of 2147483647, and light_beam takes "none" but not
    // "all".
    const Case cases[] = {
        {"<mesh2d display_mode=\"points\" />", "mesh2d", "display_mode"},
        {"<mesh2d color_mode=\"solid\" />", "mesh2d", "color_mode"},
        {"<mesh2d show_threed=\"yes\" />", "mesh2d", "show_threed"},
        {"<mesh2d region_param=\"x\" />", "mesh2d", "region_param"},
        {"<mesh2d><contours_2 cont_min=\"\" /></mesh2d>", "contours_2", "cont_min"},
        {"<mesh2d><contours_1 cont_max=\"big\" /></mesh2d>", "contours_1", "cont_max"},
        {"<mesh2d><contours_3 cont_nsteps=\"1.5\" /></mesh2d>", "contours_3", "cont_nsteps"},
        {"<mesh2d><contours_1 cont_type=\"line\" /></mesh2d>", "contours_1", "cont_type"},
        {"<mesh2d><contours_1 cont_outline=\"on\" /></mesh2d>", "contours_1", "cont_outline"},
        {"<mesh2d><contours_1 cont_color=\"purple\" /></mesh2d>", "contours_1", "cont_color"},
        {"<mesh2d><contours_1 cont_cust_color_mid=\"#GG0000\" /></mesh2d>", "contours_1", "cont_cust_color_mid"},
        {"<mesh2d><vectors vec_min=\"small\" /></mesh2d>", "vectors", "vec_min"},
        {"<mesh2d><vectors vec_max=\"\" /></mesh2d>", "vectors", "vec_max"},
        {"<mesh2d><vectors vec_grid_x=\"five\" /></mesh2d>", "vectors", "vec_grid_x"},
        {"<mesh2d><vectors vec_grid_y=\"99999999999\" /></mesh2d>", "vectors", "vec_grid_y"},
        {"<mesh2d><vectors vec_colors=\"x\" /></mesh2d>", "vectors", "vec_colors"},
        {"<mesh2d><vectors vec_linear_interpolation=\"2\" /></mesh2d>", "vectors", "vec_linear_interpolation"},
        {"<mesh2d><light light_beam=\"all\" /></mesh2d>", "light", "light_beam"},
        {"<mesh2d><light light_function=\"x\" /></mesh2d>", "light", "light_function"},
        {"<mesh2d><light light_style=\"\" /></mesh2d>", "light", "light_style"},
        {"<mesh2d><light light_max=\"1e3\" /></mesh2d>", "light", "light_max"},
        {"<mesh2d><light light_color=\"pink\" /></mesh2d>", "light", "light_color"},
        {"<mesh2d><junctions junc_contours=\"half\" /></mesh2d>", "junctions", "junc_contours"},
    };
    // The cases share one view and may leave changes on it, so only the error text is compared.
    for (const Case& c : cases) {
        EXPECT_EQ(read(*mesh, QLatin1String(c.element)), syntaxError(c.tag, c.attribute)) << c.element;
    }
    // What came before the rejected value stays applied.
    mesh->plot()->flags[1] = 0;
    // Attributes take effect in file order: the first two are applied before show_edges raises.
    // The reader undoes nothing by itself; the rollback belongs to a load through the view, as the
    // last test shows.
    EXPECT_EQ(read(*mesh, "<mesh2d show_mesh=\"true\" color_mode=\"regions\" show_edges=\"maybe\" />"),
              syntaxError("mesh2d", "show_edges"));
    EXPECT_EQ(mesh->plot()->flags[1] & (MeshShowMesh | MeshShowEdges), MeshShowMesh);
    EXPECT_EQ(mesh->fillMode, 1);
}

TEST_F(Mesh2dElement, AChildReplacesItsWholeGroup)
{
    Plot& p = *mesh->plot();
    // Refers to the live set, so the checks after each read see the new values. The element names
    // count from 1: contours_2 is index 1.
    ContourSet& c2 = p.display.mesh.contours[1];
    c2.steps = 5;
    c2.autoMin = false;
    c2.fill = 0;
    c2.colours = SchemeFix;
    c2.materials = {pSilicon};
    c2.materialCount = 1;
    // Turned on so that cont_lin_impurity has something to clear. Naming a quantity in a file
    // changes its scale in the registry, not just in this contour set.
    ImpurityInfo::setLogarithmic(doping, true);
    EXPECT_EQ(read(*mesh, "<mesh2d><contours_2 cont_lin_impurity=\"Net Doping\" /></mesh2d>"), QString());
    EXPECT_EQ(c2.quantity, doping);
    EXPECT_EQ(c2.steps, 30);
    EXPECT_TRUE(c2.autoMin && c2.autoMax);
    EXPECT_EQ(c2.fill, 1);
    EXPECT_EQ(c2.colours, SchemeRainbow);
    EXPECT_EQ(c2.materialCount, 0);
    ImpurityInfo info;
    info.id = doping;
    info.resolve(ById);
    EXPECT_FALSE(info.logarithmic);
    // Automatic limits come from the data.
    EXPECT_LT(c2.minValue, c2.maxValue);

    // Bounds, "auto" in any case; custom colours kept whatever the scheme.
    EXPECT_EQ(read(*mesh, "<mesh2d><contours_1 cont_min=\"0.5\" cont_max=\"AUTO\" cont_type=\"LINES\" "
                          "cont_cust_color_end=\"red\" cont_materials=\"all\" cont_materials=\"nowhere\" /></mesh2d>"),
              QString());
    const ContourSet& c1 = p.display.mesh.contours[0];
    EXPECT_FALSE(c1.autoMin);
    // An exact comparison is fine here because 0.5 has an exact binary form.
    EXPECT_EQ(c1.minValue, 0.5);
    EXPECT_TRUE(c1.autoMax);
    EXPECT_EQ(c1.fill, 0);
    EXPECT_EQ(c1.colours, SchemeRainbow);
    EXPECT_EQ(c1.customColours.at(2), QColor(Qt::red));
    // A material name that is not known raises no error, and the list ends up with a single -1.
    EXPECT_EQ(c1.materials, std::vector<int>{-1});

    // A threed child without a quantity resets the whole projection.
    p.display.mesh.threeD.quantity = doping;
    // Moved off the reset values of 1.0 for the factor and 7 for the box flags, so the empty child
    // has something to put back.
    p.display.mesh.threeD.transform.factors.z = 3.0;
    p.display.mesh.threeD.boxFlags = 1;
    EXPECT_EQ(read(*mesh, "<mesh2d><threed /></mesh2d>"), QString());
    EXPECT_EQ(p.display.mesh.threeD.quantity, -1);
    EXPECT_EQ(p.display.mesh.threeD.transform.factors.z, 1.0);
    EXPECT_EQ(p.display.mesh.threeD.boxFlags, 7);
    // With a quantity the box flags end at 0, not at the 7 that the empty child leaves.
    EXPECT_EQ(read(*mesh, "<mesh2d><threed threed_impurity=\"Potential\" /></mesh2d>"), QString());
    EXPECT_EQ(p.display.mesh.threeD.quantity, potential);
    EXPECT_EQ(p.display.mesh.threeD.logFlags, 0);
    EXPECT_EQ(p.display.mesh.threeD.boxFlags, 0);
}

TEST_F(Mesh2dElement, VectorLightAndJunctionRules)
{
    const Plot& p = *mesh->plot();
    // The last argument holds the id of the Y entry, 7811, while the Y entry has -1 there. Neither
    // is called just "Test Flow", yet that name has to lead to both ids.
    ImpurityInfo::add(7810, QStringLiteral("Test Flow X"), QStringLiteral("a"), false, 7811);
    ImpurityInfo::add(7811, QStringLiteral("Test Flow Y"), QStringLiteral("a"), false, -1);
    EXPECT_EQ(read(*mesh, "<mesh2d><vectors vec_impurity=\"Test Flow\" vec_min=\"2\" vec_max=\"auto\" /></mesh2d>"),
              QString());
    EXPECT_EQ(p.display.mesh.vectors.mode, 0);
    EXPECT_EQ(p.display.mesh.vectors.quantityX, 7810);
    EXPECT_EQ(p.display.mesh.vectors.quantityY, 7811);
    EXPECT_FALSE(p.display.mesh.vectors.autoMin);
    EXPECT_EQ(p.display.mesh.vectors.minMagnitude, 2.0);
    EXPECT_TRUE(p.display.mesh.vectors.autoMax);
    // Written back by the vector's own name.
    mesh->plot()->flags[1] = MeshShowVectors;
    std::unique_ptr<Zp5d::CXmlInNode> root = parse(write(*mesh->plot()));
    const QStringList vectors = attributeLines(*firstElement(*root).children().at(0));
    EXPECT_EQ(vectors.mid(0, 4),
              (QStringList{"vec_impurity=Test Flow", "vec_materials=all", "vec_min=2", "vec_max=auto"}));
    // An unknown vector name is not an error: both components become -1. The minimum of 2 from the
    // read before is gone as well, because the child starts its group afresh.
    EXPECT_EQ(read(*mesh, "<mesh2d><vectors vec_impurity=\"Nothing\" /></mesh2d>"), QString());
    EXPECT_EQ(p.display.mesh.vectors.quantityX, -1);
    EXPECT_EQ(p.display.mesh.vectors.quantityY, -1);
    EXPECT_TRUE(p.display.mesh.vectors.autoMin);

    // The beam counter belongs to the mesh2d element: "none" clears the
    // mask without resetting it, and it runs on into a second light child.
    EXPECT_EQ(read(*mesh, "<mesh2d><light light_beam=\"none\" light_beam=\"true\" light_beam=\"false\" "
                          "light_beam=\"TRUE\" /></mesh2d>"),
              QString());
    // The values go to beams 0, 1 and 2 as on, off and on: 0x1 + 0x4 = 0x5. Had "none" used up a
    // place, the result would be 0xa.
    EXPECT_EQ(p.display.mesh.light.beams, 0x5);
    // A new mesh2d element starts counting at beam 0 again. The first child sets bit 0, the "none"
    // of the second clears it, and the next value goes to beam 1, giving 0x2. A counter restarted
    // for each child would give 0x1.
    EXPECT_EQ(read(*mesh, "<mesh2d><light light_beam=\"1\" /><light light_beam=\"none\" light_beam=\"1\" />"
                          "</mesh2d>"),
              QString());
    EXPECT_EQ(p.display.mesh.light.beams, 0x2);
    // Beyond the 32 bits of the mask values are checked and dropped.
    QString many = QStringLiteral("<mesh2d><light light_beam=\"none\" ");
    for (int i = 0; i < 34; ++i)
        many += QStringLiteral("light_beam=\"%1\" ").arg(i == 31 || i == 33 ? "true" : "false");
    EXPECT_EQ(read(*mesh, many + QStringLiteral("/></mesh2d>")), QString());
    // Values 31 and 33 are true, and only bit 31 may remain. A shift that wrapped round would also
    // set bit 1 and give 0x80000002. Bit 31 is the sign bit of an int, hence the cast.
    EXPECT_EQ(unsigned(p.display.mesh.light.beams), 0x80000000u);

    EXPECT_EQ(read(*mesh, "<mesh2d><junctions junc_show=\"none\" junc_show=\"depletion\" junc_contours=\"0.25\" "
                          "junc_show=\"both\" /></mesh2d>"),
              QString());
    // "none" clears the mask and "depletion" sets 0x2. The unknown word "both" raises no error and
    // changes nothing.
    EXPECT_EQ(p.display.mesh.junctions.show, 0x2);
    EXPECT_EQ(p.display.mesh.junctions.contourValue, 0.25);
    // Without "none" the default bit 0x1 stays, and "Depletion" adds 0x2. The 0.3 is not kept: the
    // value ends at 0.5, which is also what a default set writes.
    EXPECT_EQ(read(*mesh, "<mesh2d><junctions junc_contours=\"0.3\" junc_show=\"Depletion\" /></mesh2d>"), QString());
    EXPECT_EQ(p.display.mesh.junctions.show, 0x3);
    EXPECT_EQ(p.display.mesh.junctions.contourValue, 0.5);
}

TEST_F(Mesh2dElement, ALoadIsOneUndoStepWithTheViewsChoices)
{
    Plot& p = *mesh->plot();
    Zp5d::Journal::CJournal* journal = mesh->journal();
    p.flags[1] = MeshShowMaterials;
    // A copy, because p.display itself changes with each load, undo and redo below.
    const PlotDisplaySet before = p.display;
    const QString good = documentAround(
        "<mesh2d color_mode=\"contours\" show_contours=\"true\" show_materials=\"false\" region_param=\"-102\">\n"
        "<contours_1 cont_log_impurity=\"Net Doping\" cont_nsteps=\"8\" />\n"
        "<vectors vec_grid_x=\"3\" />\n"
        "</mesh2d>");
    ASSERT_FALSE(f.load(*mesh, good).isError());
    EXPECT_EQ(journal->undoLabel(), QStringLiteral("Load Set File"));
    EXPECT_EQ(p.flags[1], MeshShowContours);
    EXPECT_EQ(p.display.mesh.contours[0].steps, 8);
    EXPECT_EQ(p.display.mesh.vectors.gridX, 3);
    // A single undo has to bring back the flags, the contours, the vectors and the view's colour
    // mode together, which shows that the load recorded one step and not one for each setting.
    journal->undo();
    EXPECT_EQ(p.flags[1], MeshShowMaterials);
    EXPECT_EQ(p.display.mesh.contours[0], before.mesh.contours[0]);
    EXPECT_EQ(p.display.mesh.vectors.gridX, before.mesh.vectors.gridX);
    // The view's choices and the region selector come back with the rest.
    EXPECT_EQ(mesh->fillMode, SolidMaterials);
    EXPECT_EQ(p.display.mesh.regions.selector, before.mesh.regions.selector);
    journal->redo();
    EXPECT_EQ(mesh->fillMode, SolidContours);
    EXPECT_EQ(p.display.mesh.regions.selector, -102);
    // Puts the view back to its starting state with nothing left to undo. The checks on the
    // failing load rely on this: otherwise the label at the end would still be that of the first
    // load.
    journal->undo();

    // A file that fails half-way is rolled back, the view's choices with
    // the rest, leaving no step.
    const QString bad = documentAround(
        "<mesh2d color_mode=\"regions\" show_mesh=\"true\">\n"
        "<contours_1 cont_nsteps=\"9\" />\n"
        "<light light_max=\"many\" />\n"
        "</mesh2d>");
    // The error is in the last child, so the colour mode, the mesh flag and the 9 contour steps
    // come before it in the file and have to be taken back.
    const QKor::Error::Status status = f.load(*mesh, bad);
    EXPECT_TRUE(status.isError());
    EXPECT_EQ(p.flags[1], MeshShowMaterials);
    EXPECT_EQ(p.display.mesh.contours[0], before.mesh.contours[0]);
    EXPECT_EQ(mesh->fillMode, SolidMaterials);
    EXPECT_EQ(journal->undoLabel(), QString());
}

} // namespace
