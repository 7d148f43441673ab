// Points, boxes and vectors: the box rules every union of the 3D code follows.
#include <zp3d/geometry/gdb_primitives.h>

#include <QMatrix4x4>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

// The corners may be given in any order, because fromCorners sorts each axis by itself.
BoundingBox box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return BoundingBox::fromCorners({x0, y0, z0}, {x1, y1, z1});
}

// With the default tolerance of 0 the coordinates must match exactly. The empty flag is compared
// as well, since a box may carry corners and still be empty.
void expectBox(const BoundingBox& b, Point3d lo, Point3d hi, bool empty = false, double tolerance = 0.0)
{
    EXPECT_NEAR(b.minX, lo.x, tolerance);
    EXPECT_NEAR(b.minY, lo.y, tolerance);
    EXPECT_NEAR(b.minZ, lo.z, tolerance);
    EXPECT_NEAR(b.maxX, hi.x, tolerance);
    EXPECT_NEAR(b.maxY, hi.y, tolerance);
    EXPECT_NEAR(b.maxZ, hi.z, tolerance);
    EXPECT_EQ(b.empty, empty);
}

} // namespace

TEST(GeomPrimitives, PointArithmeticAndNormalize)
{
    Point3d zero{0, 0, 0};
    // A zero vector has no direction: normalize reports false and leaves it untouched instead of
    // dividing by zero.
    EXPECT_FALSE(Point3d::normalize(zero));
    EXPECT_EQ(zero, (Point3d{0, 0, 0}));
    Point3d p{3, 0, 4};
    EXPECT_TRUE(Point3d::normalize(p));
    EXPECT_DOUBLE_EQ(p.x, 0.6);
    EXPECT_DOUBLE_EQ(p.y, 0.0);
    EXPECT_DOUBLE_EQ(p.z, 0.8);
    EXPECT_EQ(Point3d::add({1, 2, 3}, {4, 5, 6}), (Point3d{5, 7, 9}));
    EXPECT_EQ(Point3d::subtract({1, 2, 3}, {4, 5, 6}), (Point3d{-3, -3, -3}));
    EXPECT_EQ(Point3d::scale({1, -2, 3}, 2), (Point3d{2, -4, 6}));
    EXPECT_EQ(Point3d::cross({1, 0, 0}, {0, 1, 0}), (Point3d{0, 0, 1}));
}

TEST(GeomPrimitives, BoxFromCornersCentreAndRadius)
{
    // The y values are passed as 5 and 0 and have to come out swapped.
    const BoundingBox b = box(1, 5, -2, 3, 0, 4);
    expectBox(b, {1, 0, -2}, {3, 5, 4});
    EXPECT_EQ(b.center(), (Point3d{2, 2.5, 1}));
    // The radius is half the diagonal: the square root of 4 + 4 + 1 is 3, and half of that is 1.5.
    EXPECT_DOUBLE_EQ(box(0, 0, 0, 2, 2, 1).radius(), 1.5);
    const BoundingBox canonical;
    expectBox(canonical, {0, 0, 0}, {0, 0, 0}, true);
    EXPECT_EQ(canonical.center(), (Point3d{0, 0, 0}));
}

TEST(GeomPrimitives, ExtendStartsFromTheFirstPoint)
{
    BoundingBox b;
    // The first point replaces the zero corners of the empty box. If they were merely extended,
    // the box would reach back to the origin.
    BoundingBoxExtend(b, {2, 2, 2});
    expectBox(b, {2, 2, 2}, {2, 2, 2});
    BoundingBoxExtend(b, {0, 3, 2});
    expectBox(b, {0, 2, 2}, {2, 3, 2});
}

TEST(GeomPrimitives, UniteTable)
{
    const BoundingBox a = box(0, 0, 0, 1, 1, 1);
    const BoundingBox b = box(-1, 0.5, 0.5, 0.5, 2, 0.75);
    struct Case {
        const char* name;
        BoundingBox left, right;
        BoundingBox expected;
    };
    const Case cases[] = {
        {"empty with A", BoundingBox(), a, a},
        {"A with empty", a, BoundingBox(), a},
        {"A with B", a, b, box(-1, 0, 0, 1, 2, 1)},
        {"empty with empty", BoundingBox(), BoundingBox(), BoundingBox()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // unite changes its left operand, so each case works on a copy.
        BoundingBox u = c.left;
        u.unite(c.right);
        expectBox(u, c.expected.minimum(), c.expected.maximum(), c.expected.empty);
    }
    // An empty box copies the other, including a stale corner of an empty one.
    BoundingBox stale = a;
    // The corners of a are still there, only the flag is set. Had they counted, the union would
    // reach x = 1 instead of stopping at 0.5.
    stale.empty = true;
    BoundingBox target = b;
    target.unite(stale);
    expectBox(target, b.minimum(), b.maximum());
}

TEST(GeomPrimitives, TransformEnclosesTheMappedCorners)
{
    BoundingBox b = box(0, 0, 0, 1, 1, 1);
    QMatrix4x4 rotation;
    // A quarter turn about z sends (x, y) to (-y, x), so x from 0 to 1 becomes -1 to 0. QMatrix4x4
    // stores floats, hence the tolerance of 1e-6.
    rotation.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    b.transform(rotation);
    expectBox(b, {-1, 0, 0}, {0, 1, 1}, false, 1e-6);

    BoundingBox same = box(1, 2, 3, 4, 5, 6);
    same.transform(QMatrix4x4());
    expectBox(same, {1, 2, 3}, {4, 5, 6});
    // The flag is the caller's business.
    BoundingBox flagged = box(0, 0, 0, 1, 1, 1);
    // The corners move by 1 in x although the box is marked empty, and the mark survives the move.
    flagged.empty = true;
    QMatrix4x4 shift;
    shift.translate(1, 0, 0);
    flagged.transform(shift);
    expectBox(flagged, {1, 0, 0}, {2, 1, 1}, true);
}

TEST(GeomPrimitives, VectorDefaultsAndCopies)
{
    // Default construction has to set the coordinates to zero, not leave them undefined.
    const MPPoint3d points[3];
    for (const MPPoint3d& p : points)
        EXPECT_EQ(p.x + p.y + p.z, 0.0);
    const Vector v(1, 2, 3);
    const Vector w = v;
    EXPECT_EQ(w.x, 1.0);
    EXPECT_EQ(w.y, 2.0);
    EXPECT_EQ(w.z, 3.0);
}
