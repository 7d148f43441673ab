// The plug-in's constant tables: titles, extents and region readouts look
// rows up by id and name, so a missing row, a case-insensitive match or a
// wrong miss record shows up as a wrong title or a flipped axis.

#include <zp2d/qtzpktf/statictables.h>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PackageTable, RowsIdsAndMisses)
{
    ASSERT_EQ(PackageInfo::count(), 48);
    std::set<int> ids;
    std::set<QString> names;
    for (int i = 0; i < PackageInfo::count(); ++i) {
        ids.insert(PackageInfo::at(i).id);
        names.insert(PackageInfo::at(i).name);
    }
    // Ids 0 to 42 and 95 to 99 make 43 + 5 = 48, the row count. As a set drops repeats, equality
    // also proves that no id occurs twice.
    std::set<int> expected;
    for (int id = 0; id <= 42; ++id)
        expected.insert(id);
    for (int id = 95; id <= 99; ++id)
        expected.insert(id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(names.size(), 48u); // every name finds its own row

    struct Case {
        int id;
        bool found;
        int axisFlag;
    } cases[] = {
        {0, true, 1},   {10, true, 1}, {33, true, 1}, {42, true, 1}, {95, true, 1}, {96, true, 1},
        {97, true, 1},  {98, true, 1}, {1, true, 0},  {20, true, 0}, {99, true, 0}, {43, false, 0},
        {94, false, 0}, {-1, false, 0}, {100, false, 0},
    };
    for (const Case& c : cases) {
        PackageInfo p;
        p.id = c.id;
        // No row is expected to hold 5, so a flag that resolve left alone would show, on a miss as
        // well as on a hit.
        p.axisFlag = 5;
        p.resolve(ById);
        EXPECT_EQ(p.id, c.found ? c.id : -1) << c.id;
        EXPECT_EQ(p.axisFlag, c.axisFlag) << c.id;
        if (!c.found)
            EXPECT_EQ(p.name, QStringLiteral("(unknown package)"));
        else
            EXPECT_FALSE(p.name.isEmpty());
    }
}

TEST(PackageTable, NameLookupIsCaseSensitive)
{
    PackageInfo loaderKind;
    loaderKind.id = 97;
    loaderKind.resolve(ById);
    // The name is read from the table, so the test does not fix its wording. It does need capitals
    // and small letters in it: otherwise one of the two changed spellings below would equal the
    // name and be found.
    const QString name = loaderKind.name;

    PackageInfo exact;
    exact.name = name;
    exact.resolve(ByName);
    EXPECT_EQ(exact.id, 97);
    EXPECT_EQ(exact.axisFlag, 1);

    for (const QString& other : {name.toUpper(), name.toLower()}) {
        PackageInfo p;
        p.name = other;
        p.resolve(ByName);
        EXPECT_EQ(p.id, -1) << other.toStdString();
        EXPECT_EQ(p.name, QStringLiteral("(unknown package)"));
        EXPECT_EQ(p.axisFlag, 0);
    }
    PackageInfo badMode;
    badMode.id = 97;
    // Id 97 exists, so the miss comes from the mode value alone.
    badMode.resolve(static_cast<LookupMode>(2));
    EXPECT_EQ(badMode.id, -1);
}

TEST(RegionParamTable, RowsAndMisses)
{
    ASSERT_EQ(RegionParamInfo::count(), 37);
    struct Case {
        int id;
        const char* name;
        int kind;
    } cases[] = {
        {-100, "None", 0},
        {-103, "(user data)", 0},
        {1, "A param. for resist", 1},
        {16, "Develop. rate E3", 1},
        {19, "Region color", 0},
        {20, "Material class", 2},
        {43, "Region name", 2},
        {51, "Material type (I/S/M)", 0},
        {61, "Transmittence", 1},
        {62, "Linear", 0},
        {17, "(unknown regparam)", 0},
        {18, "(unknown regparam)", 0},
        {21, "(unknown regparam)", 0},
        {-104, "(unknown regparam)", 0},
    };
    for (const Case& c : cases) {
        RegionParamInfo r;
        r.id = c.id;
        // Preset to a kind that no case expects, so that a miss must visibly reset it to 0.
        r.kind = 9;
        r.resolve();
        EXPECT_EQ(r.name, QString::fromLatin1(c.name)) << c.id;
        EXPECT_EQ(r.kind, c.kind) << c.id;
        // A miss is told by the start of the expected name. The longer prefix is needed because
        // "(user data)" also opens with a bracket but is a real row, whose id must stay -103.
        EXPECT_EQ(r.id, QString::fromLatin1(c.name).startsWith(QLatin1String("(unknown")) ? -1 : c.id);
    }
    // Here the argument is a row position, not an id: row 0 holds id -100, and row 36, the last of
    // 37, holds id 62.
    EXPECT_EQ(RegionParamInfo::at(0).id, -100);
    EXPECT_EQ(RegionParamInfo::at(36).id, 62);
}

TEST(AngleLabels, SpokeAtTDegreesShowsEntryTOver15)
{
    ASSERT_EQ(angleLabels().size(), 24u);
    struct Case {
        int degrees;
        const char* label;
    } cases[] = {{0, "0"}, {15, "<pi>/12"}, {90, "<pi>/2"}, {100, "<pi>/2"}, {180, "<pi>"},
                 {270, "3<pi>/2"}, {300, "5<pi>/3"}, {345, "23<pi>/12"}};
    // Integer division picks the label, so 100 / 15 = 6 gives the same entry as 90, and 345 / 15 =
    // 23 is the last of the 24.
    for (const Case& c : cases)
        EXPECT_EQ(angleLabels()[size_t(c.degrees / 15)], QString::fromLatin1(c.label)) << c.degrees;
}

TEST(Frame, CornersAndColours)
{
    for (const auto& p : frameBottom())
        EXPECT_EQ(p.z, -100.0);
    for (const auto& p : frameTop())
        EXPECT_EQ(p.z, 100.0);
    EXPECT_EQ(frameBottom()[1].x, 100.0);
    EXPECT_EQ(frameBottom()[1].y, -100.0);
    EXPECT_EQ(frameTop()[3].x, -100.0);
    EXPECT_EQ(frameTop()[3].y, 100.0);
    // Upright edges are ordered by x first and then by y, so edge 1 stands at (-100, 100). The
    // corners of the bottom square run differently: corner 1 is (100, -100).
    const double xy[4][2] = {{-100, -100}, {-100, 100}, {100, -100}, {100, 100}};
    for (int e = 0; e < 4; ++e) {
        const auto& edge = frameEdges()[size_t(e)];
        EXPECT_EQ(edge[0].x, xy[e][0]);
        EXPECT_EQ(edge[1].x, xy[e][0]);
        EXPECT_EQ(edge[0].y, xy[e][1]);
        EXPECT_EQ(edge[1].y, xy[e][1]);
        EXPECT_EQ(edge[0].z, -100.0);
        EXPECT_EQ(edge[1].z, 100.0);
        // The colour follows the side: edges at negative x are red, the others blue.
        EXPECT_EQ(frameEdgeColour(e), edge[0].x < 0 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    }
    EXPECT_EQ(frameBottomColour().name(), QStringLiteral("#ff0000"));
    EXPECT_EQ(frameTopColour().name(), QStringLiteral("#0000ff"));
}

TEST(CutlinePolygon, FixedSizeAndWritesStayInside)
{
    ASSERT_EQ(cutlinePolygon().size(), kCutlinePolygonSize);
    // 300 points are more than the polygon holds. The store keeps the first 256 and returns the
    // number it took, so the last one kept is (255, -255).
    QPolygon longer;
    for (int i = 0; i < 300; ++i)
        longer << QPoint(i, -i);
    EXPECT_EQ(cutlinePolygonStore(longer), kCutlinePolygonSize);
    EXPECT_EQ(cutlinePolygon().size(), kCutlinePolygonSize);
    EXPECT_EQ(cutlinePolygon()[255], QPoint(255, -255));

    QPolygon shorter;
    shorter << QPoint(7, 8) << QPoint(9, 10);
    EXPECT_EQ(cutlinePolygonStore(shorter), 2);
    EXPECT_EQ(cutlinePolygon()[1], QPoint(9, 10));
    EXPECT_EQ(cutlinePolygon()[2], QPoint(2, -2)); // positions past the new cutline keep their points

    EXPECT_TRUE(cutlinePolygonSetPoint(255, QPoint(1, 1)));
    // 256 is the first position past the end. A refused write reports false and must not make the
    // polygon grow.
    EXPECT_FALSE(cutlinePolygonSetPoint(256, QPoint(1, 1)));
    EXPECT_FALSE(cutlinePolygonSetPoint(-1, QPoint(1, 1)));
    EXPECT_EQ(cutlinePolygon().size(), kCutlinePolygonSize);
}

TEST(SharedObjects, OneInstanceEach)
{
    // Comparing addresses shows that callers share one object, so a change made through one call
    // is seen by the next.
    EXPECT_EQ(&setFileDisplaySet(), &setFileDisplaySet());
    EXPECT_TRUE(emptyColumnName().isEmpty());
}

} // namespace
