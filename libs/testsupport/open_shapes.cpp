// The generators of the open-cost shapes: each writes a valid file of its
// family, grown record by record until it is about the size asked for, so
// that what the file holds (cells, regions, points, lines) grows in
// proportion to its bytes.
#include <testsupport/open_shapes.h>

#include <framework/xmlsetfile/setfilelimits.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace ZpTest {

namespace {

constexpr const char kStructureHeader[] = "korvane.file ASCII contents=KDB\n";

// A text grown by formatted lines.
class Text {
public:
    explicit Text(std::size_t bytes) { m_text.reserve(bytes + 4096); }
    __attribute__((format(printf, 2, 3))) void add(const char* format, ...)
    {
        char line[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        m_text.append(line, std::size_t(std::clamp(n, 0, int(sizeof line) - 1)));
    }
    void append(const std::string& text) { m_text += text; }
    std::size_t size() const { return m_text.size(); }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

// The side of a square of cells whose records take about `perCell` bytes a
// cell, for a file of `bytes`.
int sideFor(std::size_t bytes, double perCell) { return std::max(2, int(std::sqrt(double(bytes) / perCell))); }

// An n by n grid of cells in the plane: (n + 1)^2 points, two triangles a
// cell, the k-th triangle in the region regionOf(k) (1-based).
template <typename RegionOf> void addGridMesh(Text& t, int n, RegionOf regionOf)
{
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            t.add("c %d %d %d 0\n", j * (n + 1) + i + 1, i, j);
    int k = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1;
            const int c = a + n + 1;
            ++k;
            t.add("t %d %d %d %d %d\n", k, regionOf(k), a, a + 1, c + 1);
            ++k;
            t.add("t %d %d %d %d %d\n", k, regionOf(k), a, c + 1, c);
        }
}

// A value on every point of the grid, its nodes in region 1.
void addGridNodes(Text& t, int points)
{
    t.add("s 2 513 100\n");
    for (int p = 0; p < points; ++p)
        t.add("n %d 1 1 %g\n", p, 0.01 * p);
}

void addSilicon(Text& t) { t.add("r 1 1\nx 1 20\nw Silicon\n"); }

// A small drawable mesh: 8 by 8 cells of silicon with a value on each point.
constexpr int kSmallMeshSide = 8;
void addSmallMesh(Text& t)
{
    addGridMesh(t, kSmallMeshSide, [](int) { return 1; });
    addSilicon(t);
    addGridNodes(t, (kSmallMeshSide + 1) * (kSmallMeshSide + 1));
}

// Comment lines up to `bytes`, the end record left room for.
void padWithComments(Text& t, std::size_t bytes)
{
    static const std::string line = "# " + std::string(77, 'x') + "\n";
    while (t.size() + line.size() + 4 <= bytes)
        t.append(line);
}

std::string endStructure(Text& t)
{
    t.add("EOF\n");
    return t.take();
}

// A two-dimensional mesh extruded over eight z-planes: a prism for every
// triangle in every layer.
std::string layered(std::size_t bytes)
{
    constexpr int kPlanes = 8;
    // Two triangles and 2 x 7 prisms a cell, some 330 bytes.
    const int n = sideFor(bytes, 330);
    Text t(bytes);
    t.append(kStructureHeader);
    t.add("v zp3d\n");
    addGridMesh(t, n, [](int) { return 1; });
    for (int z = 0; z < kPlanes; ++z)
        t.add("Z %d %g\n", z + 1, 0.5 * z);
    const int triangles = 2 * n * n;
    int k = 0;
    for (int tri = 1; tri <= triangles; ++tri)
        for (int z = 1; z < kPlanes; ++z)
            t.add("P %d %d 1 %d %d\n", ++k, tri, z, z + 1);
    addSilicon(t);
    return endStructure(t);
}

// As many z-planes as points, one triangle and one prism: the layers make
// the square of what the file holds.
std::string layeredPlanes(std::size_t bytes)
{
    // A point and a plane take some 27 bytes.
    const int n = std::max(3, int(bytes / 27));
    Text t(bytes);
    t.append(kStructureHeader);
    t.add("v zp3d\n");
    for (int p = 0; p < n; ++p)
        t.add("c %d %d %d 0\n", p + 1, p % 100, p / 100);
    for (int z = 0; z < n; ++z)
        t.add("Z %d %g\n", z + 1, 0.001 * z);
    t.add("t 1 1 1 2 %d\nP 1 1 1 1 2\n", std::min(n, 101));
    addSilicon(t);
    return endStructure(t);
}

// A mesh given by a node table and a table of quadrilateral cells: each cell
// becomes four triangles and a region of its own.
std::string tableMesh(std::size_t bytes)
{
    // A node row and a cell row take some 34 bytes.
    const int n = sideFor(bytes, 34);
    Text t(bytes);
    t.append(kStructureHeader);
    t.add("j 2 713 1\nk 1 2\np 3 69 307 1\n");
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            t.add("d %d %d %g\n", i, j, 0.5 * i + 0.25 * j);
    t.add("p 4 1 1 1 1\n");
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            t.add("d %d %d %d %d\n", a, a + 1, a + n + 1, a + n + 2);
        }
    return endStructure(t);
}

// A uniform grid given by its parameters alone, with a value on each point.
std::string gridFromParameters(std::size_t bytes)
{
    // A node record takes some 18 bytes.
    const int n = sideFor(bytes, 18);
    Text t(bytes);
    t.append(kStructureHeader);
    t.add("j 6 701 702 703 704 705 706\nk %d %d 0 %d 0 %d\n", n, n, n - 1, n - 1);
    addSilicon(t);
    addGridNodes(t, n * n);
    return endStructure(t);
}

// Every triangle a region of its own, all of one material.
std::string manyRegions(std::size_t bytes)
{
    // Two triangles and two regions a cell, a point and its node: some 92 bytes.
    const int n = sideFor(bytes, 92);
    Text t(bytes);
    t.append(kStructureHeader);
    addGridMesh(t, n, [](int k) { return k; });
    for (int r = 1; r <= 2 * n * n; ++r)
        t.add("r %d 1\n", r);
    addGridNodes(t, (n + 1) * (n + 1));
    return endStructure(t);
}

// Every triangle a region of its own material, each material named by a
// record of its own.
constexpr int kFirstUserMaterial = 1000;
std::string manyMaterials(std::size_t bytes)
{
    // Two triangles, regions and material records a cell, a point and its node.
    const int n = sideFor(bytes, 122);
    const int regions = 2 * n * n;
    Text t(bytes);
    t.append(kStructureHeader);
    addGridMesh(t, n, [](int k) { return k; });
    t.add("F 1 20\n");
    for (int r = 1; r <= regions; ++r)
        t.add("G %d M%d\n", kFirstUserMaterial + r, r);
    for (int r = 1; r <= regions; ++r)
        t.add("r %d %d\n", r, kFirstUserMaterial + r);
    addGridNodes(t, (n + 1) * (n + 1));
    return endStructure(t);
}

// A small mesh, then points that leave out their coordinates: all of them
// at the origin, where the mesh's first point is.
std::string coincidingPoints(std::size_t bytes)
{
    Text t(bytes);
    t.append(kStructureHeader);
    addSmallMesh(t);
    for (int p = (kSmallMeshSide + 1) * (kSmallMeshSide + 1) + 1; t.size() + 4 < bytes; ++p)
        t.add("c %d\n", p);
    return endStructure(t);
}

// A small mesh, then tables of climbing column counts that leave out their
// columns and hold no row: half the items a file may leave out per byte, its
// bytes made up by comment lines.
std::string emptyTables(std::size_t bytes)
{
    // The reader lets a file leave out 16 items a byte; these leave out 8.
    constexpr double kLeftOutPerByte = 8;
    Text t(bytes);
    t.append(kStructureHeader);
    addSmallMesh(t);
    const int tables = int(std::sqrt(2 * kLeftOutPerByte * double(bytes)));
    for (int k = 1; k <= tables && t.size() + 16 < bytes; ++k)
        t.add("p %d\n", k);
    padWithComments(t, bytes);
    return endStructure(t);
}

// Tables whose column counts climb one a record, each leaving out every
// column, after three points, a region and an electrode: the items left out
// grow with the square of the records.
std::string climbingTables(std::size_t bytes)
{
    Text t(bytes);
    t.append(kStructureHeader);
    t.add("c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nr 1 1\nf 1 a\ng 1\n");
    for (int k = 1; t.size() + 16 < bytes; ++k)
        t.add("p %d\n", k);
    return endStructure(t);
}

// A grid of n by n squares given with their sides: each square two
// triangles and a region bordered by its four sides, a named electrode
// numbered as the region, a value of its region at each of its corners, and
// an electrical column for each electrode whose name holds the electrode's
// number ("... #02"), which the electrode's name replaces.
std::string electrodes(std::size_t bytes)
{
    // Two triangles, two sides, a region with its electrode's records and
    // borders, four nodes and a column: some 250 bytes a square.
    const int n = sideFor(bytes, 250);
    const int side = n + 1;
    const int regions = n * n;
    Text t(bytes);
    t.append(kStructureHeader);
    // The counts of nodes, points, regions and sides; nodes name their region.
    t.add("j 5 3 4 9 10 19\nk %d %d %d %d 1\n", 4 * regions, side * side, regions, 2 * n * side);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            t.add("c %d %d %d 0\n", j * side + i + 1, i, j);
    // The sides along x first, row by row, then those along y.
    const auto along = [n](int i, int j) { return j * n + i + 1; };
    const auto across = [n, side](int i, int j) { return n * side + j * side + i + 1; };
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < n; ++i)
            t.add("e %d %d %d 0\n", along(i, j), j * side + i + 1, j * side + i + 2);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < side; ++i)
            t.add("e %d %d %d 0\n", across(i, j), j * side + i + 1, (j + 1) * side + i + 1);
    int k = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * side + i + 1, c = a + side, region = j * n + i + 1;
            t.add("t %d %d %d %d %d 0 0 0\n", ++k, region, a, a + 1, c + 1);
            t.add("t %d %d %d %d %d 0 0 0\n", ++k, region, a, c + 1, c);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int region = j * n + i + 1;
            t.add("r %d 3\nx 3 42 46 43\nw 1 %d e%d\n", region, region, region);
            t.add("b %d\nb %d\nb %d\nb %d\n", along(i, j), across(i + 1, j), along(i, j + 1), across(i, j));
        }
    t.add("s 1 100\n");
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * side + i, region = j * n + i + 1;
            for (int p : {a, a + 1, a + side, a + side + 1})
                t.add("n %d %d %g\n", p, region, double(p % side) / n);
        }
    t.add("p %d", regions);
    for (int r = 1; r <= regions; ++r)
        t.add(" %d", 1003000 + r);
    t.add("\nd");
    for (int r = 1; r <= regions; ++r)
        t.add(" %d", r);
    t.add("\n");
    return endStructure(t);
}

// A cross-section whose every point is of another material: its nodes name
// their material, and a region is made for each change.
std::string sectionMaterials(std::size_t bytes)
{
    Text t(bytes);
    t.append(kStructureHeader);
    t.add("j 1 19\nk 0\ns 1 100\n");
    for (int k = 0; t.size() + 48 < bytes; ++k)
        t.add("c %d %d 0 0\nn %d %d 1\n", k + 1, k, k, kFirstUserMaterial + k);
    return endStructure(t);
}

// A small mesh, then tables of twelve new quantities each, without rows but
// in the first: every column a quantity of its own to register and list.
std::string columnTables(std::size_t bytes)
{
    constexpr int kColumns = 12;
    Text t(bytes);
    t.append(kStructureHeader);
    addSmallMesh(t);
    for (int k = 0; t.size() + 128 < bytes; ++k) {
        t.add("p %d", kColumns);
        for (int c = 1; c <= kColumns; ++c)
            t.add(" %d", k * kColumns + c);
        t.add("\n");
        if (k == 0)
            t.add("d 1 2 3 4 5 6 7 8 9 10 11 12\n");
    }
    return endStructure(t);
}

// An n by n by n cube of cells, six tetrahedra a cell along its diagonal,
// every cell a region of a material of its own.
std::string cubeMaterials(std::size_t bytes)
{
    // Six tetrahedra, a region and a point a cell: some 200 bytes.
    const int n = std::max(2, int(std::cbrt(double(bytes) / 200)));
    const int m = n + 1;
    const auto at = [m](int i, int j, int k) { return (k * m + j) * m + i + 1; };
    Text t(bytes);
    t.append(kStructureHeader);
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i)
                t.add("c %d %d %d %d\n", at(i, j, k), i, j, k);
    // One tetrahedron for each order of the three axes; the odd orders are
    // turned so that every volume is positive.
    static const int kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    int id = 0;
    for (int ck = 0; ck < n; ++ck)
        for (int cj = 0; cj < n; ++cj)
            for (int ci = 0; ci < n; ++ci) {
                const int region = (ck * n + cj) * n + ci + 1;
                for (const auto& order : kOrders) {
                    int step[3] = {ci, cj, ck};
                    int corner[4] = {at(ci, cj, ck), 0, 0, 0};
                    for (int s = 0; s < 3; ++s) {
                        ++step[order[s]];
                        corner[s + 1] = at(step[0], step[1], step[2]);
                    }
                    if (&order - kOrders >= 3)
                        std::swap(corner[2], corner[3]);
                    t.add("T %d %d %d %d %d %d\n", ++id, region, corner[0], corner[1], corner[2], corner[3]);
                }
            }
    for (int r = 1; r <= n * n * n; ++r)
        t.add("r %d %d\n", r, kFirstUserMaterial + r);
    return endStructure(t);
}

// Counts that the records after them leave out, each an item list of its
// declared length: an "E" record for each of the "D" record's codes.
std::string leftOutItems(std::size_t bytes)
{
    Text t(bytes);
    t.append(kStructureHeader);
    t.add("c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nr 1 1\nD 1024\n");
    while (t.size() + 6 < bytes)
        t.add("E\n");
    return endStructure(t);
}

// Labels placed on a 2D plot, each an element of its own.
std::string xmlLabels(std::size_t bytes)
{
    Text t(bytes);
    t.add("<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n <plot>\n");
    for (int i = 0; t.size() + 96 < bytes; ++i)
        t.add("  <label label_text=\"L%d\" label_from_x=\"%.4f\" label_from_y=\"%.4f\" />\n", i, (i % 101) / 101.0,
              (i % 103) / 103.0);
    t.add(" </plot>\n</setfile>\n");
    return t.take();
}

// Markers of a 3D view that give nothing but themselves, as many as a view
// keeps at most; the bytes past them are blank lines (the set files' reader
// takes no comments).
std::string xmlMarkers(std::size_t bytes)
{
    Text t(bytes);
    t.add("<!DOCTYPE SetFile-3D>\n<setfile version=\"1\">\n <markers>\n");
    for (int k = 0; k < Zp5d::kSceneMarkers && t.size() + 40 < bytes; ++k)
        t.add("<marker/>\n");
    static const std::string blank = std::string(79, ' ') + "\n";
    while (t.size() + blank.size() + 40 < bytes)
        t.append(blank);
    t.add(" </markers>\n</setfile>\n");
    return t.take();
}

// Labels of the older 2D statements, a statement a line.
std::string lineLabels(std::size_t bytes)
{
    Text t(bytes);
    for (int i = 0; t.size() + 32 < bytes; ++i)
        t.add("label \"L%d\" auto scale 1\n", i);
    return t.take();
}

// Lines of the older 2D set files that are no statement.
std::string lineNoStatements(std::size_t bytes)
{
    Text t(bytes);
    while (t.size() + 2 <= bytes)
        t.add("x\n");
    return t.take();
}

// Records of the older keyword set files of 3D views: a quarter of the
// bytes known keywords in turn, the rest keywords it does not know.
std::string keywordRecords(std::size_t bytes)
{
    static const char* const kRecords[] = {
        "x_axis_visibility 1",  "y_axis_visibility 1", "z_axis_visibility 0",     "ELEV 20",
        "PAN 30",               "PITCH 10",            "light0_enabled 1",        "light0_intensity 0.8",
        "light0_latitude 30",   "light0_longitude 40", "modelview_x_scale 1",     "modelview_y_scale 1",
        "modelview_z_scale 1",  "region_color_type 1", "draw_mode_id 1",          "legend_nbr_of_colors 16",
        "proj_3d_fovy 30",      "show_cut_plane 0",    "light1_enabled 0",        "proj_3d_depth_cue 0",
    };
    constexpr int kKinds = int(sizeof kRecords / sizeof kRecords[0]);
    // Each keyword stays under the count a file may give of one (1,024).
    constexpr int kEachAtMost = 1000;
    Text t(bytes);
    for (int i = 0; t.size() < bytes / 4 && i < kKinds * kEachAtMost; ++i) {
        if (i % kKinds == 0)
            t.add("title \"Records %d\"\n", i / kKinds);
        else
            t.add("%s\n", kRecords[i % kKinds]);
    }
    for (int i = 0; t.size() + 24 < bytes; ++i)
        t.add("note_%d %d\n", i, i);
    return t.take();
}

const std::vector<OpenShape> kShapes = {
    {"layered", ".str", 3, nullptr, false, true, "a mesh extruded over eight z-planes, a prism per triangle and layer",
     layered},
    {"layered-planes", ".str", 3, nullptr, true, false, "as many z-planes as points, one triangle and one prism",
     layeredPlanes},
    {"table-mesh", ".str", 2, nullptr, false, true, "a mesh given by tables, a region per cell", tableMesh},
    {"grid", ".str", 2, nullptr, false, true, "a grid from parameters with a value on each point", gridFromParameters},
    {"regions", ".str", 2, nullptr, false, true, "a region per triangle, one material", manyRegions},
    {"materials", ".str", 2, nullptr, false, true, "a region and a material per triangle", manyMaterials},
    {"coinciding-points", ".str", 2, nullptr, false, true, "a small mesh, then points without coordinates",
     coincidingPoints},
    {"empty-tables", ".str", 2, nullptr, false, false, "a small mesh, then tables of climbing column counts without rows",
     emptyTables},
    {"climbing-tables", ".str", 2, nullptr, true, false, "tables of climbing column counts that leave them out",
     climbingTables},
    {"electrodes", ".str", 2, nullptr, false, true,
     "a region per cell, each a named electrode with an electrical column named after it", electrodes},
    {"section-materials", ".str", 2, nullptr, false, true, "a cross-section of another material at every point",
     sectionMaterials},
    {"column-tables", ".str", 2, nullptr, false, true, "a small mesh, then tables of twelve new quantities each",
     columnTables},
    {"cube-materials", ".str", 3, nullptr, false, true, "a cube of tetrahedra, a region and a material per cell",
     cubeMaterials},
    {"left-out-items", ".str", 2, nullptr, true, false, "a count of 1,024 codes, then records that leave out every item",
     leftOutItems},
    {"xml-labels", ".setx", 2, "diode2d.str", false, true, "XML 2D set file: labels", xmlLabels},
    {"xml-markers", ".setx", 3, "cube3d.str", false, true, "XML 3D set file: empty markers, as many as a view keeps",
     xmlMarkers},
    {"line-labels", ".set", 2, "diode2d.str", false, true, "older 2D set file: label statements", lineLabels},
    {"line-no-statements", ".set", 2, "diode2d.str", false, false, "older 2D set file: lines that are no statement",
     lineNoStatements},
    {"keyword-records", ".set", 3, "cube3d.str", false, true, "older 3D keyword set file: known and unknown keywords",
     keywordRecords},
};

} // namespace

const std::vector<OpenShape>& openShapes() { return kShapes; }

const OpenShape* openShape(const std::string& name)
{
    for (const OpenShape& shape : kShapes)
        if (name == shape.name)
            return &shape;
    return nullptr;
}

bool writeOpenShape(const OpenShape& shape, std::size_t bytes, const std::string& path, std::string* error)
{
    const std::string text = shape.text(bytes);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        if (error)
            *error = path + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

} // namespace ZpTest
