// Probe cells: one element or boundary face copied out of the geometry with
// outward unit normals and the probed region's node values, and the refusals
// (no region, no material group, an unknown kind).
#include <zp3d/scene/tests/scene_test_support.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/probe_cell.h>

#include <framework/settings/settings.h>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

struct ProbeCells : ::testing::Test {
    void SetUp() override
    {
        // Each test starts from default settings, whatever an earlier test in the same process has
        // set.
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
};

// A database of the given node positions, one region of material 3 holding
// them, and the impurities named.
std::unique_ptr<GDBStructure> handMade(std::initializer_list<Point3d> points,
                                       std::initializer_list<const char*> impurities = {"Boron"})
{
    auto g = std::make_unique<GDBStructure>();
    for (const Point3d& p : points) {
        GDBNode* node = g->addNode(p);
        auto* set = new GDBValueSet;
        set->region = 0;
        // Each impurity gets the value x + 10y + 100z, so for unit coordinates the value tells
        // which node it came from: (0, 0, 1) gives 100 and (0, 1, 0) gives 10.
        set->values.assign(impurities.size(), p.x + 10 * p.y + 100 * p.z);
        node->valueSets.push_back(set);
    }
    addBoxRegion(*g, "r", 3, unitBox());
    int32_t index = 0;
    for (const char* name : impurities) {
        g->impurities.push_back(new GDBImpurity(index, 5 + index, name, QString(), true, -1));
        ++index;
    }
    return g;
}

// Compared with a tolerance because slanted faces have components such as 1/sqrt(3), which are not
// exact in a double.
void expectNormal(const ProbeFace& face, double x, double y, double z)
{
    EXPECT_NEAR(face.normal.x, x, 1e-12);
    EXPECT_NEAR(face.normal.y, y, 1e-12);
    EXPECT_NEAR(face.normal.z, z, 1e-12);
}

// A kind the cell does not know.
class OddElement : public GDBTetrahedron {
public:
    using GDBTetrahedron::GDBTetrahedron;
    // Nodes and region stay those of a usable tetrahedron, so a refusal can come from the kind
    // alone.
    int kind() const override { return 2; }
};

// Face i is the one opposite node i. Face 0 holds nodes 1, 2 and 3 and is the slanted one, with
// equal components of 1/sqrt(3); faces 1 to 3 lie in the coordinate planes and point along -x, -y
// and -z.
TEST_F(ProbeCells, TetrahedronFacesPointOut)
{
    auto g = handMade({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    auto* tet = new GDBTetrahedron(0, 0);
    for (int i = 0; i < 4; ++i)
        tet->nodes[i] = i;
    g->elements.push_back(tet);
    CountingOwner owner;
    CObjectMaterial material(&owner, g->materials[0], false, nullptr);
    material.setContoured(false);
    // Made with new and not deleted here, because a material destroys its regions together with
    // itself. The reference is good for as long as material lives.
    CObjectRegion& region = *new CObjectRegion(&material, g->regions[0], "r", QColor(1, 2, 3), nullptr);

    std::unique_ptr<ProbeCell> cell(buildProbeCellForElement(*g, region, *tet, "/data/run1/device.str"));
    ASSERT_TRUE(cell);
    // Just the last part of the path is kept as the name.
    EXPECT_EQ(cell->name, "device.str");
    EXPECT_EQ(cell->regionColour, QColor(1, 2, 3));
    // The region's colour comes from the region object, but the material's colour comes from the
    // geometry database.
    EXPECT_EQ(cell->materialColour, g->materials[0]->colour);
    EXPECT_EQ(cell->drawMode, int(DrawModeDefault));
    EXPECT_FALSE(cell->contoured);
    ASSERT_EQ(cell->nodes.size(), 4u);
    ASSERT_EQ(cell->faces.size(), 4u);
    const double s = 1.0 / std::sqrt(3.0);
    expectNormal(cell->faces[0], s, s, s);
    expectNormal(cell->faces[1], -1, 0, 0);
    expectNormal(cell->faces[2], 0, -1, 0);
    expectNormal(cell->faces[3], 0, 0, -1);
    // The node order carries the direction: from node 0, the edge to node 3 crossed with the edge
    // to node 2 is (0, 0, 1) x (0, 1, 0) = (-1, 0, 0), which is outward.
    EXPECT_EQ(cell->faces[1].nodes, (std::vector<int32_t>{0, 3, 2}));
    EXPECT_EQ(cell->nodes[3].values, std::vector<double>{100.0});

    OddElement odd(1, 0);
    for (int i = 0; i < 4; ++i)
        odd.nodes[i] = i;
    EXPECT_EQ(buildProbeCellForElement(*g, region, odd, "x"), nullptr);
    GDBTetrahedron lost(2, 5);
    EXPECT_EQ(buildProbeCellForElement(*g, region, lost, "x"), nullptr) << "no region 5";
    // The region still has material 3, so after this no group matches it. The step comes last
    // because it spoils the database for further builds.
    g->materials[0]->materialCode = 4;
    EXPECT_EQ(buildProbeCellForElement(*g, region, *tet, "x"), nullptr) << "no material group";
}

// Nodes 0 to 2 form the triangle at z = 0, and 3 to 5 the one at z = 1 above it. Side face i
// leaves out nodes i and i + 3, so face 0 is {1, 2, 5, 4}. The two triangles follow as faces 3 and
// 4, pointing down and up.
TEST_F(ProbeCells, PrismFaces)
{
    auto g = handMade({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
    auto* prism = new GDBPrism(0, 0);
    for (int i = 0; i < 6; ++i)
        prism->nodes[i] = i;
    g->elements.push_back(prism);
    CountingOwner owner;
    CObjectMaterial material(&owner, g->materials[0], false, nullptr);
    CObjectRegion& region = *new CObjectRegion(&material, g->regions[0], "r", Qt::red, nullptr);
    std::unique_ptr<ProbeCell> cell(buildProbeCellForElement(*g, region, *prism, "device.str"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->name, "device.str");
    // Nothing has switched contours off here, so this is the material's starting value.
    EXPECT_TRUE(cell->contoured);
    ASSERT_EQ(cell->faces.size(), 5u);
    EXPECT_EQ(cell->faces[0].nodes, (std::vector<int32_t>{1, 2, 5, 4}));
    EXPECT_EQ(cell->faces[1].nodes, (std::vector<int32_t>{2, 0, 3, 5}));
    EXPECT_EQ(cell->faces[2].nodes, (std::vector<int32_t>{0, 1, 4, 3}));
    const double s = 1.0 / std::sqrt(2.0);
    expectNormal(cell->faces[0], s, s, 0);
    expectNormal(cell->faces[1], -1, 0, 0);
    expectNormal(cell->faces[2], 0, -1, 0);
    expectNormal(cell->faces[3], 0, 0, -1);
    expectNormal(cell->faces[4], 0, 0, 1);
}

TEST_F(ProbeCells, FacesAloneAndFacesOfElements)
{
    auto g = handMade({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}});
    GDBFace* quad = g->addQuadFace(0, 1, 2, 3, 0, -1);
    GDBFace* flat = g->addQuadFace(0, 2, 4, 1, 0, -1); // first three nodes collinear
    CountingOwner owner;
    CObjectMaterial material(&owner, g->materials[0], false, nullptr);
    CObjectRegion& region = *new CObjectRegion(&material, g->regions[0], "r", Qt::red, nullptr);
    std::unique_ptr<ProbeCell> cell(buildProbeCellForFace(*g, region, *quad, "device.str"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nodes.size(), 4u);
    ASSERT_EQ(cell->faces.size(), 1u);
    // The nodes are numbered within the cell and keep the face's own order, which gives the normal
    // +z.
    EXPECT_EQ(cell->faces[0].nodes, (std::vector<int32_t>{0, 1, 2, 3}));
    expectNormal(cell->faces[0], 0, 0, 1);
    std::unique_ptr<ProbeCell> zero(buildProbeCellForFace(*g, region, *flat, "device.str"));
    ASSERT_TRUE(zero);
    // The edges (1, 1, 0) and (2, 2, 0) are parallel, so their cross product is zero. The normal
    // stays zero instead of being divided by a zero length, and the cell is still built.
    expectNormal(zero->faces[0], 0, 0, 0);

    // A face of an element gives the element's cell.
    std::unique_ptr<GDBStructure> cube = cube2Geometry();
    ASSERT_TRUE(cube);
    CObjectMaterial silicon(&owner, cube->materials[0], false, nullptr);
    CObjectRegion& substrate = *new CObjectRegion(&silicon, cube->regions[0], "substrate", Qt::red, nullptr);
    const GDBFace* bounding = nullptr;
    // The last face found for element 4 is taken. element() is used as an index into the elements,
    // which is why elements[4] below must give the same cell.
    for (const GDBFace* f : cube->faces)
        if (f->element() == 4)
            bounding = f;
    ASSERT_NE(bounding, nullptr);
    std::unique_ptr<ProbeCell> viaFace(buildProbeCellForFace(*cube, substrate, *bounding, "cube2.str"));
    std::unique_ptr<ProbeCell> viaElement(buildProbeCellForElement(*cube, substrate, *cube->elements[4], "cube2.str"));
    ASSERT_TRUE(viaFace && viaElement);
    ASSERT_EQ(viaFace->nodes.size(), viaElement->nodes.size());
    // Four faces show that the whole tetrahedron was built, and not a cell with just the face that
    // was passed in.
    ASSERT_EQ(viaFace->faces.size(), 4u);
    for (size_t i = 0; i < viaFace->nodes.size(); ++i) {
        EXPECT_EQ(viaFace->nodes[i].position, viaElement->nodes[i].position);
        EXPECT_EQ(viaFace->nodes[i].values, viaElement->nodes[i].values);
    }
}

// A node on the interface at z = 1 holds one value set per region. With the substrate's sets there
// overwritten by -7, a cell of the oxide region that shows -7 has picked the wrong set.
TEST_F(ProbeCells, InterfaceNodesTakeTheProbedRegionsValues)
{
    std::unique_ptr<GDBStructure> g = cube2Geometry();
    ASSERT_TRUE(g);
    // The substrate's sets on the interface get values that give them away.
    for (GDBNode* node : g->nodes)
        for (GDBValueSet* set : node->valueSets)
            if (set->region == 0 && node->position.z == 1.0)
                std::fill(set->values.begin(), set->values.end(), -7.0);
    CountingOwner owner;
    CObjectMaterial oxide(&owner, g->materials[1], false, nullptr);
    CObjectRegion& region = *new CObjectRegion(&oxide, g->regions[1], "oxide", Qt::red, nullptr);
    const GDBElement* element = g->elements[size_t(g->regions[1]->elementIds.front())];
    std::unique_ptr<ProbeCell> cell(buildProbeCellForElement(*g, region, *element, "/tmp/cube2.str"));
    ASSERT_TRUE(cell);
    int interface = 0;
    for (const ProbeNode& node : cell->nodes) {
        ASSERT_EQ(node.values.size(), g->impurities.size());
        if (node.position.z == 1.0) {
            ++interface;
            for (double v : node.values)
                EXPECT_NE(v, -7.0);
        }
    }
    // Without this the check above could pass by never meeting an interface node.
    EXPECT_GT(interface, 0);
    // Every face's normal points away from the element's other node.
    for (const ProbeFace& face : cell->faces) {
        // Finds the lowest cell node the face does not use. For a tetrahedron that is the opposite
        // node: a face {0, 3, 2} gives 1.
        int other = 0;
        while (std::find(face.nodes.begin(), face.nodes.end(), other) != face.nodes.end())
            ++other;
        const Point3d d =
            Point3d::subtract(cell->nodes[size_t(other)].position, cell->nodes[size_t(face.nodes[0])].position);
        // The vector runs from the face into the element, so an outward normal gives a negative
        // dot product.
        EXPECT_LT(Point3d::dot(d, face.normal), 0.0);
    }
}

TEST_F(ProbeCells, QuantityFlagsNamesAndBox)
{
    // "Abs Net Doping" contains "Net Doping", so the names must be matched whole; a substring
    // match would set both flags on the second one.
    auto g = handMade({{0, 0, 0}, {2, 1, 0}, {1, 3, 5}}, {"Net Doping", "Abs Net Doping", "Boron"});
    g->addTriangleFace(0, 1, 2, 0, -1);
    CountingOwner owner;
    CObjectMaterial material(&owner, g->materials[0], false, nullptr);
    CObjectRegion& region = *new CObjectRegion(&material, g->regions[0], "r", Qt::red, nullptr);
    std::unique_ptr<ProbeCell> cell(buildProbeCellForFace(*g, region, *g->faces[0], "plain.str"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->name, "plain.str");
    ASSERT_EQ(cell->quantityFlags.size(), 3u);
    EXPECT_TRUE(cell->quantityFlags[0].isNetDoping && !cell->quantityFlags[0].isAbsNetDoping);
    EXPECT_TRUE(!cell->quantityFlags[1].isNetDoping && cell->quantityFlags[1].isAbsNetDoping);
    EXPECT_TRUE(!cell->quantityFlags[2].isNetDoping && !cell->quantityFlags[2].isAbsNetDoping);
    // The box is taken from the cell's nodes, not from the region's unit box. The maximum mixes
    // two nodes: x = 2 comes from (2, 1, 0), y = 3 and z = 5 from (1, 3, 5).
    const BoundingBox box = cell->boundingBox();
    EXPECT_FALSE(box.empty);
    EXPECT_EQ(box.minimum(), (Point3d{0, 0, 0}));
    EXPECT_EQ(box.maximum(), (Point3d{2, 3, 5}));

    // A face naming a node the cell lacks is not added.
    cell->addTriangle(0, 1, 9);
    EXPECT_EQ(cell->faces.size(), 1u);
    ProbeCell empty(region, Qt::red, "x");
    EXPECT_TRUE(empty.boundingBox().empty);
}

} // namespace
