#pragma once
// What the probe tool reads from a mesh data set: a triangle's number,
// corners and per-quantity corner values, the region and material under a
// point, a triangle by its number, the node of a quantity's extreme value and
// the obtuse triangles.

#include <QPointF>
#include <QString>

#include <vector>

namespace Zp2d {

struct ProbeRow {
    QString name;
    double values[3] = {0.0, 0.0, 0.0};
};

struct ProbeTriangle {
    bool valid = false;
    int number = 0;
    int nodes[3] = {-1, -1, -1}; // node indices (shown from 1)
    QPointF corners[3];
    std::vector<ProbeRow> rows; // one per quantity of the slot, in its order
};

// Triangle `index` of the slot with its corner values; logarithmic
// quantities as log10(|v|) (the log-zero value for 0) when logValues is set.
ProbeTriangle probeTriangle(int slot, int index, bool logValues, double logZero);

// The region number (index + 1) and material name of the triangle under the
// point; false (texts untouched) when the point lies in no triangle. A
// triangle whose region is not in the region list gives "-" for both.
bool probeRegion(int slot, QPointF point, QString* region, QString* material);

// The last triangle whose number is n, or -1.
int triangleByNumber(int slot, int n);

// The node whose value of the quantity is the smallest (or largest), the
// first reaching it winning ties; -1 when the slot has no such quantity or
// node 0 has no value entry.
int extremeNode(int slot, int quantityId, bool largest);

// A triangle with an angle above a right angle; a degenerate one is not.
bool isObtuse(QPointF p0, QPointF p1, QPointF p2);
// The indices of the slot's obtuse triangles.
std::vector<int> obtuseTriangles(int slot);

} // namespace Zp2d
