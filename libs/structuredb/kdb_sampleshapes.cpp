#include <structuredb/kdb_sampleshapes.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <streambuf>

namespace {

const char kHeader[] = "korvane.file ASCII contents=KDB\n";

// Counts what is written to it, so that a mesh's side can be chosen for a size.
class CountingBuffer : public std::streambuf {
public:
    int64_t count = 0;

protected:
    int_type overflow(int_type c) override
    {
        ++count;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        count += n;
        return n;
    }
};

// The side n of a mesh shape whose file is about `bytes`: its size grows
// about with n squared, measured at a small side, then at the side that
// gives, which is corrected once.
int32_t sideFor(void (*mesh)(std::ostream&, int32_t), int64_t bytes)
{
    auto size = [mesh](int32_t n) {
        CountingBuffer counter;
        std::ostream out(&counter);
        mesh(out, n);
        return double(counter.count);
    };
    auto scaled = [&](int32_t n) {
        const double ratio = std::max(0.0, double(bytes)) / size(n);
        return std::max<int32_t>(2, int32_t(std::lround(double(n) * std::sqrt(ratio))));
    };
    return scaled(scaled(16));
}

// What each square of a grid mesh is: its region's material, and whether it
// is an electrode.
enum class Squares { OneMaterial, OwnMaterial, Electrodes };

// An n x n grid of squares over the unit square, two triangles a square,
// one region a square with its four sides as borders, and a node of one
// quantity at each corner of each region.
void gridMesh(std::ostream& out, int32_t n, Squares squares)
{
    const int64_t side = n + 1;
    const int64_t points = side * side;
    const int64_t edges = 2 * n * side;
    const int64_t regions = int64_t(n) * n;
    // The counts of nodes, points, regions and edges; nodes name their region.
    out << kHeader << "j 5 3 4 9 10 19\nk " << 4 * regions << ' ' << points << ' ' << regions << ' ' << edges
        << " 1\n";
    for (int64_t j = 0; j < side; ++j)
        for (int64_t i = 0; i < side; ++i)
            out << "c " << j * side + i + 1 << ' ' << double(i) / n << ' ' << double(j) / n << " 0\n";
    // Horizontal sides first (row by row), then the vertical ones.
    auto horizontal = [&](int64_t i, int64_t j) { return j * n + i + 1; };
    auto vertical = [&](int64_t i, int64_t j) { return int64_t(n) * side + j * side + i + 1; };
    for (int64_t j = 0; j < side; ++j)
        for (int64_t i = 0; i < n; ++i)
            out << "e " << horizontal(i, j) << ' ' << j * side + i + 1 << ' ' << j * side + i + 2 << " 0\n";
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < side; ++i)
            out << "e " << vertical(i, j) << ' ' << j * side + i + 1 << ' ' << (j + 1) * side + i + 1 << " 0\n";
    int64_t t = 1;
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i) {
            const int64_t a = j * side + i + 1, b = a + 1, c = a + side, d = c + 1;
            const int64_t region = j * n + i + 1;
            out << "t " << t++ << ' ' << region << ' ' << a << ' ' << b << ' ' << d << " 0 0 0\n";
            out << "t " << t++ << ' ' << region << ' ' << a << ' ' << d << ' ' << c << " 0 0 0\n";
        }
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i) {
            const int64_t region = j * n + i + 1;
            out << "r " << region << ' ' << (squares == Squares::OwnMaterial ? 300 + region : 3) << '\n';
            if (squares == Squares::Electrodes)
                out << "x 3 42 46 43\nw 1 " << region << " e" << region << '\n';
            out << "b " << horizontal(i, j) << "\nb " << vertical(i + 1, j) << "\nb " << horizontal(i, j + 1)
                << "\nb " << vertical(i, j) << '\n';
        }
    out << "s 1 100\n";
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i) {
            const int64_t a = j * side + i, region = j * n + i + 1;
            for (int64_t p : {a, a + 1, a + side, a + side + 1})
                out << "n " << p << ' ' << region << ' ' << double(p % side) / n << '\n';
        }
    if (squares == Squares::Electrodes) {
        // One electrical column for each electrode, named with its number
        // ("Frequency #02" ...), which the electrode's name replaces.
        out << "p " << regions;
        for (int64_t k = 1; k <= regions; ++k)
            out << ' ' << 1003000 + k;
        out << "\nd";
        for (int64_t k = 1; k <= regions; ++k)
            out << ' ' << k;
        out << '\n';
    }
    out << "EOF\n";
}

// A mesh given by tables: a node table of (n+1)^2 points and a cell table of
// n^2 quadrilaterals, each a region once converted.
void tableMesh(std::ostream& out, int32_t n)
{
    out << kHeader << "j 2 713 1\nk 1 2\np 3 69 307 1\n";
    for (int32_t j = 0; j <= n; ++j)
        for (int32_t i = 0; i <= n; ++i)
            out << "d " << i << ' ' << j << ' ' << 0.5 * i + 0.25 * j << '\n';
    out << "p 4 1 1 1 1\n";
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i) {
            const int32_t a = j * (n + 1) + i;
            out << "d " << a << ' ' << a + 1 << ' ' << a + n + 1 << ' ' << a + n + 2 << '\n';
        }
    out << "EOF\n";
}

void writeMesh(std::ostream& out, int64_t bytes, void (*mesh)(std::ostream&, int32_t))
{
    mesh(out, sideFor(mesh, bytes));
}

// Records after a small mesh until the file holds about `bytes`.
template <typename Record>
void recordsAfter(std::ostream& out, int64_t bytes, Record record)
{
    CountingBuffer counter;
    std::ostream counted(&counter);
    std::ostream* both[2] = {&out, &counted};
    auto write = [&](auto&& text) {
        for (std::ostream* o : both)
            *o << text;
    };
    for (int64_t k = 0; counter.count < bytes || k == 0; ++k)
        record(write, k);
    out << "EOF\n";
}

// A mesh of 4 x 4 squares (25 points) without its closing record, written
// to out; its size.
int64_t smallMesh(std::ostream& out)
{
    std::ostringstream mesh;
    gridMesh(mesh, 4, Squares::OneMaterial);
    std::string text = mesh.str();
    text.resize(text.size() - 4);
    out << text;
    return int64_t(text.size());
}

void coincidingPoints(std::ostream& out, int64_t bytes)
{
    // Points that leave out their coordinates after a small mesh: all at
    // the origin, where the mesh has its first point.
    const int64_t meshBytes = smallMesh(out);
    const int64_t first = 26; // after the mesh's 25 points
    recordsAfter(out, bytes - meshBytes, [&](auto& write, int64_t k) {
        write("c ");
        write(first + k);
        write('\n');
    });
}

void emptyTables(std::ostream& out, int64_t bytes)
{
    // Tables without rows (but the first) after a small mesh, twelve new
    // quantities each.
    constexpr int64_t kColumns = 12;
    const int64_t meshBytes = smallMesh(out);
    recordsAfter(out, bytes - meshBytes, [&](auto& write, int64_t k) {
        write("p ");
        write(kColumns);
        for (int64_t c = 0; c < kColumns; ++c) {
            write(' ');
            write(k * kColumns + c + 1);
        }
        write('\n');
        // The first with a row, so that the file draws.
        if (k == 0)
            write("d 1 2 3 4 5 6 7 8 9 10 11 12\n");
    });
}

void reversedPoints(std::ostream& out, int64_t bytes)
{
    // Points in descending order along x: every one out of the order before it.
    out << kHeader;
    const int64_t count = std::max<int64_t>(2, bytes / 24);
    recordsAfter(out, bytes, [&](auto& write, int64_t k) {
        write("c ");
        write(k + 1);
        write(' ');
        write(count - k);
        write(" 0.5 0\n");
    });
}

void sectionMaterials(std::ostream& out, int64_t bytes)
{
    // A cross-section whose every point is of another material: nodes given
    // by their material, made into a region for each change.
    out << kHeader << "j 1 19\nk 0\ns 1 100\n";
    recordsAfter(out, bytes, [&](auto& write, int64_t k) {
        write("c ");
        write(k + 1);
        write(' ');
        write(k);
        write(" 0 0\nn ");
        write(k);
        write(' ');
        write(300 + k);
        write(" 1\n");
    });
}

} // namespace

namespace KDBSampleShapes {

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> list = {
        {"table-mesh", "a mesh given by a node and a cell table; each cell a region",
         [](std::ostream& out, int64_t bytes) { writeMesh(out, bytes, tableMesh); }},
        {"regions", "a grid of squares, each a region of one material",
         [](std::ostream& out, int64_t bytes) {
             writeMesh(out, bytes, [](std::ostream& o, int32_t n) { gridMesh(o, n, Squares::OneMaterial); });
         }},
        {"materials", "a grid of squares, each a region of its own material",
         [](std::ostream& out, int64_t bytes) {
             writeMesh(out, bytes, [](std::ostream& o, int32_t n) { gridMesh(o, n, Squares::OwnMaterial); });
         }},
        {"electrodes", "a grid of squares, each a named electrode, with an electrical column named after each",
         [](std::ostream& out, int64_t bytes) {
             writeMesh(out, bytes, [](std::ostream& o, int32_t n) { gridMesh(o, n, Squares::Electrodes); });
         }},
        {"coinciding-points", "a small mesh, then points that all lie at its first point", coincidingPoints},
        {"empty-tables", "a small mesh, then tables without rows (but the first), of new quantities each", emptyTables},
        {"reversed-points", "points in descending order", reversedPoints},
        {"section-materials", "a cross-section whose every point is of another material", sectionMaterials},
    };
    return list;
}

const Shape* shape(const std::string& name)
{
    for (const Shape& s : shapes())
        if (name == s.name)
            return &s;
    return nullptr;
}

} // namespace KDBSampleShapes
