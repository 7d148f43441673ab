// The generated MOSFET read back by the structure library: a generator that
// wrote a broken mesh, lost a region or an electrode, or put the junction
// somewhere else than its doping formulas say would pass for a sample while
// showing users a wrong device.
#include <tools/make_samples/mosfet_model.h>
#include <tools/make_samples/sample_tables.h>

#include <structuredb/kdb_dump.h>
#include <structuredb/kdb_structure.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <testsupport/test_paths.h>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace MakeSamples;

struct Range {
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    void add(double v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

class GeneratedMosfet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s = new KDBStructure();
        ok = s->readFile(ZpTest::buildPath(ZP_GENERATED_SAMPLES "/mosfet2d.str"));
    }
    static void TearDownTestSuite()
    {
        delete s;
        s = nullptr;
    }
    static int column(int32_t id)
    {
        for (int k = 0; k < s->columnCount(); ++k)
            if (s->columns[k] == id)
                return k;
        return -1;
    }
    // The silicon nodes on the horizontal line y (or the vertical line x),
    // as (position along the line, value of the column).
    static std::vector<std::pair<double, double>> siliconLine(bool horizontal, double at, int32_t id)
    {
        const int c = column(id);
        std::vector<std::pair<double, double>> line;
        for (int i = 0; i < s->nodeCount(); ++i) {
            const KDBNode* n = s->node(i);
            if (!n || !n->values || !n->region || n->region->material != 3)
                continue;
            const double along = horizontal ? n->point->x : n->point->y;
            const double across = horizontal ? n->point->y : n->point->x;
            if (std::fabs(across - at) < 1e-9)
                line.emplace_back(along, n->values[c]);
        }
        std::sort(line.begin(), line.end());
        return line;
    }
    // The first sign change of the line's values after `from`, between two
    // nodes; its ends.
    static std::pair<double, double> signChange(const std::vector<std::pair<double, double>>& line, double from)
    {
        for (size_t k = 1; k < line.size(); ++k)
            if (line[k - 1].first >= from && (line[k - 1].second > 0) != (line[k].second > 0))
                return {line[k - 1].first, line[k].first};
        return {NAN, NAN};
    }

    static KDBStructure* s;
    static bool ok;
};

KDBStructure* GeneratedMosfet::s = nullptr;
bool GeneratedMosfet::ok = false;

TEST_F(GeneratedMosfet, IsADeviceSizedMeshWithItsRegionsAndElectrodes)
{
    ASSERT_TRUE(ok);
    EXPECT_EQ(s->dimension(), 2);
    EXPECT_GE(s->triangleCount(), 20000);
    EXPECT_LE(s->triangleCount(), 50000);
    std::multiset<int32_t> materials;
    for (int i = 0; i < s->regionCount(); ++i)
        materials.insert(s->regionList[i]->material);
    // Silicon, oxide, polysilicon and four aluminium contacts.
    EXPECT_EQ(materials, (std::multiset<int32_t>{1, 3, 4, 6, 6, 6, 6}));
    std::set<std::string> electrodes;
    for (int i = 0; i < s->electrodeCount(); ++i)
        electrodes.insert(s->electrodeName(i).text());
    EXPECT_EQ(electrodes, (std::set<std::string>{"drain", "gate", "source", "substrate"}));
    // Every triangle has its region and a positive area.
    for (int i = 0; i < s->triangleCount(); ++i) {
        const KDBTriangle* t = s->triangle(i);
        ASSERT_GE(t->region, 0);
        ASSERT_GT(t->doubleArea(), 0.0) << i;
    }
}

// The sample written again by the structure writer reads back as the
// sample, fact by fact: a user's save of it loses nothing.
TEST_F(GeneratedMosfet, ItsRewriteReadsBackTheSame)
{
    ASSERT_TRUE(ok);
    const std::string path = testing::TempDir() + "/mosfet2d_rewrite.str";
    std::string error;
    ASSERT_TRUE(s->writeFile(path.c_str(), &error)) << error;
    KDBStructure back;
    ASSERT_TRUE(back.readFile(path.c_str())) << back.readError;
    EXPECT_EQ(KDBDump::rewriteDifference(*s, back), "");
    std::remove(path.c_str());
}

TEST_F(GeneratedMosfet, EveryQuantityStaysInItsPhysicalRange)
{
    ASSERT_TRUE(ok);
    struct Expected {
        int32_t id;
        double lo, hi; // the range the values must stay in
        double reachLo, reachHi; // and the values it must reach
    };
    const Expected table[] = {
        {71, 0.0, 1.01e20, 0.0, 0.9e20},          // donors: arsenic, poly
        {72, 0.0, 1e18, 0.0, 7e17},               // acceptors: substrate and channel
        {115, -1e18, 1.01e20, -7e17, 0.9e20},     // net doping
        {149, 0.0, 1.01e20, 0.0, 0.9e20},         // total doping
        {100, -0.6, 2.2, -0.4, 2.0},              // potential, V
        {106, 0.0, 3e20, 1e2, 1e19},              // electrons: from depletion to inversion
        {107, 0.0, 1e19, 1e2, 5e17},              // holes
        {120, -5e6, 5e6, -1e5, 1e5},              // field x, V/cm
        {121, -1e7, 1e7, -1e4, 1e5},              // field y (the oxide carries the most)
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.id);
        const int c = column(e.id);
        ASSERT_GE(c, 0);
        Range r;
        for (int i = 0; i < s->nodeCount(); ++i)
            if (const KDBNode* n = s->node(i); n && n->values) {
                ASSERT_TRUE(std::isfinite(n->values[c]));
                r.add(n->values[c]);
            }
        EXPECT_GE(r.lo, e.lo);
        EXPECT_LE(r.hi, e.hi);
        EXPECT_LE(r.lo, e.reachLo);
        EXPECT_GE(r.hi, e.reachHi);
    }
}

// The net doping changes sign between the two nodes that enclose the
// junction of the formulas, at the surface (lateral junction under the gate
// edge) and under the drain contact (vertical junction).
TEST_F(GeneratedMosfet, JunctionsLieWhereTheFormulasPutThem)
{
    ASSERT_TRUE(ok);
    using namespace Mosfet;
    const std::vector<std::pair<double, double>> surface = siliconLine(true, 0.0, 115);
    ASSERT_GT(surface.size(), 100u);
    const double lateral = junctionOnSegment(0.0, 0.0, kHalfWidth, 0.0) * kHalfWidth;
    const std::pair<double, double> found = signChange(surface, 0.0);
    EXPECT_LE(found.first, lateral);
    EXPECT_GE(found.second, lateral);
    // The mesh is graded toward it: the enclosing cell is a few nanometres.
    EXPECT_LT(found.second - found.first, 0.006);
    const std::pair<double, double> mirrored = signChange(surface, -kHalfWidth);
    EXPECT_NEAR(mirrored.first, -found.second, 1e-9);

    const double x = 0.6;
    std::vector<std::pair<double, double>> column = siliconLine(false, x, 115);
    if (column.empty()) {
        // Take the grid line nearest to x.
        double nearest = 0.0;
        for (int i = 0; i < s->pointCount(); ++i)
            if (std::fabs(s->coordinate(i)->x - x) < std::fabs(nearest - x))
                nearest = s->coordinate(i)->x;
        column = siliconLine(false, nearest, 115);
        ASSERT_FALSE(column.empty());
    }
    const double depth = junctionOnSegment(x, 0.0, x, kSiliconDepth) * kSiliconDepth;
    const std::pair<double, double> vertical = signChange(column, 0.0);
    EXPECT_LE(vertical.first, depth + 0.01);
    EXPECT_GE(vertical.second, depth - 0.01);
    EXPECT_GT(depth, 0.08);
    EXPECT_LT(depth, 0.2);
}

// Inversion under the gate, depletion at the junctions: the potential
// belongs to the doping and the gate bias, not to local neutrality alone.
TEST_F(GeneratedMosfet, TheGateInvertsTheChannel)
{
    ASSERT_TRUE(ok);
    const std::vector<std::pair<double, double>> electrons = siliconLine(true, 0.0, 106);
    const std::vector<std::pair<double, double>> holes = siliconLine(true, 0.0, 107);
    ASSERT_EQ(electrons.size(), holes.size());
    for (size_t k = 0; k < electrons.size(); ++k)
        if (std::fabs(electrons[k].first) < 0.01) {
            // p-type doping, yet electrons dominate at the surface.
            EXPECT_GT(electrons[k].second, 1e17) << electrons[k].first;
            EXPECT_LT(holes[k].second, 1e5) << electrons[k].first;
        }
}

TEST(GeneratedIv, CurrentsRiseWithBothBiases)
{
    for (double fixed : {0.05, 0.6, 1.0, 1.5}) {
        double byGate = 0.0, byDrain = 0.0;
        for (int k = 1; k <= 30; ++k) {
            const double v = 0.05 * k;
            EXPECT_GT(drainCurrent(v, fixed), byGate) << "Vg " << v << " Vd " << fixed;
            EXPECT_GT(drainCurrent(fixed, v), byDrain) << "Vg " << fixed << " Vd " << v;
            byGate = drainCurrent(v, fixed);
            byDrain = drainCurrent(fixed, v);
        }
    }
    EXPECT_NEAR(drainCurrent(1.5, 1.5), 520e-6, 1e-9);
    // Saturation: the last tenth of the drain sweep adds little.
    EXPECT_LT(drainCurrent(1.5, 1.5) / drainCurrent(1.5, 1.35), 1.02);
}

// The statistics reader joins a continued line with a blank of its own, so a
// blank before the backslash reads as one more value (0) and pushes the
// column's last values out.
TEST(GeneratedStatistics, EveryColumnReadsAllItsValues)
{
    QFile file(QString(ZpTest::buildPath(ZP_GENERATED_SAMPLES "/mosfet_wafers.sta")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int slot = ktf_newslot();
    KTFStructure* s = ktf_slot(slot);
    ASSERT_EQ(ktfstat_load(s, &file), 0);
    ASSERT_EQ(s->statColumns.size(), 5u);
    for (const KTFStatColumn& column : s->statColumns) {
        EXPECT_EQ(column.cellCount, 400) << column.name.toStdString();
        // Every input and output of the wafers is a positive quantity.
        const auto zero = std::find_if(column.cells.begin(), column.cells.end(),
                                       [](const KTFStatCell& c) { return c.value <= 0.0; });
        EXPECT_TRUE(zero == column.cells.end())
            << column.name.toStdString() << " value " << (zero - column.cells.begin());
    }
    ktf_freeslot(slot);
}

} // namespace
