/*
 * Turns the letter grids into a triangle mesh and prepares such a mesh for drawing. The tables are
 * made once, on the first call of points() or triangles(): each run of filled cells becomes a box
 * of 8 points and 12 triangles. build() works on whatever lists it is given, shifts them to their
 * centre and lists each distinct corner once. Triangles number their points from 1, while the
 * indices build() returns count from 0.
 */
#include <framework/views/welcomemodel.h>

#include <cmath>
#include <map>

namespace Zp5d {
namespace WelcomeModel {

namespace {

// Block letters on a 5 by 7 grid, top row first.
const char* const kGlyphs[8][7] = {
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}, // Z
    {".....", ".....", ".###.", "#...#", "#####", "#....", ".####"}, // e
    {".....", ".....", "####.", "#...#", "####.", "#....", "#...."}, // p
    {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}, // h
    {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}, // r
    {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}, // a
    {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}, // n
    {".....", ".....", ".###.", "#...#", "#####", "#....", ".####"}, // e
};
constexpr float kCell = 0.13f;   // 7 rows: 0.91 high
// The middle of the two depths is 0.036, not 0; build() takes that offset out again.
constexpr float kZFront = 0.136f;
constexpr float kZBack = -0.064f;

struct Tables {
    std::vector<Point> points;
    std::vector<Triangle> triangles;
};

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// One box per horizontal run of a glyph row; each box is closed on its own.
void addBox(Tables& t, float x0, float x1, float y0, float y1)
{
    // Number of the box's first point: with 8 points already stored, the next box starts at 9.
    const auto base = quint16(t.points.size() + 1);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                t.points.push_back({i ? x1 : x0, j ? y1 : y0, k ? kZFront : kZBack});
    // Follows the order in which the points were pushed, x fastest, then y, then z: corner(1, 0,
    // 1) is base + 5, the lower right point in front.
    auto corner = [base](int i, int j, int k) { return quint16(base + i + 2 * j + 4 * k); };
    // Each face as a quad of corners in order around it, with its outward
    // direction; the winding is turned to be counter-clockwise from outside.
    struct Face {
        int c[4][3];
        Point out;
    };
    const Face faces[6] = {
        {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {0, 0, 1}},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, -1}},
        {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {1, 0, 0}},
        {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {-1, 0, 0}},
        {{{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}, {0, 1, 0}},
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, -1, 0}},
    };
    for (const Face& f : faces) {
        quint16 q[4];
        for (int n = 0; n < 4; ++n)
            q[n] = corner(f.c[n][0], f.c[n][1], f.c[n][2]);
        const Point& p0 = t.points[q[0] - 1u];
        const Point& p1 = t.points[q[1] - 1u];
        const Point& p2 = t.points[q[2] - 1u];
        // A negative product means the quad runs clockwise seen from outside, as the back face
        // does in its listed order. Swapping the second and fourth corners reverses it and keeps
        // the diagonal both triangles share.
        if (dot(cross(sub(p1, p0), sub(p2, p0)), f.out) < 0)
            std::swap(q[1], q[3]);
        t.triangles.push_back({q[0], q[1], q[2]});
        t.triangles.push_back({q[0], q[2], q[3]});
    }
}

const Tables& tables()
{
    static const Tables t = [] {
        Tables made;
        for (int letter = 0; letter < 8; ++letter) {
            // Five columns and one empty one per letter, so the second letter starts at 0.78.
            const float left = float(letter * 6) * kCell;
            for (int row = 0; row < 7; ++row) {
                const char* line = kGlyphs[letter][row];
                // Row 0 has its top at 0.455 and row 6 its bottom at -0.455.
                const float top = 3.5f * kCell - float(row) * kCell;
                // Both branches move col on. The row "#.##." gives two boxes, over columns 0 to 1
                // and 2 to 4.
                for (int col = 0; col < 5;) {
                    if (line[col] != '#') {
                        ++col;
                        continue;
                    }
                    int end = col;
                    while (end < 5 && line[end] == '#')
                        ++end;
                    addBox(made, left + float(col) * kCell, left + float(end) * kCell, top - kCell, top);
                    col = end;
                }
            }
        }
        return made;
    }();
    return t;
}

} // namespace

const std::vector<Point>& points() { return tables().points; }

const std::vector<Triangle>& triangles() { return tables().triangles; }

Mesh build(const std::vector<Point>& pts, const std::vector<Triangle>& tris)
{
    Mesh mesh;
    // The bounds start beyond the model; coordinates must stay within -100 and 100.
    Point lo{100, 100, 100};
    Point hi{-100, -100, -100};
    for (const Point& p : pts) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    for (int a = 0; a < 3; ++a) {
        mesh.extent[a] = hi[a] - lo[a];
        mesh.centre[a] = (hi[a] + lo[a]) * 0.5f;
    }

    std::vector<Vertex> corners;
    corners.reserve(tris.size() * 3);
    for (const Triangle& tri : tris) {
        Point p[3];
        for (int n = 0; n < 3; ++n)
            p[n] = sub(pts[tri[n] - 1u], mesh.centre);
        Point normal = cross(sub(p[1], p[0]), sub(p[2], p[0]));
        const float length = std::sqrt(dot(normal, normal));
        // Dividing by zero would give NaN, which has no place in the ordering of the map below.
        if (length != 0.0f) {
            for (float& c : normal)
                c /= length;
        }
        for (const Point& q : p)
            corners.push_back({q[0], q[1], q[2], normal[0], normal[1], normal[2]});
    }

    // Corners at one position but on differently facing sides stay separate, which keeps the edges
    // sharp: a single box has 36 corners and 24 vertices.
    std::map<Vertex, quint16> seen; // lexicographic over the six floats
    mesh.indices.reserve(corners.size());
    for (const Vertex& v : corners) {
        auto it = seen.find(v);
        if (it == seen.end()) {
            // The index is the place the vertex is about to take, so it is read before the push.
            // Being 16 bits wide, it allows 65536 distinct vertices.
            it = seen.emplace(v, quint16(mesh.vertices.size())).first;
            mesh.vertices.push_back(v);
        }
        mesh.indices.push_back(it->second);
    }
    return mesh;
}

} // namespace WelcomeModel
} // namespace Zp5d
