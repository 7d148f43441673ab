#pragma once
// Process-wide tables of the 2D plug-in: polar angle labels, the package
// table naming the producer of a data set, the region-parameter names, the
// frame around 3D views of 2D data, the cutline tool's polygon and the display
// set of the legacy set-file reader. Each is built on first use, so code that
// runs before main (other translation units' initialisers) finds it complete.

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <QColor>
#include <QPolygon>
#include <QString>

#include <array>

// A producer of data sets: a simulator or tool, or one of the loaders' data
// kinds (95 response surface, 96 statistics, 97 user data and CSV, 98 HRX).
struct PackageInfo {
    int id = -1;
    QString name;
    int axisFlag = 0; // the y axis of this producer's data runs the other way

    // ById copies name and axisFlag, ByName (case-sensitive) id and axisFlag;
    // a miss gives -1, "(unknown package)", 0.
    void resolve(LookupMode mode);

    static int count();
    static PackageInfo at(int pos); // a miss record outside the table
};

// How a region parameter's value is shown.
enum RegionParamKind : int { RegionParamInteger = 0, RegionParamReal = 1, RegionParamText = 2 };

struct RegionParamInfo {
    int id = -1;
    QString name;
    int kind = RegionParamInteger;

    // By id only; a miss gives -1, "(unknown regparam)", kind 0.
    void resolve();

    static int count();
    static RegionParamInfo at(int pos);
};

// Entry k labels the angle k * 15 degrees in radians ("<pi>/2" for 90).
constexpr int kAngleLabelCount = 24;
const std::array<QString, kAngleLabelCount>& angleLabels();

// The box drawn around 3D views of 2D data, in the normalised cube of side 200.
const std::array<Zp2d::GRF3DCoord, 4>& frameBottom();
const std::array<Zp2d::GRF3DCoord, 4>& frameTop();
// Four vertical edges from z = -100 to 100 at (x, y) = (-100, -100),
// (-100, 100), (100, -100), (100, 100).
const std::array<std::array<Zp2d::GRF3DCoord, 2>, 4>& frameEdges();
// frameBottom and the edges at x = -100 are drawn red, frameTop and the edges
// at x = 100 blue.
QColor frameBottomColour();
QColor frameTopColour();
QColor frameEdgeColour(int edge);

// The cutline tool's device polygon. Its size is fixed, and writers cannot go
// past it: a longer cutline is cut to this many points.
constexpr int kCutlinePolygonSize = 256; // the interface cutline tool also cuts paths to 256
const QPolygon& cutlinePolygon();
// Stores the first points (at most kCutlinePolygonSize) at positions 0, 1, ...;
// returns how many were stored.
int cutlinePolygonStore(const QPolygon& points);
// Sets one point; false (and nothing changed) outside the polygon.
bool cutlinePolygonSetPoint(int i, const QPoint& p);

// The display set that the legacy 2D set-file reader fills.
Zp2d::PlotDisplaySet& setFileDisplaySet();

// The empty text an HRX table without input or output columns is shown by.
const QString& emptyColumnName();
