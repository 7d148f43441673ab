#pragma once
// Profiles along the boundary between two regions of a single-level mesh
// plot: the two picks snapped to the edge list, the path along one region's
// outline (four variants, chosen by a program-wide counter), and the
// cross-section plot of the values on either side of the boundary.

#include <zp2d/graphics/plot.h>

#include <QPointF>

#include <vector>

namespace Zp2d {

// Region and direction of the next path search: 0 first region -1, 1 first
// +1, 2 second +1, 3 second -1. Advances after every search that found two
// regions; never reset.
extern int interfacePathVariant;

// The nearest end point of the edge list of the plot's first level; world
// moves onto it. -1 (world unchanged) on a plot that is not a mesh plot or
// without edges.
int snapToInterfaceNode(const Plot& plot, QPointF* world);

struct InterfacePath {
    std::vector<QPointF> points; // the whole path: it is never cut short
    std::vector<int> nodes;      // node index of every point
};

// The path along one of the two regions touched by the picked nodes
// (ktf_pickednodes), in the variant's direction; the number of points, 0
// after an information box (several levels, not exactly two regions) or when
// the picks are not both on that outline.
int findInterfacePath(const Plot& plot, InterfacePath* path);

// The profile plot of the path's nodes: one level per side (material) of the
// boundary, "Profile in <material>", distance along the path as abscissa.
// None, after an information box, for a node with more than two value
// records or a first node without any; none silently for fewer than two
// nodes or a plot without exactly one level.
Plot* buildInterfaceProfile(Plot& mesh, const std::vector<int>& nodes);

} // namespace Zp2d
