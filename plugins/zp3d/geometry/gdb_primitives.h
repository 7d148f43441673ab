#pragma once
// The small value types of the 3D plug-in: a plain point of three doubles, an
// axis-aligned box with an empty flag and a polymorphic three-double vector.
// No tolerance lives here; callers that widen flat extents do it themselves.

class QMatrix4x4;

namespace Zp3d {

// A point or a direction; plain data, copied freely.
struct Point3d {
    double x;
    double y;
    double z;

    static Point3d add(const Point3d& a, const Point3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Point3d subtract(const Point3d& a, const Point3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Point3d scale(const Point3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
    static double dot(const Point3d& a, const Point3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Point3d cross(const Point3d& a, const Point3d& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // False (p unchanged) for the zero vector, else p becomes unit length.
    static bool normalize(Point3d& p);
};

inline bool operator==(const Point3d& a, const Point3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Point3d& a, const Point3d& b) { return !(a == b); }

// The canonical empty box is six zeros with empty set; every operation that
// finds nothing to enclose yields it. A non-empty box has min <= max per axis.
struct BoundingBox {
    double minX = 0.0;
    double minY = 0.0;
    double minZ = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    double maxZ = 0.0;
    bool empty = true;

    static BoundingBox fromCorners(const Point3d& a, const Point3d& b);
    Point3d minimum() const { return {minX, minY, minZ}; }
    Point3d maximum() const { return {maxX, maxY, maxZ}; }
    Point3d center() const { return Point3d::scale(Point3d::add(minimum(), maximum()), 0.5); }
    // Half the diagonal.
    double radius() const;
    // An empty other changes nothing; an empty box becomes a copy of other.
    void unite(const BoundingBox& other);
    // The box around the eight corners mapped by m (as floats, the way Qt maps
    // points); the empty flag is left alone.
    void transform(const QMatrix4x4& m);
};

// An empty box becomes the single point p; otherwise each coordinate either
// lowers the minimum or else raises the maximum.
void BoundingBoxExtend(BoundingBox& box, const Point3d& p);

// Three doubles that default to zero (arrays of points are built this way).
class MPPoint3d {
public:
    MPPoint3d() = default;
    MPPoint3d(double px, double py, double pz) : x(px), y(py), z(pz) {}

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The polymorphic form kept by the axes, rulers and the cut-plane tool.
class Vector : public MPPoint3d {
public:
    Vector() = default;
    Vector(double px, double py, double pz) : MPPoint3d(px, py, pz) {}
    Vector(const Vector&) = default;
    Vector& operator=(const Vector&) = default;
    virtual ~Vector() = default;
};

} // namespace Zp3d
