// The 2D plug-in's constant tables and shared working objects. All are
// function-local statics: built on first use and released at exit.

#include <zp2d/qtzpktf/statictables.h>

#include <algorithm>
#include <vector>

namespace {

// Turns rows of plain literals into lookup tables of QString records, and hands out a few objects
// shared by the whole process. The package and region-parameter tables work alike: an accessor
// builds the vector from its row array on the first call, resolve() scans it by key, at() indexes
// it by position, and both fall back to the same miss record. The angle labels and the frame
// geometry are read-only, while the cutline polygon and the set-file display set are mutable state
// seen by every caller.
struct PackageRow {
    int id;
    const char* name;
    int axisFlag;
};

// Ids 0-42 name the producing programs, 95-99 the loaders' own data kinds.
// The flag marks producers whose y axis points down into the device.
const PackageRow kPackageRows[] = {
    {0, "Process 2D", 1},
    {1, "Device 2D", 0},
    {2, "Process 1D", 0},
    {3, "Device 1D", 0},
    {4, "Circuit", 0},
    {5, "Lithography", 0},
    {6, "Etch and Deposition", 0},
    {7, "Optical", 0},
    {8, "Mesh Generator", 0},
    {9, "Structure Editor", 0},
    {10, "Process 3D", 1},
    {11, "Device 3D", 0},
    {12, "Interconnect", 0},
    {13, "Thermal", 0},
    {14, "Parameter Extraction", 0},
    {15, "Optimiser", 0},
    {16, "Experiment Design", 0},
    {17, "Monte Carlo Implant", 0},
    {18, "Oxidation", 0},
    {19, "Diffusion", 0},
    {20, "Cutline", 0},
    {21, "Stress", 0},
    {22, "Quantum Transport", 0},
    {23, "Noise Analysis", 0},
    {24, "Capacitance", 0},
    {25, "Resistance", 0},
    {26, "Inductance", 0},
    {27, "Reliability", 0},
    {28, "Hot Carrier", 0},
    {29, "Radiation", 0},
    {30, "Power Device", 0},
    {31, "Image Sensor", 0},
    {32, "Solar Cell", 0},
    {33, "Layout Import", 1},
    {34, "Compact Model", 0},
    {35, "Waveform", 0},
    {36, "Batch Runner", 0},
    {37, "Process Flow", 0},
    {38, "Measurement", 0},
    {39, "Calibration", 0},
    {40, "Emulator", 0},
    {41, "Doping Profile", 0},
    {42, "Topography", 1},
    {95, "Response Surface", 1},
    {96, "Statistics", 1},
    {97, "User Data", 1},
    {98, "HRX Table", 1},
    {99, "Other", 0},
};

// The rows keep their array order, which is the order at() exposes. Id and position agree only up
// to 42: id 95 follows directly at position 43.
const std::vector<PackageInfo>& packages()
{
    // The lambda runs once, and C++ makes other threads arriving meanwhile wait for it. The row
    // array holds only literals and is constant-initialised, so it is ready even when the first
    // call comes from another file's initialiser.
    static const std::vector<PackageInfo> table = [] {
        std::vector<PackageInfo> rows;
        for (const PackageRow& r : kPackageRows) {
            PackageInfo p;
            p.id = r.id;
            p.name = QString::fromLatin1(r.name);
            p.axisFlag = r.axisFlag;
            rows.push_back(p);
        }
        return rows;
    }();
    return table;
}

struct RegionParamRow {
    int id;
    const char* name;
    int kind;
};

// -100 to -103 are the region colouring choices, not parameters.
const RegionParamRow kRegionParamRows[] = {
    {-100, "None", RegionParamInteger},
    {-101, "(default material)", RegionParamInteger},
    {-102, "(default index)", RegionParamInteger},
    {-103, "(user data)", RegionParamInteger},
    {1, "A param. for resist", RegionParamReal},
    {2, "B param. for resist", RegionParamReal},
    {3, "C param. for resist", RegionParamReal},
    {4, "Develop. rate R1", RegionParamReal},
    {5, "Develop. rate R2", RegionParamReal},
    {6, "Develop. rate R3", RegionParamReal},
    {7, "Develop. rate R4", RegionParamReal},
    {8, "Develop. rate R5", RegionParamReal},
    {9, "Develop. rate R6", RegionParamReal},
    {10, "Develop. rate R7", RegionParamReal},
    {11, "Develop. rate R8", RegionParamReal},
    {12, "Develop. rate R9", RegionParamReal},
    {13, "Develop. rate R10", RegionParamReal},
    {14, "Develop. rate E1", RegionParamReal},
    {15, "Develop. rate E2", RegionParamReal},
    {16, "Develop. rate E3", RegionParamReal},
    {19, "Region color", RegionParamInteger},
    {20, "Material class", RegionParamText},
    {40, "Silicon e- lifetime", RegionParamReal},
    {41, "Silicon h+ lifetime", RegionParamReal},
    {42, "Electrode flag", RegionParamInteger},
    {43, "Region name", RegionParamText},
    {44, "Z start plane", RegionParamInteger},
    {45, "Z end plane", RegionParamInteger},
    {46, "Electrode index", RegionParamInteger},
    {47, "Workfunction diff.", RegionParamReal},
    {48, "Stoichiometry", RegionParamReal},
    {49, "Boundary Qss", RegionParamReal},
    {50, "Floating region", RegionParamInteger},
    {51, "Material type (I/S/M)", RegionParamInteger},
    {60, "Phase", RegionParamReal},
    {61, "Transmittence", RegionParamReal},
    {62, "Linear", RegionParamInteger},
};

// Position and id differ from the start: position 0 holds id -100 and position 4 holds id 1. The
// ids also have gaps, such as 21 to 39, so a parameter is found by scanning, not by indexing with
// its id.
const std::vector<RegionParamInfo>& regionParams()
{
    static const std::vector<RegionParamInfo> table = [] {
        std::vector<RegionParamInfo> rows;
        for (const RegionParamRow& r : kRegionParamRows) {
            RegionParamInfo p;
            p.id = r.id;
            p.name = QString::fromLatin1(r.name);
            p.kind = r.kind;
            rows.push_back(p);
        }
        return rows;
    }();
    return table;
}

PackageInfo missedPackage()
{
    PackageInfo p;
    p.id = -1;
    p.name = QStringLiteral("(unknown package)");
    p.axisFlag = 0;
    return p;
}

// The colouring choices have negative ids too, so a miss must be recognised by -1 itself, not by a
// negative id.
RegionParamInfo missedRegionParam()
{
    RegionParamInfo p;
    p.id = -1;
    p.name = QStringLiteral("(unknown regparam)");
    p.kind = RegionParamInteger;
    return p;
}

// The writers below change single elements and never resize, which keeps the polygon at
// kCutlinePolygonSize points. Until written, a point is (0, 0).
QPolygon& cutlineBuffer()
{
    static QPolygon polygon(kCutlinePolygonSize);
    return polygon;
}

} // namespace

// The object is its own search key: the caller sets id or name first, and the whole record is then
// replaced. By id, 98 becomes "HRX Table" with flag 1; 50 matches no row, and the miss record
// overwrites the key as well.
void PackageInfo::resolve(LookupMode mode)
{
    for (const PackageInfo& p : packages()) {
        if ((mode == ById && p.id == id) || (mode == ByName && p.name == name)) {
            *this = p;
            return;
        }
    }
    *this = missedPackage();
}

int PackageInfo::count()
{
    return int(packages().size());
}

PackageInfo PackageInfo::at(int pos)
{
    // This must come before the cast, which would turn a negative pos into a huge index. With 48
    // rows, at(47) is "Other" and at(48) is a miss.
    if (pos < 0 || pos >= count())
        return missedPackage();
    return packages()[size_t(pos)];
}

// Only id is read; a name or kind set beforehand is overwritten. Id 43 gives "Region name" of the
// text kind, while 17 falls into a gap and gives the miss record.
void RegionParamInfo::resolve()
{
    for (const RegionParamInfo& p : regionParams()) {
        if (p.id == id) {
            *this = p;
            return;
        }
    }
    *this = missedRegionParam();
}

int RegionParamInfo::count()
{
    return int(regionParams().size());
}

RegionParamInfo RegionParamInfo::at(int pos)
{
    if (pos < 0 || pos >= count())
        return missedRegionParam();
    return regionParams()[size_t(pos)];
}

const std::array<QString, kAngleLabelCount>& angleLabels()
{
    // The index counts steps of 15 degrees, so 105 degrees is entry 7, "7<pi>/12". The last entry
    // is 345 degrees; a full turn has to be reduced to 0 before indexing. A label left out would
    // still compile and leave an empty string at the end.
    static const std::array<QString, kAngleLabelCount> labels = {
        QStringLiteral("0"),          QStringLiteral("<pi>/12"),    QStringLiteral("<pi>/6"),
        QStringLiteral("<pi>/4"),     QStringLiteral("<pi>/3"),     QStringLiteral("5<pi>/12"),
        QStringLiteral("<pi>/2"),     QStringLiteral("7<pi>/12"),   QStringLiteral("2<pi>/3"),
        QStringLiteral("3<pi>/4"),    QStringLiteral("5<pi>/6"),    QStringLiteral("11<pi>/12"),
        QStringLiteral("<pi>"),       QStringLiteral("13<pi>/12"),  QStringLiteral("7<pi>/6"),
        QStringLiteral("5<pi>/4"),    QStringLiteral("4<pi>/3"),    QStringLiteral("17<pi>/12"),
        QStringLiteral("3<pi>/2"),    QStringLiteral("19<pi>/12"),  QStringLiteral("5<pi>/3"),
        QStringLiteral("7<pi>/4"),    QStringLiteral("11<pi>/6"),   QStringLiteral("23<pi>/12"),
    };
    return labels;
}

// Neighbouring corners differ in one coordinate, so joining them in order and the last to the
// first gives the outline. frameTop() uses the same x and y order.
const std::array<Zp2d::GRF3DCoord, 4>& frameBottom()
{
    static const std::array<Zp2d::GRF3DCoord, 4> corners = {{
        {-100, -100, -100}, {100, -100, -100}, {100, 100, -100}, {-100, 100, -100},
    }};
    return corners;
}

const std::array<Zp2d::GRF3DCoord, 4>& frameTop()
{
    static const std::array<Zp2d::GRF3DCoord, 4> corners = {{
        {-100, -100, 100}, {100, -100, 100}, {100, 100, 100}, {-100, 100, 100},
    }};
    return corners;
}

// The edges are ordered by x, not round the outline: edges 0 to 3 stand on bottom corners 0, 3, 1
// and 2. frameEdgeColour() depends on the two edges at x = -100 coming first.
const std::array<std::array<Zp2d::GRF3DCoord, 2>, 4>& frameEdges()
{
    static const std::array<std::array<Zp2d::GRF3DCoord, 2>, 4> edges = {{
        {{{-100, -100, -100}, {-100, -100, 100}}},
        {{{-100, 100, -100}, {-100, 100, 100}}},
        {{{100, -100, -100}, {100, -100, 100}}},
        {{{100, 100, -100}, {100, 100, 100}}},
    }};
    return edges;
}

QColor frameBottomColour()
{
    return QColor(0xFF, 0x00, 0x00);
}

QColor frameTopColour()
{
    return QColor(0x00, 0x00, 0xFF);
}

QColor frameEdgeColour(int edge)
{
    return edge < 2 ? frameBottomColour() : frameTopColour();
}

const QPolygon& cutlinePolygon()
{
    return cutlineBuffer();
}

// Points past the stored ones keep their earlier contents, so a caller needs the returned count to
// know where the new cutline ends. Given 300 points it stores 256; given 10 it leaves positions 10
// to 255 as they were.
int cutlinePolygonStore(const QPolygon& points)
{
    QPolygon& buffer = cutlineBuffer();
    const int n = std::min(points.size(), kCutlinePolygonSize);
    for (int i = 0; i < n; ++i)
        buffer[i] = points[i];
    return n;
}

bool cutlinePolygonSetPoint(int i, const QPoint& p)
{
    if (i < 0 || i >= kCutlinePolygonSize)
        return false;
    cutlineBuffer()[i] = p;
    return true;
}

// One object serves every caller and nothing here clears it, so contents stay until a caller
// replaces them.
Zp2d::PlotDisplaySet& setFileDisplaySet()
{
    static Zp2d::PlotDisplaySet set;
    return set;
}

// A static is needed because the function returns a reference, which must outlive the call.
const QString& emptyColumnName()
{
    static const QString text;
    return text;
}
