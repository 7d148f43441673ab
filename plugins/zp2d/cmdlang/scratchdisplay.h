#pragma once
// The command language's scratch display set: the display records that its
// statements fill before handing them to a plot. Field names and defaults are
// those of the plot model's display records, so a plot applies a scratch
// record field by field; only the records that statements write are here.

#include <QString>

#include <vector>

namespace Zp2d {
namespace Scratch {

// Curves of an xy graph, inputs of a response surface or HRX table in
// one-input mode.
constexpr int kMaxCurves = 20;
// Polar and Smith charts draw four curves each.
constexpr int kMaxChartCurves = 4;

struct Coord3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Transform3D {
    Coord3 view{100.0, 100.0, 100.0};
    Coord3 factors{1.0, 1.0, 1.0};
    int perspective = 0;
    bool noSort = true;
};

struct ContourSet {
    int quantity = -1;
    double minValue = 0.0;
    double maxValue = 0.0;
    bool autoMin = true;
    bool autoMax = true;
    int steps = 30;
    int fill = 1;
    bool outline = false;
    int colours = 2;
    std::vector<int> materials;
    int materialCount = 0;
    QString name;
};

struct RegionSet {
    int style = 0;
    int selector = -101;
};

struct ThreeDSet {
    int quantity = -1;
    Transform3D transform;
    int logFlags = 0;
    int boxFlags = 7;
};

struct VectorSet {
    int mode = 0;
    int quantityX = -1;
    int quantityY = -1;
    double minLength = 10.0;
    double maxLength = 30.0;
    bool autoMin = true;
    bool autoMax = true;
    double minMagnitude = 0.0;
    double maxMagnitude = 0.0;
    int colours = 2;
    std::vector<int> materials;
    int materialCount = 0;
    bool linearInterpolation = false;
    int gridX = 5;
    int gridY = 5;
};

struct LightSet {
    int beams = 0;
    int style = 0;
    int function = 0;
    int max = 10;
    int colours = 2;
    int materialCount = 0;
    std::vector<int> materials;
};

struct JunctionSet {
    int show = 1;
    double contourValue = 0.5;
};

struct Mesh2dDisplay {
    RegionSet regions;
    ContourSet contours[3];
    ThreeDSet threeD;
    VectorSet vectors;
    LightSet light;
    JunctionSet junctions;
};

struct XYGraphDisplay {
    struct Cart {
        int xQuantity = -1;
        int yQuantity[kMaxCurves] = {-1};
        int yLog[kMaxCurves] = {};
        int ySide[kMaxCurves] = {-1};
        int yCount = 0;
        int xLog = 0;
        int yScale = 0;
        int group = -1;
    };
    struct Polar {
        int radius[kMaxChartCurves] = {};
        int angle[kMaxChartCurves] = {};
        int show = 0;
        int angleStep = 30;
    };
    struct Smith {
        int resistance[kMaxChartCurves] = {};
        int reactance[kMaxChartCurves] = {};
        int show = 0;
        double angle = 4.0;
        double decrement = 0.5;
    };
    int coordinates = 0;
    bool convert = false;
    Cart cart;
    Polar polar;
    Smith smith;
};

struct XSectionDisplay {
    std::vector<int> quantities;
    int quantityCount = 0;
    int sourceIndex = -1;
    int segmentCount = 0;
    int cutKind = 0;
    double offset = 0.0;
    bool interfaceCut = false;
};

// One-input mode of a response surface or HRX table: the x name and the list.
struct OneInput {
    QString xName = QStringLiteral("None");
    int xLog = 0;
    QString yNames[kMaxCurves];
    int yLog[kMaxCurves] = {};
    int yCount = 0;
    QString familyName;
};

struct TwoInputs {
    QString xName = QStringLiteral("None");
    int xLog = 0;
    QString yName = QStringLiteral("None");
    int yLog = 0;
};

struct RsmDisplay {
    int mode = 0;
    OneInput oneD;
    TwoInputs twoD;
    TwoInputs threeD;
    bool showNormal = false;
    int increment = 1;
    ContourSet contours;
    Transform3D transform;
    int range = 1;
    int zLog = 0;
};

struct HrxDisplay {
    struct ThreeD : TwoInputs {
        QString zName = QStringLiteral("None");
        int zLog = 0;
    };
    int mode = 0;
    OneInput oneD;
    bool sortPoints = true;
    bool hideYInputs = true;
    TwoInputs twoD;
    ThreeD threeD;
    ContourSet contours;
    Transform3D transform;
    bool hideXOutputs = true;
    bool hideYOutputs = true;
    bool hideZInputs = true;
};

struct DisplaySet {
    Mesh2dDisplay mesh;
    XYGraphDisplay xy;
    XSectionDisplay xsection;
    RsmDisplay rsm;
    HrxDisplay hrx;
};

} // namespace Scratch
} // namespace Zp2d
