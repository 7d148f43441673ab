/*
 * Checks KDBStructure and its parameter store KDBJunk directly in memory, without reading or
 * writing a file. The fixture tests start from a new structure and call its setters, then read
 * back counts, capacities, bounds and derived answers such as the dimension. Parameters take two
 * paths here: some ids act on the structure and are not stored, the others become entries that can
 * be looked up. The last test drives that store through a long pseudo-random run beside a plain
 * list that does the same work.
 */
#include <structuredb/kdb_structure.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so no test sees parameters or points
// left by another.
struct Structure : ::testing::Test {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};
};

TEST_F(Structure, StartsEmpty)
{
    EXPECT_EQ(s->checksumStatus, 4);
    // The bounds start inverted, the lower at the largest double and the upper at the smallest, so
    // that whatever point comes first lies beyond both and sets them.
    EXPECT_EQ(s->min[0], DBL_MAX);
    EXPECT_EQ(s->max[2], -DBL_MAX);
    EXPECT_EQ(s->surfaceFace, 2u);
    EXPECT_EQ(s->backFace, 16u);
    EXPECT_EQ(s->pointCount(), 0);
    EXPECT_EQ(s->edgeCount(), 0);
    EXPECT_EQ(s->regionCount(), 0);
    EXPECT_EQ(s->nodeCount(), 0);
    EXPECT_EQ(s->triangleCount(), 0);
    EXPECT_EQ(s->tetrahedronCount(), 0);
    EXPECT_EQ(s->prismCount(), 0);
    EXPECT_EQ(s->points.capacity(), 1000);
    EXPECT_EQ(s->regionList.capacity(), 10);
    EXPECT_EQ(s->dimension(), 0);
    // Validating a structure with nothing in it must print nothing.
    testing::internal::CaptureStderr();
    s->validate(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Structure, SharedPartsExistOnce)
{
    // Every list reaches the same point list and region set.
    KDBCoordinates* viaEdges = static_cast<KDBEdges*>(s.get());
    // Both casts end at the same address only if the point list is a shared virtual base. With a
    // copy in each list, points added through one would be unseen by the others.
    KDBCoordinates* viaTetrahedra = static_cast<KDBTetrahedra*>(s.get());
    EXPECT_EQ(viaEdges, viaTetrahedra);
    EXPECT_EQ(s->edges, static_cast<KDBEdges*>(s.get()));
    EXPECT_EQ(s->triangles, static_cast<KDBTriangles*>(s.get()));
    EXPECT_EQ(s->prisms, static_cast<KDBPrisms*>(s.get()));
    EXPECT_EQ(s->tetrahedra, static_cast<KDBTetrahedra*>(s.get()));
    EXPECT_EQ(s->regions, static_cast<KDBRegions*>(s.get()));
    EXPECT_EQ(s->regionSet, static_cast<KDBRegions*>(s.get()));
    EXPECT_EQ(s->pointList, viaEdges);
}

// Fills the structure with objects from new, none of which the test deletes: the structure owns
// them once they are handed over. Deleting through the root pointer needs a virtual destructor, or
// the derived parts would not be released.
TEST(StructureLifetime, DeletedThroughItsRoot)
{
    KDBRegionsPointer* root = new KDBStructure();
    KDBStructure* s = dynamic_cast<KDBStructure*>(root);
    ASSERT_NE(s, nullptr);
    // The pointer is not kept because the constructor enters the point in the structure passed to
    // it.
    new KDBCoordinate(-1, 1, 2, 3, s);
    s->appendEdge(0, 0, 0);
    s->newRegion(-1, 3)->addBorderElement(0);
    char* comment = new char[4];
    std::strcpy(comment, "abc");
    s->keptComments.append(comment);
    KDBExtract* e = new KDBExtract;
    e->values.append(new KorFileItem("x"));
    s->extracts.append(e);
    s->recordsO.append(new KDBRecordO);
    s->materials.append(new KDBMaterials);
    delete root; // the sanitizer checks that everything owned is released
}

TEST(StructureLifetime, StartupObjectsExist)
{
    ASSERT_NE(KDBStructure::defaultStructure, nullptr);
    EXPECT_EQ(KDBStructure::defaultStructure->isDefaultStructure, 1);
    ASSERT_NE(KDBTriangles::defaultList, nullptr);
    ASSERT_NE(KDBTetrahedra::defaultList, nullptr);
    // With no owner given, a triangle falls back to the default list, so that list has to exist
    // before the first such triangle is made.
    KDBTriangle t(0, 1, 2, 0, nullptr);
    EXPECT_EQ(t.owner, KDBTriangles::defaultList);
    const std::string version = KDBStructure::libraryVersion();
    // The reader keeps comment lines that carry " libKDB ": the writer's
    // version line must be one of them.
    EXPECT_EQ(version.rfind("Zephrane libKDB ", 0), 0u) << version;
    EXPECT_NE(version.find(" libKDB "), std::string::npos);
}

TEST_F(Structure, CreatorKindDecidesTheSurfaceFace)
{
    // Moved off its starting value of 4 first, so that the check below shows setCreator putting it
    // back.
    s->checksumStatus = 0;
    s->setCreator(DW_String::fromCString("zpstats"));
    EXPECT_EQ(s->surfaceFace, 16u);
    EXPECT_EQ(s->backFace, 2u);
    EXPECT_EQ(s->checksumStatus, 4);
    s->checksumStatus = 1;
    s->setCreator(DW_String::fromCString("zp1dproc"));
    EXPECT_EQ(s->surfaceFace, 16u);
    EXPECT_EQ(s->checksumStatus, 4);
    // An unlisted creator must undo the swap left by the one before it, not just leave the faces
    // alone.
    s->setCreator(DW_String::fromCString("someone else"));
    EXPECT_EQ(s->surfaceFace, 2u);
    EXPECT_STREQ(s->creator.text(), "someone else");
}

TEST_F(Structure, ParametersAppliedOrStored)
{
    s->setParameter(5, 12);
    EXPECT_FALSE(s->contains(5));
    // Id 18 is special: value() answers 1.0 whatever was stored, while find() gives the stored
    // 3.0.
    s->setParameter(18, 3.0);
    EXPECT_EQ(s->value(18), 1.0);
    double v = 0;
    EXPECT_TRUE(s->find(18, &v));
    EXPECT_EQ(v, 3.0);

    // Giving the bounds as parameters writes them into min and max and fixes the area.
    s->setParameter(703, -1.5);
    s->setParameter(704, 2.5);
    EXPECT_FALSE(s->contains(703));
    EXPECT_EQ(s->min[0], -1.5);
    EXPECT_EQ(s->max[0], 2.5);
    EXPECT_TRUE(s->fixed);
    s->extendArea(10.0, 0.0, 0.0); // a fixed area no longer grows
    EXPECT_EQ(s->max[0], 2.5);
    s->setParameter(707, 4.0); // not a bound: stored
    EXPECT_EQ(s->value(707), 4.0);

    s->setParameter(4, 5000);
    EXPECT_GE(s->points.capacity(), 5000);
    s->setParameter(4, 10); // reservations never shrink
    EXPECT_GE(s->points.capacity(), 5000);
    s->setParameter(3, 3000);
    EXPECT_GE(s->nodes.capacity(), 3000);
    s->setParameter(9, 40);
    EXPECT_GE(s->regionList.capacity(), 40);
    s->setParameter(15, 70);
    EXPECT_GE(s->items.capacity(), 70);
    s->setParameter(16, 80);
    EXPECT_GE(s->prismList.capacity(), 80);
    // The edge list takes the exact capacity asked for and can shrink, unlike the reservations
    // above, but stops at the number of edges held: with one edge, asking for 0 gives 1.
    s->setParameter(10, 50);
    EXPECT_EQ(s->edgeList.capacity, 50u);
    s->appendEdge(0, 1, 0);
    s->setParameter(10, 0); // never below the edges held
    EXPECT_EQ(s->edgeList.capacity, 1u);
    EXPECT_EQ(s->edge(0)->secondPoint, 1);
    s->setParameter(42, 1.0);
    s->setParameter(42, 2.0);
    EXPECT_EQ(s->parameterCount(), 3); // 18, 707, 42
    EXPECT_EQ(s->value(42), 2.0);
}

TEST_F(Structure, InvalidDimensionIsReportedAndKept)
{
    testing::internal::CaptureStderr();
    s->setDimension(4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid dimension specified\n");
    EXPECT_EQ(s->dimension(), 4);
}

TEST_F(Structure, DimensionFromTheExtentOfThePoints)
{
    // The extents are 1 in x, 2 in y and 0 in z; the flat axis does not count, which leaves two
    // dimensions.
    new KDBCoordinate(-1, 0, 0, 0, s.get());
    new KDBCoordinate(-1, 1, 2, 0, s.get());
    EXPECT_EQ(s->dimension(), 2);
}

TEST_F(Structure, CoordinateDimension)
{
    struct Case {
        int dimension;
        const char* word;
        int param;
        double value;
        int expected;
    };
    // The highest dimension that any source gives wins: "Coord2D" raises 1 to 2, but "Coord1D"
    // does not lower 2. Among the parameters, id 10 stands for 1, id 5 for 2, ids 15 and 16 for 3,
    // and id 1 gives the dimension as its value.
    const Case cases[] = {
        {1, "Coord2D", 0, 0, 2}, {2, "Coord1D", 0, 0, 2}, {0, "Coord1D", 0, 0, 1}, {0, nullptr, 10, 1, 1},
        {1, nullptr, 5, 1, 2},   {2, nullptr, 15, 1, 3},  {1, nullptr, 16, 2, 3}, {1, "Coord3D", 0, 0, 3},
        {0, nullptr, 1, 3, 3},   {0, nullptr, 1, 2, 2},   {3, nullptr, 0, 0, 3},  {0, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KDBStructure t;
        t.setDimension(c.dimension);
        if (c.word)
            t.contents.findOrInsert(DW_String::fromCString(c.word));
        if (c.param) // ids 5, 10, 15 and 16 are applied, not stored, by setParameter
            t.setValue(c.param, c.value);
        EXPECT_EQ(t.coordinateDimension(), c.expected) << c.dimension << " " << (c.word ? c.word : "") << " " << c.param;
    }
}

TEST_F(Structure, CoordinateType)
{
    EXPECT_EQ(s->coordinateType(), 2);
    s->setCreator(DW_String::fromCString("ZPDevice 3.1"));
    EXPECT_EQ(s->coordinateType(), 2);
    s->setCreator(DW_String::fromCString("other"));
    EXPECT_EQ(s->coordinateType(), 1);
    // A non-zero parameter 21 overrides the creator and is cut to a whole number, 3.7 to 3; zero
    // hands the choice back to the creator.
    s->setParameter(21, 3.7);
    EXPECT_EQ(s->coordinateType(), 3);
    s->setParameter(21, 0.0);
    EXPECT_EQ(s->coordinateType(), 1);
}

TEST_F(Structure, RecordsR)
{
    KDBRecordR r;
    r.index = 4;
    r.d[10] = 2.5;
    // The result is the new record's position, and equal records are kept as separate entries.
    EXPECT_EQ(s->addRecordR(r), 0);
    EXPECT_EQ(s->addRecordR(r), 1);
    EXPECT_EQ(s->recordsR[1].d[10], 2.5);
}

TEST(Junk, KeyedValues)
{
    KDBJunk j;
    // Reading a missing id must not create it: the list is still empty two lines on.
    EXPECT_EQ(j.value(5), 0.0);
    EXPECT_EQ(j.value(18), 1.0);
    EXPECT_EQ(j.parameterId(0), -1);
    EXPECT_EQ(j.parameterValue(0), 0.0);
    j.setValue(18, 3.0);
    EXPECT_EQ(j.value(18), 1.0);
    EXPECT_EQ(j.indexOf(18), -1);
    EXPECT_EQ(j.parameterCount(), 1);
    // Unlike value(), indexOf() adds a missing id at the end with 0.0. Id 18 already holds
    // position 0, so 7 lands at 1; for 18 itself the answer is -1 although it is stored.
    EXPECT_EQ(j.indexOf(7), 1);
    EXPECT_EQ(j.parameterValue(1), 0.0);
    EXPECT_EQ(j.remove(99), 0.0);
    EXPECT_EQ(j.removeAt(17), 0.0);
    EXPECT_EQ(j.removeAt(-1), 0.0);
    EXPECT_EQ(j.parameterCount(), 2);
}

// The parameters are looked up through an index of where each id stands,
// which every change must keep in step with the lists (an entry removed
// moves those behind it). A long run of every change, on few ids so that
// each is set, removed and entered again many times, is checked after each
// step against a plain list searched from its start, in which the first
// entry of an id counts.
TEST(Junk, TheIndexFollowsEveryChange)
{
    std::vector<std::pair<int32_t, double>> plain;
    const auto first = [&](int32_t id) {
        for (size_t k = 0; k < plain.size(); ++k)
            if (plain[k].first == id)
                return int32_t(k);
        return int32_t(-1);
    };
    KDBJunk j;
    // A fixed seed makes a failing step repeat on every run. The upper bits are used because the
    // low bits of such a generator cycle quickly.
    uint32_t seed = 7;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    constexpr int32_t kIds = 24; // 18 among them
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        const int32_t id = int32_t(next(kIds));
        // Differs at each step and is never 0.0, so a stale value or a missing entry cannot pass
        // for the right one.
        const double v = step + 0.5;
        switch (next(4)) {
        case 0:
            j.setValue(id, v);
            if (first(id) >= 0)
                plain[size_t(first(id))].second = v;
            else
                plain.emplace_back(id, v);
            break;
        case 1:
            if (id == 18) {
                EXPECT_EQ(j.indexOf(id), -1);
                break;
            }
            // The plain list must gain the entry before the comparison, since indexOf() adds it
            // too.
            if (first(id) < 0)
                plain.emplace_back(id, 0.0);
            EXPECT_EQ(j.indexOf(id), first(id));
            break;
        case 2: {
            const int32_t at = first(id);
            // Removal returns the stored value, for id 18 as well, so it is compared before the
            // plain list drops its entry.
            EXPECT_EQ(j.remove(id), at < 0 ? 0.0 : plain[size_t(at)].second);
            if (at >= 0)
                plain.erase(plain.begin() + at);
            break;
        }
        default: {
            // Adding one lets the position fall just past the end, where removal must change
            // nothing, and keeps the divisor above zero when the list is empty.
            const int32_t at = int32_t(next(uint32_t(plain.size()) + 1));
            const bool inside = at < int32_t(plain.size());
            EXPECT_EQ(j.removeAt(at), inside ? plain[size_t(at)].second : 0.0);
            if (inside)
                plain.erase(plain.begin() + at);
        }
        }
        ASSERT_EQ(j.parameterCount(), int32_t(plain.size()));
        for (size_t k = 0; k < plain.size(); ++k) {
            ASSERT_EQ(j.parameterId(int32_t(k)), plain[k].first);
            ASSERT_EQ(j.parameterValue(int32_t(k)), plain[k].second);
        }
        // Every id is looked up, absent ones too, because one removal can leave the index wrong
        // for ids the step did not touch.
        for (int32_t other = 0; other < kIds; ++other) {
            const int32_t at = first(other);
            double found = -1.0;
            ASSERT_EQ(j.find(other, &found), at >= 0) << other;
            ASSERT_EQ(j.contains(other), at >= 0) << other;
            ASSERT_EQ(j.value(other), other == 18 ? 1.0 : at < 0 ? 0.0 : plain[size_t(at)].second) << other;
            if (at >= 0) {
                ASSERT_EQ(found, plain[size_t(at)].second) << other;
            }
        }
    }
}

} // namespace
