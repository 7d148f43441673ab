// The geometry database's records: regions (bounds, nearest node, label
// line), quantities (units decoding, the concentration test), the lookups of
// GDBStructure and its deep copy. The danger in a copy is a shallow one: a
// cloned view whose records, or sorted pointers, still belong to the source
// breaks as soon as the source view closes.
#include <zp3d/geometry/gdb_structure.h>

#include <framework/settings/settings.h>

#include <cfloat>
#include <memory>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

// Two tetrahedra sharing the face (1, 2, 3): A = (0, 1, 2, 3) in region 0
// "substrate", B = (1, 2, 3, 4) in region 1 "oxide"; both positively oriented.
struct TwoTetrahedra : ::testing::Test {
    // The tests reach the database through this pointer, and the fixture has no teardown of its
    // own, so a test may reset it early to destroy the source, as the clone test does.
    std::unique_ptr<GDBStructure> g{new GDBStructure};

    void SetUp() override
    {
        for (const Point3d& p : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{0, 1, 0}, Point3d{0, 0, 1},
                                 Point3d{1, 1, 1}})
            g->addNode(p);
        // nodeCount is a field of its own that has to agree with the nodes vector, so it is set by
        // hand after the nodes are added.
        g->nodeCount = 5;
        // The constructor enters the region into the regions list of its owner, so the pointer
        // need not be kept here. Creation order decides the index: "substrate" becomes regions[0]
        // and "oxide" regions[1].
        new GDBRegion(g.get(), "substrate", 0, 1, false, 0);
        new GDBRegion(g.get(), "oxide", 1, 2, false, 0);
        auto* a = new GDBTetrahedron(0, 0);
        auto* b = new GDBTetrahedron(1, 1);
        const int32_t an[4] = {0, 1, 2, 3}, bn[4] = {1, 2, 3, 4};
        std::copy(an, an + 4, a->nodes);
        std::copy(bn, bn + 4, b->nodes);
        // Neighbour slot i looks across the face opposite corner i. The shared face (1, 2, 3) lies
        // opposite corner 0 of A, which is node 0, and opposite corner 3 of B, which is node 4,
        // hence the slots 0 and 3.
        a->neighbours[0] = 1;
        b->neighbours[3] = 0;
        g->elements = {a, b};
        g->regions[0]->elementIds = {0};
        g->regions[1]->elementIds = {1};
        // Element r belongs to region r, so one index serves for both. The shared face is added
        // once for each side, which gives eight faces rather than seven: four for region 0, then
        // four for region 1.
        for (int r = 0; r < 2; ++r) {
            const GDBTetrahedron* t = static_cast<GDBTetrahedron*>(g->elements[size_t(r)]);
            for (const auto& f : kTetrahedronFaceNodes) {
                GDBFace* face = g->addTriangleFace(t->nodes[f[0]], t->nodes[f[1]], t->nodes[f[2]], r, r);
                g->regions[size_t(r)]->faceIds.push_back(face->id());
            }
            // An edge is stored with its lower node first and the list is then sorted, so that
            // equal edges compare equal whichever way the tetrahedron runs through them. Each
            // region ends up with six.
            for (const auto& e : kTetrahedronEdges)
                g->regions[size_t(r)]->elementEdges.push_back(
                    {std::min(t->nodes[e[0]], t->nodes[e[1]]), std::max(t->nodes[e[0]], t->nodes[e[1]])});
            std::sort(g->regions[size_t(r)]->elementEdges.begin(), g->regions[size_t(r)]->elementEdges.end());
        }
        auto* material = new GDBMaterial;
        material->name = "Silicon";
        material->materialCode = 1;
        material->regionIds = {0};
        g->materials.push_back(material);
        // The nodes are passed high to low on purpose: the record orders them itself, and the
        // clone test expects lowNode to be 1.
        GDBEdge* edge = g->addEdge(3, 1, 0);
        g->regions[0]->addEdgeId(edge->id);

        // The last argument links the components of a vector by quantity id, not by index:
        // Velocity X (id 8) names 9, Velocity Y (id 9) names 240, and Velocity Z ends the chain
        // with -1.
        g->impurities = {new GDBImpurity(0, 5, "Boron", "cm~(-3~)", true, -1),
                         new GDBImpurity(1, 8, "Velocity X", "cm/s", false, 9),
                         new GDBImpurity(2, 9, "Velocity Y", "cm/s", false, 240),
                         new GDBImpurity(3, 240, "Velocity Z", "cm/s", false, -1),
                         new GDBImpurity(4, 2, "Arsenic", "", true, -1)};
        // The sorted list holds the same objects as impurities, ordered by name. Arsenic is last
        // in file order and first here, so a lookup that mixes up the two orders returns a wrong
        // index.
        g->sortedImpurities = {g->impurities[4], g->impurities[0], g->impurities[1], g->impurities[2],
                               g->impurities[3]};
        auto* velocity = new GDBVectorImpurity;
        // The component fields are positions in impurities, here 1, 2 and 3, unlike the partner
        // ids above.
        velocity->name = "Velocity";
        velocity->xIndex = 1;
        velocity->yIndex = 2;
        velocity->zIndex = 3;
        auto* current = new GDBVectorImpurity;
        current->name = "Current";
        g->vectorImpurities = {velocity, current};
        g->sortedVectorImpurities = {current, velocity};
        // Every node gets a value set of its own with five values, one for each quantity. Sharing
        // one set between nodes would hide a shallow copy.
        for (GDBNode* node : g->nodes)
            node->valueSets.push_back(new GDBValueSet{0, {1.0, 2.0, 3.0, 4.0, 5.0}, {}});
        g->junkParameters = {{21, 2.0}};
        g->biasTexts = {{"Vd", "0.5V"}};
        g->cuboids = {{{0, 0, 0}, {1, 1, 1}, 1}};
    }
};

} // namespace

// A row viewing part of an array reads and writes it in place; any change of
// size, and every copy, makes an owned row and leaves the array alone.
TEST(GdbRecords, RowsViewUntilTheyChange)
{
    double array[5] = {1, 2, 3, 4, 5};
    // The view covers 2, 3 and 4. The elements on both sides, 1 and 5, stay outside it and reveal
    // a write beyond its ends.
    GDBRow<double> row = GDBRow<double>::view(array + 1, 3);
    EXPECT_TRUE(row.isView());
    EXPECT_EQ(row, (std::vector<double>{2, 3, 4}));
    row[0] = 20;
    EXPECT_EQ(array[1], 20);
    // The check uses the length of the row, not of the array: index 3 would be array[4], which
    // exists, and still throws.
    EXPECT_THROW(row.at(3), std::out_of_range);

    GDBRow<double> copy = row;
    EXPECT_FALSE(copy.isView());
    copy[1] = 30;
    EXPECT_EQ(array[2], 3);
    // A move hands over the view itself, in contrast to the copy above, and leaves the source row
    // empty.
    GDBRow<double> moved = std::move(row);
    EXPECT_TRUE(moved.isView());
    EXPECT_TRUE(row.empty());

    // One change of a row together with the contents expected afterwards. The rows start as {20,
    // 3, 4}, because the write through the first view has already turned array[1] into 20.
    struct Change {
        const char* name;
        void (*apply)(GDBRow<double>&);
        std::vector<double> expected;
    };
    // Shrinking and clearing must detach the row as well, although they would fit into the viewed
    // memory. In the "self" case the values stay the same, but the temporary is a copy and so
    // owned, and the row ends up owned too.
    const Change changes[] = {
        {"push_back", [](GDBRow<double>& r) { r.push_back(9); }, {20, 3, 4, 9}},
        {"resize smaller", [](GDBRow<double>& r) { r.resize(1); }, {20}},
        {"resize larger", [](GDBRow<double>& r) { r.resize(5, 7); }, {20, 3, 4, 7, 7}},
        {"assign", [](GDBRow<double>& r) { r.assign(2, 6); }, {6, 6}},
        {"vector", [](GDBRow<double>& r) { r = std::vector<double>{8}; }, {8}},
        {"list", [](GDBRow<double>& r) { r = {}; }, {}},
        {"self", [](GDBRow<double>& r) { r = GDBRow<double>(r); }, {20, 3, 4}},
        {"clear", [](GDBRow<double>& r) { r.clear(); }, {}},
    };
    for (const Change& c : changes) {
        // A new view for each case keeps the cases independent, since none of them may alter the
        // array.
        GDBRow<double> r = GDBRow<double>::view(array + 1, 3);
        c.apply(r);
        EXPECT_FALSE(r.isView()) << c.name;
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_EQ(array[0], 1) << c.name;
        EXPECT_EQ(array[1], 20) << c.name;
        EXPECT_EQ(array[2], 3) << c.name;
        EXPECT_EQ(array[3], 4) << c.name;
        EXPECT_EQ(array[4], 5) << c.name;
        // Once detached, the row has to remain usable, even where the change has left it empty.
        r.push_back(1);
        EXPECT_EQ(r.back(), 1) << c.name;
    }
}

TEST(GdbRecords, RegionConstructorAndDestructor)
{
    GDBStructure g;
    auto* substrate = new GDBRegion(&g, "substrate", 0, 1, false, 5);
    auto* capital = new GDBRegion(&g, "Substrate", 1, 1, true, 5);
    ASSERT_EQ(g.regions.size(), 2u);
    // The substrate flag depends on the exact name, and a capital S does not count.
    EXPECT_TRUE(substrate->substrate);
    EXPECT_FALSE(capital->substrate);
    // Both regions were given number 5, but a region that is not an electrode drops it and keeps
    // 0.
    EXPECT_EQ(substrate->electrodeNumber, 0);
    EXPECT_EQ(capital->electrodeNumber, 5);
    EXPECT_TRUE(substrate->bounds.empty);
    EXPECT_FALSE(substrate->boundsValid);

    // Listed twice: the destructor takes out only the first entry.
    g.regions.push_back(substrate);
    // The list is substrate, capital, substrate before the deletion and capital, substrate after
    // it.
    delete substrate;
    ASSERT_EQ(g.regions.size(), 2u);
    EXPECT_EQ(g.regions[0], capital);
    EXPECT_EQ(g.regions[1], substrate);
    // The remaining entry points to a region already deleted, so it has to leave the list before g
    // is destroyed.
    g.regions.pop_back();

    // A copy belongs to its new owner but does not list itself.
    GDBStructure other;
    // The copy is a local declared after its owner, so it is destroyed first. That order matters
    // because the destructor of a region works on the list of its owner.
    GDBRegion copy(&other, *capital);
    EXPECT_TRUE(other.regions.empty());
    EXPECT_EQ(copy.owner, &other);
    EXPECT_EQ(copy.name, "Substrate");
}

TEST_F(TwoTetrahedra, BoundsComeFromFacesBeforeEdges)
{
    // Region 0's edge reaches only node 3 and 1; its faces span the unit tetrahedron.
    GDBEdge* far = g->addEdge(4, 0, 0);
    // Region 0 now has two edges, 1-3 and 0-4, and node 4 at (1, 1, 1) is not a corner of its
    // tetrahedron.
    g->regions[0]->addEdgeId(far->id);
    g->regions[0]->computeBounds();
    EXPECT_TRUE(g->regions[0]->boundsValid);
    EXPECT_EQ(g->regions[0]->bounds.maximum(), (Point3d{1, 1, 1}));
    EXPECT_EQ(g->regions[0]->bounds.minimum(), (Point3d{0, 0, 0}));

    // Without faces the edges count.
    g->regions[0]->faceIds.clear();
    g->regions[0]->computeBounds();
    EXPECT_EQ(g->regions[0]->bounds.minimum(), (Point3d{0, 0, 0}));
    EXPECT_EQ(g->regions[0]->bounds.maximum(), (Point3d{1, 1, 1}));
    // Edge 0 alone joins (1, 0, 0) and (0, 0, 1), so the box is flat in y. The region still lists
    // its element, whose node 2 would raise y to 1, so elements take no part in the bounds.
    g->regions[0]->edgeIds = {0};
    g->regions[0]->computeBounds();
    EXPECT_EQ(g->regions[0]->bounds.minimum(), (Point3d{0, 0, 0}));
    EXPECT_EQ(g->regions[0]->bounds.maximum(), (Point3d{1, 0, 1}));

    GDBRegion* bare = new GDBRegion(g.get(), "bare", 2, 3, false, 0);
    // Old bounds are planted to show that computing replaces them instead of extending them. With
    // neither faces nor edges the result is the empty box at the origin, and it still counts as
    // valid: boundsValid says that the bounds were computed, not that they contain something.
    bare->bounds = BoundingBox::fromCorners({1, 1, 1}, {2, 2, 2});
    bare->computeBounds();
    EXPECT_TRUE(bare->boundsValid);
    EXPECT_TRUE(bare->bounds.empty);
    EXPECT_EQ(bare->bounds.maximum(), (Point3d{0, 0, 0}));
}

TEST_F(TwoTetrahedra, NearestNodePrefersTheFirstOfEquals)
{
    // (0.5, 0, 0) lies as far from node 0 as from node 1; node 0 comes first.
    const Point3d* nearest = g->regions[0]->nearestNode({0.5, 0, 0});
    ASSERT_NE(nearest, nullptr);
    // The result points at the position inside the node record, so comparing addresses identifies
    // the node itself and not merely equal coordinates. It is usable no longer than that node
    // lives.
    EXPECT_EQ(nearest, &g->nodes[0]->position);
    EXPECT_EQ(g->regions[1]->nearestNode({2, 2, 2}), &g->nodes[4]->position);
    // Element-less regions use their faces.
    GDBRegion* loose = new GDBRegion(g.get(), "loose", 2, 3, true, 1);
    // Face 4 is the first face of region 1, borrowed by its id; the region needs no elements of
    // its own. Once the list is cleared there is no candidate left, and the answer is null rather
    // than some default point.
    loose->faceIds = {4};
    EXPECT_EQ(loose->nearestNode({0.1, 1, 0}), &g->nodes[2]->position);
    loose->faceIds.clear();
    EXPECT_EQ(loose->nearestNode({0, 0, 0}), nullptr);
}

TEST(GdbRecords, LabelLineLeavesTheGrownBoxOnTheAnchorSide)
{
    GDBStructure g;
    const BoundingBox box = BoundingBox::fromCorners({0, 0, 0}, {2, 2, 2}); // grown by 0.1
    for (const Point3d& p : {Point3d{1.5, 1, 1}, Point3d{1.6, 1.2, 1}, Point3d{1.6, 0.8, 1}, Point3d{1, 1, 1},
                             Point3d{0, 0, 1}, Point3d{0, 2, 1}, Point3d{2, 0, 1}, Point3d{2, 2, 1}})
        g.addNode(p);
    GDBRegion* right = new GDBRegion(&g, "right", 0, 1, false, 0);
    // The face spans x 1.5 to 1.6 and y 0.8 to 1.2, so its centre is (1.55, 1, 1). The first node
    // is 0.05 away and the others about 0.21, which makes it the anchor. From the box centre (1,
    // 1, 1) it lies along +x, and the line ends on the grown plane x = 2.1.
    right->faceIds = {g.addTriangleFace(0, 1, 2, 0, -1)->id()};
    Point3d anchor{}, end{};
    right->labelPlacement(box, anchor, end);
    EXPECT_EQ(anchor, (Point3d{1.5, 1, 1}));
    EXPECT_DOUBLE_EQ(end.x, 2.1);
    EXPECT_DOUBLE_EQ(end.y, 1.0);
    EXPECT_DOUBLE_EQ(end.z, 1.0);

    // An anchor at the centre points along +z; both z planes are as near and the first (minimum) wins.
    GDBRegion* centre = new GDBRegion(&g, "centre", 1, 1, false, 0);
    // The two faces together span 0 to 2 in x and y at z = 1, so the centre falls exactly on node
    // 3. From there both grown z planes, -0.1 and 2.1, are 1.1 away.
    centre->faceIds = {g.addTriangleFace(3, 4, 5, 1, -1)->id(), g.addTriangleFace(3, 6, 7, 1, -1)->id()};
    centre->labelPlacement(box, anchor, end);
    EXPECT_EQ(anchor, (Point3d{1, 1, 1}));
    EXPECT_DOUBLE_EQ(end.x, 1.0);
    EXPECT_DOUBLE_EQ(end.y, 1.0);
    EXPECT_DOUBLE_EQ(end.z, -0.1);
}

// The anchor is the face node nearest the centre of the bounds, found once:
// a face added meanwhile changes it only when the bounds are computed again.
TEST(GdbRecords, TheLabelAnchorIsKeptUntilTheBoundsAreComputedAgain)
{
    GDBStructure g;
    for (const Point3d& p : {Point3d{0, 0, 0}, Point3d{2, 0, 0}, Point3d{0, 2, 0}, Point3d{0.9, 0.7, 0}})
        g.addNode(p);
    GDBRegion* region = new GDBRegion(&g, "r", 0, 1, false, 0);
    region->faceIds = {g.addTriangleFace(0, 1, 2, 0, -1)->id()};
    EXPECT_FALSE(region->anchorValid);
    // The centre (1, 1, 0) lies as far from all three corners: the first wins.
    EXPECT_EQ(region->labelAnchor(), (Point3d{0, 0, 0}));
    EXPECT_TRUE(region->boundsValid);
    EXPECT_TRUE(region->anchorValid);

    // The new node (0.9, 0.7, 0) lies inside the old bounds, so the centre stays at (1, 1, 0). It
    // is about 0.32 away from it, against 1.41 for the corners, and would win at once if the
    // anchor were searched for again.
    region->faceIds.push_back(g.addTriangleFace(0, 1, 3, 0, -1)->id());
    const BoundingBox box = BoundingBox::fromCorners({0, 0, 0}, {2, 2, 2});
    Point3d anchor{}, end{};
    region->labelPlacement(box, anchor, end);
    EXPECT_EQ(anchor, (Point3d{0, 0, 0})) << "kept";
    // Computing the bounds also drops the anchor, even when the box comes out the same as before.
    region->computeBounds();
    EXPECT_FALSE(region->anchorValid);
    region->labelPlacement(box, anchor, end);
    EXPECT_EQ(anchor, (Point3d{0.9, 0.7, 0})) << "found again for the new bounds";

    // Without a node the centre of the bounds stands in.
    GDBRegion* bare = new GDBRegion(&g, "bare", 1, 1, false, 0);
    EXPECT_EQ(bare->labelAnchor(), (Point3d{0, 0, 0}));
}

TEST(GdbRecords, DecodeUnitsEscapesTable)
{
    struct Case {
        const char* raw;
        const char16_t* decoded;
    };
    // A code is a tilde and one character. In "~mm" only the first m becomes the micro letter, and
    // in "cm~(-3~)" the brackets are themselves codes, for superscript 9 and 0, while the -3
    // between them stays plain text.
    const Case cases[] = {
        {"cm~!~@", u"cm\u00B9\u00B2"},
        {"~q", u"q"},
        {"~V", u"\u00B0"},
        {"~mm", u"\u03BCm"},
        {"cm~(-3~)", u"cm\u2079-3\u2070"},
        {"~#~$~%~^~&~*", u"\u00B3\u2074\u2075\u2076\u2077\u2078"},
        {"~~m", u"\u03BC"}, // codes first, then every other tilde
        {"V", u"V"},
        {"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const QString decoded = decodeUnitsEscapes(QString::fromUtf8(c.raw));
        EXPECT_EQ(decoded, QString::fromUtf16(c.decoded));
        // No tilde survives decoding, so a second pass changes nothing and decoding text that is
        // already decoded does no harm.
        EXPECT_EQ(decodeUnitsEscapes(decoded), decoded);
    }
}

TEST(GdbRecords, ImpurityConstructor)
{
    const GDBImpurity net(0, 115, "Net Doping", "cm~(-3~)", true, -1);
    // The kind follows the exact spelling of the name: "Net Doping" gives 1 and "Abs Net Doping"
    // gives 2, while a change of case in either word gives 0.
    EXPECT_EQ(net.netDopingKind, 1);
    // The range starts inverted: the minimum at the largest double, the maximum at the smallest
    // positive normal one, which is not the most negative value.
    EXPECT_EQ(net.minimum, 1.7976931348623157e308);
    EXPECT_EQ(net.maximum, 2.2250738585072014e-308);
    EXPECT_EQ(net.units, QString::fromUtf16(u"cm\u2079-3\u2070"));
    EXPECT_EQ(GDBImpurity(0, 0, "Abs Net Doping", "", true, -1).netDopingKind, 2);
    EXPECT_EQ(GDBImpurity(0, 0, "net doping", "", true, -1).netDopingKind, 0);
    EXPECT_EQ(GDBImpurity(0, 0, "Net doping", "", true, -1).netDopingKind, 0);
    const GDBImpurity copy(net);
    EXPECT_EQ(copy.name, "Net Doping");
    EXPECT_EQ(copy.quantityId, 115);
}

TEST(GdbRecords, ConcentrationTable)
{
    // The settings have to be created before the instance is asked for its option.
    Zp5d::Settings::createAll();
    auto& option = Zp5d::Settings::CGeneral::instance().netDopingOption();
    struct Case {
        int32_t id;
        bool concentration;
    };
    // For these ids the answer must be the same under every preference; an unknown or negative id
    // is not a concentration.
    const Case fixed[] = {{0, true},    {5, true},     {6, false},   {44, true},  {53, false},
                          {54, true},   {57, true},    {58, false},  {72, true},  {73, false},
                          {131, true},  {132, false},  {137, true},  {151, true}, {155, false},
                          {-1, false},  {100, false}};
    for (int preference : {0, 1, 2}) {
        option.setValue(preference);
        for (const Case& c : fixed) {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(GDBImpurity::isConcentrationId(c.id), c.concentration);
        }
        // Quantity 115 is the one that follows the setting: preference 1 turns it off, 0 and 2
        // leave it on. The overload taking a record has to agree with the one taking an id.
        EXPECT_EQ(GDBImpurity::isConcentrationId(115), preference != 1) << preference;
        EXPECT_EQ(GDBImpurity::isConcentration(GDBImpurity(0, 115, "Net Doping", "", true, -1)), preference != 1);
    }
    // The option is shared by the whole process, so it is put back for later tests. The default
    // answers as preference 1 does.
    option.reset();
    EXPECT_FALSE(GDBImpurity::isConcentrationId(115));
}

TEST_F(TwoTetrahedra, ImpurityLookups)
{
    EXPECT_EQ(g->impurityIndex("Boron", false), 0);
    // The flag selects the list in which the position is counted: Boron is 0 in file order and 1
    // in the sorted list, behind Arsenic. Names are matched with their case, and a missing one
    // gives -1.
    EXPECT_EQ(g->impurityIndex("Boron", true), 1);
    EXPECT_EQ(g->impurityIndex("Arsenic", true), 0);
    EXPECT_EQ(g->impurityIndex("boron", false), -1);
    EXPECT_EQ(g->impurityIndex("Nitrogen", true), -1);

    EXPECT_EQ(g->vectorImpurityFileIndex(-1, false), -1);
    // Index 2 is one past the end of the two vectors and gives -1, just like a negative index.
    EXPECT_EQ(g->vectorImpurityFileIndex(2, true), -1);
    // A sorted position is translated into a file position: Current is first when sorted but
    // second in the file. Without the flag the index comes back unchanged.
    EXPECT_EQ(g->vectorImpurityFileIndex(0, true), 1);
    EXPECT_EQ(g->vectorImpurityFileIndex(1, true), 0);
    EXPECT_EQ(g->vectorImpurityFileIndex(1, false), 1);

    EXPECT_EQ(g->materialByCode(1), g->materials[0]);
    EXPECT_EQ(g->materialByCode(2), nullptr);
}

TEST_F(TwoTetrahedra, CloneIsDeep)
{
    Zp5d::Settings::createAll();
    // The clone comes back as a raw pointer that the caller owns.
    std::unique_ptr<GDBStructure> copy(GDBStructure::clone(*g));
    ASSERT_EQ(copy->nodes.size(), 5u);
    ASSERT_EQ(copy->regions.size(), 2u);
    ASSERT_EQ(copy->faces.size(), 8u);
    ASSERT_EQ(copy->elements.size(), 2u);

    // The copy is changed at three depths, a value inside a set, a node and a quantity, and the
    // source must keep its own data each time.
    copy->nodes[0]->valueSets[0]->values[0] = 99.0;
    copy->nodes[1]->position.x = 7.0;
    copy->impurities[0]->name = "Changed";
    EXPECT_EQ(g->nodes[0]->valueSets[0]->values[0], 1.0);
    EXPECT_EQ(g->nodes[1]->position.x, 1.0);
    EXPECT_EQ(g->impurities[0]->name, "Boron");

    // The sorted lists are rebuilt and point into the copy.
    ASSERT_EQ(copy->sortedImpurities.size(), 5u);
    for (const GDBImpurity* p : copy->sortedImpurities)
        EXPECT_NE(std::find(copy->impurities.begin(), copy->impurities.end(), p), copy->impurities.end());
    EXPECT_EQ(copy->sortedImpurities[0]->name, "Arsenic");
    EXPECT_EQ(copy->sortedImpurities[1]->name, "Changed"); // sorted at clone time as "Boron"
    ASSERT_EQ(copy->sortedVectorImpurities.size(), 2u);
    // Current is first in the sorted list and second in file order. The pointers are compared, so
    // an entry that still belongs to the source would fail.
    EXPECT_EQ(copy->sortedVectorImpurities[0], copy->vectorImpurities[1]);

    for (size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(copy->regions[r]->owner, copy.get());
        EXPECT_EQ(copy->regions[r]->elementEdges, g->regions[r]->elementEdges);
        EXPECT_EQ(copy->regions[r]->faceIds, g->regions[r]->faceIds);
        EXPECT_EQ(copy->regions[r]->elementEdges.size(), 6u);
    }
    for (size_t f = 0; f < 8; ++f) {
        // The faces must be different objects with the same content; the normals are compared
        // exactly because they are copied values.
        EXPECT_NE(copy->faces[f], g->faces[f]);
        EXPECT_EQ(copy->faces[f]->kind(), g->faces[f]->kind());
        EXPECT_EQ(copy->faces[f]->normal(), g->faces[f]->normal());
    }
    EXPECT_EQ(copy->elements[1]->neighbour(3), 0);
    EXPECT_EQ(copy->elements[1]->node(3), 4);
    EXPECT_EQ(copy->materials[0]->name, "Silicon");
    EXPECT_EQ(copy->edges[0]->lowNode, 1);
    EXPECT_EQ(copy->junkParameters.size(), 1u);
    EXPECT_EQ(copy->biasTexts[0].value, "0.5V");
    EXPECT_EQ(copy->cuboids.size(), 1u);
    EXPECT_EQ(copy->meshInfoDocument, nullptr);

    // Destroying the source leaves the copy whole.
    g.reset();
    EXPECT_EQ(copy->sortedImpurities[2]->name, "Velocity X");
    copy->regions[0]->computeBounds();
    // The 7 is the x given to node 1 of the copy above, which shows that the region reads the
    // nodes of its new owner.
    EXPECT_EQ(copy->regions[0]->bounds.maximum(), (Point3d{7, 1, 1}));
}

TEST_F(TwoTetrahedra, FaceNormalsPointOutwards)
{
    // The shared face is met twice, once for each tetrahedron, and its two records must have
    // opposite normals.
    for (const GDBFace* face : g->faces) {
        const GDBElement* e = g->elements[size_t(face->element())];
        Point3d centroid{0, 0, 0}, faceCentre{0, 0, 0};
        for (int i = 0; i < 4; ++i)
            centroid = Point3d::add(centroid, Point3d::scale(g->nodes[size_t(e->node(i))]->position, 0.25));
        for (int i = 0; i < 3; ++i)
            faceCentre = Point3d::add(faceCentre, Point3d::scale(g->nodes[size_t(face->node(i))]->position, 1.0 / 3));
        // The vector from the centroid of the tetrahedron to the centre of the face points out of
        // the element, so a positive product means that the normal does too.
        EXPECT_GT(Point3d::dot(Point3d::subtract(faceCentre, centroid), face->normal()), 0.0);
        EXPECT_NEAR(Point3d::dot(face->normal(), face->normal()), 1.0, 1e-12);
    }
}
