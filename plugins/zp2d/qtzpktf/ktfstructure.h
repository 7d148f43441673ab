#pragma once
// KTFStructure: one data set of the 2D plug-in, whatever file it came from (a
// structure, statistics, a response-surface model, user or CSV data, an HRX
// table). Loaders fill the parts their file kind has; everything else in the
// plug-in addresses a data set by its slot number and reads the fields.

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktfrsm.h>

#include <QString>

#include <memory>
#include <vector>

class KDBStructure;
class QColor;

struct KTFPoint {
    double x = 0.0;
    double y = 0.0;
};

struct KTFEdge {
    int point0 = 0;
    int point1 = 0;
    int tag = 0;
};

struct KTFTriangle {
    int point0 = 0;
    int point1 = 0;
    int point2 = 0;
    int neighbour0 = 0; // negative values are the structure's boundary codes
    int neighbour1 = 0;
    int neighbour2 = 0;
    int region = 0; // index into regions
    int number = 0; // 1-based position in the source
    int mark = 0;
};

// One keyed value: junk parameters, region parameters, electrical attributes.
struct KTFParameter {
    QString text;
    double value = 0.0;
    int intValue = 0;
};

// A closed loop of a region's outline: the start point stands first and last.
struct KTFLoop {
    std::vector<int> points;
    bool closed = false;
};

struct KTFRegion {
    int index = 0; // shown to users as index + 1
    int material = 0;
    int colour = 0;
    int edgeIdCount = 0;
    std::vector<int> edgeIds;  // boundary edges, indices into edges
    std::vector<int> pointIds; // outline in drawing order, indices into points
    int pointIdCount = 0;
    std::vector<KTFLoop> outlines;
    int parameterCount = 0;
    std::vector<int> parameterIds;
    std::vector<KTFParameter> parameters;
    bool closed = false;

    // A text and a colour for a region selector: -101 or -104 the material
    // (its colour from the material colours, which it may extend), -102 the
    // region's number or name (a sequence colour, or its palette colour), or
    // a region-parameter id (its value, white). Either output may be null.
    // Built by the plug-in's helpers (utils), not by the data layer.
    void describe(int what, QString* text, QColor* colour) const;
};

// The nodes of one point: one per region on an interface.
struct KTFNodeValues {
    int material = 0;
    int region = 0;
    std::vector<double> values; // one per entry of quantityIds
};

struct KTFElectrical {
    int id = 0;
    int sourceId = 0;
    std::vector<KTFParameter> attributes; // name text, units text, log flag in intValue
};

struct KTFCircle {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    int colour = 0;
    int filled = 0;
};

struct KTFLine {
    int kind = 0; // 0 field line, 1 implant trace, 2 maximum potential, 3 mask
    double value = 0.0;
    int pointCount = 0;
    std::vector<KTFPoint> points;
};

struct KTFStatCell {
    int a = 0;
    int b = 0;
    double value = 0.0;
};

struct KTFStatColumn {
    int number1 = 0;
    int number2 = 0;
    QString name;
    std::vector<KTFStatCell> cells;
    int cellCount = 0;
    QString text;
};

struct KTFSegment {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
};

// Per mesh level up to three segment lists; a list may be absent.
struct KTFLevelSegments {
    std::unique_ptr<std::vector<KTFSegment>> segments;
    std::unique_ptr<std::vector<KTFSegment>> gridSegments;
    std::unique_ptr<std::vector<KTFSegment>> edgeSegments;
};

// One straight segment of a light ray.
struct KTFRay {
    int number = 0; // 1-based ray number; segments of one ray share it
    int order = 0;
    int region = 0;
    double wavelength = 0.0; // micrometres
    double intensity = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double width0 = 0.0;
    double width1 = 0.0;
    double angle = 0.0; // radians
};

struct KTFCell {
    int row = 0;
    double value = 0.0;
    bool valid = true;
};

struct KTFColumn {
    int index = 0;
    QString name;
    bool isInput = false;
    std::vector<KTFCell> cells;
    int cellCount = 0;
};

// The HRX table columns; the vector exists only once the HRX loader made it.
struct KTFColumns {
    std::unique_ptr<std::vector<KTFColumn>> columns;
};

class KTFStructure {
public:
    KTFStructure();
    ~KTFStructure();
    KTFStructure(const KTFStructure&) = delete;
    KTFStructure& operator=(const KTFStructure&) = delete;

    int loadType = 0;  // 2 structure, 4 statistics, 6 response surface, 7 user data or CSV, 8 technology, 11 HRX
    int dataType = 0;  // derived once by ktf_getdatatype; 0 not yet
    int loadState = 0; // 0 empty, 2 filled
    int packageId = -1;
    int headerNumber = 0;
    QString fileName;
    QString title;
    QString comment;
    QString xLabel;
    QString yLabel;
    bool xAxisFlag = true;
    bool yAxisFlag = true;
    std::vector<KTFPoint> points;
    int pointCount = 0;
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    std::vector<KTFEdge> edges;
    std::vector<KTFEdge> edgesAlt; // changed together with edges
    int edgeCount = 0;
    std::vector<KTFTriangle> triangles;    // sorted from (xMin, yMin) after loading
    std::vector<KTFTriangle> trianglesAlt; // the same, sorted from (xMax, yMin)
    int triangleCount = 0;
    std::vector<KTFRegion> regions;
    std::vector<int> quantityIds;
    std::vector<std::vector<KTFNodeValues>> nodeValues; // per point
    int materialCount = 0;
    std::vector<int> materialIds;
    int junkCount = 0;
    std::vector<int> junkIds;
    std::vector<KTFParameter> junkParameters;
    int electricalAttributeCount = 0;
    std::vector<int> electricalAttributeIds;
    int electricalCount = 0;
    std::vector<KTFElectrical> electricals;
    std::vector<KTFCircle> circles;
    std::vector<KTFLine> lines;
    std::vector<KTFStatColumn> statColumns;
    std::vector<KTFLevelSegments> levelSegments;
    std::vector<QString> electrodeNames;
    std::vector<std::unique_ptr<BiasSet>> tables;
    std::vector<std::unique_ptr<KTFRay>> rays;
    int dimension = 0;
    // The structure-database object the data set was built from. A caller's
    // structure is never destroyed here; one the data set read itself is
    // (ownsStructure), so that reloading a watched file does not leak it.
    KDBStructure* structure = nullptr;
    bool ownsStructure = false;
    std::unique_ptr<KTFRsm> rsm;
    std::unique_ptr<KTFColumns> columns;

    // Takes a structure the data set built itself, releasing a previous one.
    void adoptStructure(KDBStructure* built);
    // Drops the structure, destroying it only when the data set built it.
    void releaseStructure();
};
