#pragma once
// The record layers of a 2D mesh plot that lie over the structural ones:
// vector arrows, line records (polylines or smoothly banded strips), junction
// lines and depletion edges, light rays, blobs, electrodes with their name
// labels, and the overlay lines a file request chose. Each layer tests its
// own flag, clips to the plot area and walks its records once, so a paint
// stays linear in the mesh.

#include <QColor>
#include <QPoint>
#include <QPolygon>

#include <functional>
#include <vector>

class QPainter;
struct KTFCircle;

namespace Zp2d {

class Plot;
struct MeshRenderer;

// ---- vectors

// The arrows of one level: one per triangle at its first corner, or one per
// cell of a regular grid with the components interpolated.
void mesh_draw_vectors(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);

// The magnitude range the arrows of a plot are scaled by: over the mesh
// plots of every open 2D view (its own when it is in no view), then the
// fixed ends, then widened so that it is never empty.
void mesh_vectorRange(const Plot& plot, double lmin, double* low, double* high);

// ---- line records

void mesh_draw_lines(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);

// One piece of a strip triangle: its points and the colour band it lies in.
struct LinePiece {
    std::vector<QPoint> points;
    int band = 0;
};
// Cuts a triangle whose corners carry fractional colour indices into pieces
// of whole colour bands, from the lowest band up; n colours. Returns the
// number of pieces written to the front of `pieces` (which only grows, so a
// caller can reuse it).
int mesh_splitByColourIndex(const QPoint corners[3], const double indices[3], int n, std::vector<LinePiece>& pieces);
// Fills one strip triangle band by band.
void mesh_fillLineTriangle(QPainter* painter, const QPoint corners[3], const double indices[3], int n,
                           const std::vector<QColor>& colours);
// Fills the strip between two device polylines whose colour indices are iA
// and iB, walking both lines together.
void mesh_fillBetweenLines(QPainter* painter, double iA, const QPolygon& a, double iB, const QPolygon& b, int n,
                           const std::vector<QColor>& colours);

// ---- junctions and depletion edges

// The net doping make-up of a slot: ids added (plus1, plus2), subtracted
// (minus1 .. minus4) or taken as they are (direct); 0 for none. 0 when a
// make-up was found, 3 when the slot has no doping.
int netDopingQuantities(int slot, int* plus1, int* minus1, int* minus2, int* minus3, int* plus2, int* minus4,
                        int* direct);
// Junction lines, then depletion edges, of every level (special flag 0x200).
void mesh_draw_junctions(MeshRenderer* renderer, QPainter* painter, const Plot& plot);
void mesh_draw_junctionLines(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);
void mesh_draw_depletionEdges(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);

// ---- rays, blobs, electrodes, overlay lines

void mesh_draw_light(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);
void mesh_draw_blobs(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);
// Edits the plot's automatic electrode labels (link = region index + 3).
void mesh_draw_electrodes(MeshRenderer* renderer, QPainter* painter, Plot& plot, int level);
void mesh_draw_overlayLines(MeshRenderer* renderer, QPainter* painter, const Plot& plot, int level);
// Blob i of the slot, or null after a report.
const KTFCircle* ktf_getblob(int slot, int i);

// ---- observation

// What the layers drew, for tests and the developer tool; every member may
// be unset.
struct MeshLayerTrace {
    // An arrow: centre, length in pixels, angle (device), colour number (-1
    // for a sequence colour) and the magnitude it stands for.
    std::function<void(QPoint centre, int length, double angle, int colour, double magnitude)> arrow;
    // A junction (kind 0) or depletion (kind 1) segment, in device pixels.
    std::function<void(int kind, int level, QPoint a, QPoint b)> junction;
};
// Installs a trace; returns the one it replaces.
MeshLayerTrace setMeshLayerTrace(MeshLayerTrace trace);

// After a paint added automatic electrode labels, the view's open labels
// dialog re-selects its current label. The view layer installs this; it is
// posted to run after the paint, never inside it, and finds its plot again
// by its journal id. Returns the hook it replaces.
using ElectrodeLabelsHook = std::function<void(Plot& plot)>;
ElectrodeLabelsHook setElectrodeLabelsHook(ElectrodeLabelsHook hook);

} // namespace Zp2d
