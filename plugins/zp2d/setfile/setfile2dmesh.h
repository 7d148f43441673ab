#pragma once
// What the mesh2d and xsection elements of the 2D set file share: the
// two mode parsers of the mesh2d element, quantity and material names, the
// cross-section attributes that both the xsection element and a saved
// cutline carry, and the coordinate-shift and cutline children of mesh2d.

#include <zp2d/setfile/setfile2dvocab.h>

#include <QString>

namespace Zp5d {
class CXmlInNode;
class CXmlOutNode;
} // namespace Zp5d

namespace Zp2d {

class Plot;
class PlotDisplaySet;
class View;

// "solid" 0 … "point_cloud" 4 and "materials" 0 … "contours" 2, any case;
// anything else raises the syntax error naming mesh2d and the attribute.
int parseDisplayMode(const QString& value);
int parseColorMode(const QString& value);

// Names go through the data layer's impurity and material lookups
// (quantityinfo.h): a miss gives "(unknown impurity)" / "(unknown material)"
// on writing and id -1 on reading (names compared whole and case-sensitively).

// show_mesh … show_lines, then one xsec_impurity per plotted quantity.
void writeXSectionAttributes(const Plot& plot, Zp5d::CXmlOutNode& element);

// One attribute of the cross-section group (show_mesh, show_edges,
// show_materials, show_points, show_lines, xsec_impurity) onto the target
// plot, errors naming xsection. A null target only validates. False when
// the keyword is not one of the group.
bool readXSectionAttribute(SetFile2DKeyword key, const QString& value, Plot* target);

// Applies a plotted-quantity list to a plot through the undoable display
// setter. The cut description that a cross-section also takes from the set
// (segment count and cut kind) is carried over from the plot itself, as a
// set file does not hold it.
void applyXSectionQuantities(Plot& plot, PlotDisplaySet& scratch);

// The coord_coord_shift children (levels with a shift entry) and the cutline
// children (one-segment cutlines) of a mesh plot, after its layer children.
void writeCoordShiftElements(const Plot& plot, Zp5d::CXmlOutNode& element);
void writeCutlineElements(const Plot& plot, Zp5d::CXmlOutNode& element);

// A coord_coord_shift child: one entry appended to the plot's shift table.
void readCoordShiftElement(const Zp5d::CXmlInNode& element, Plot& plot);
// A cutline child: the cut made again through the cutline tool, then the
// saved settings applied to the cross-section plot it opened.
void readCutlineElement(const Zp5d::CXmlInNode& element, View& view);

} // namespace Zp2d
