#pragma once
// The plot display records of the 2D plug-in, as far as the data layer needs
// them today: the 3D projection point and the set that holds one display
// record per plot type. The plot model fills in the records' attributes; the
// data layer only keeps one process-wide set and the frame corners.

namespace Zp2d {

// One point or vector of the 2D plug-in's 3D projection.
struct GRF3DCoord {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class Mesh2dDisplay {
public:
    virtual ~Mesh2dDisplay() = default;
};
class XYGraphDisplay {
public:
    virtual ~XYGraphDisplay() = default;
};
class XSectionDisplay {
public:
    virtual ~XSectionDisplay() = default;
};
class RsmDisplay {
public:
    virtual ~RsmDisplay() = default;
};
class StatsDisplay {
public:
    virtual ~StatsDisplay() = default;
};
class HrxDisplay {
public:
    virtual ~HrxDisplay() = default;
};

// The display settings of a plot for every plot type, each at its defaults
// when constructed.
class PlotDisplaySet {
public:
    Mesh2dDisplay mesh;
    XYGraphDisplay xy;
    XSectionDisplay xsection;
    RsmDisplay rsm;
    StatsDisplay stats;
    HrxDisplay hrx;
};

} // namespace Zp2d
