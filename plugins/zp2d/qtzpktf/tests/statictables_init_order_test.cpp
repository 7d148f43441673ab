// The tables must be complete for code that runs before main.

#include <zp2d/qtzpktf/tests/statictables_early_use.h>

#include <gtest/gtest.h>

namespace {

TEST(TablesBeforeMain, AStaticInitialiserSeesCompleteTables)
{
    // Filled by a static initialiser in another translation unit.
    const EarlyReadings& r = readingsBeforeMain();
    EXPECT_EQ(r.packageCount, 48);
    EXPECT_FALSE(r.package96.isEmpty());
    EXPECT_NE(r.package96, QStringLiteral("(unknown package)"));
    EXPECT_EQ(r.package96Flag, 1);
    EXPECT_EQ(r.regionParam43, QStringLiteral("Region name"));
    EXPECT_EQ(r.regionParamCount, 37);
    EXPECT_EQ(r.angle23, QStringLiteral("23<pi>/12"));
    EXPECT_EQ(r.frameTopZ, 100.0);
    EXPECT_EQ(r.cutlineSize, 256);
    EXPECT_EQ(r.defaultMaterialClass, 3);
    // The reader added this entry and then looked it up by name in capitals, so the id comes back
    // only if adding works before main and the name match ignores case.
    EXPECT_EQ(r.earlyElectricalId, 4000001);
    EXPECT_EQ(r.errorText, QStringLiteral("Structure error (Lookup) : early"));
}

} // namespace
