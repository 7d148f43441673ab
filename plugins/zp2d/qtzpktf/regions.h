#pragma once
// Region outlines of a 2D mesh data set: the boundary edges a structure lists
// per region chained into one drawable outline, the separate closed loops of
// data sets without triangles, and the path along an outline between the two
// points the interface cutline tool picked.

#include <zp2d/qtzpktf/ktfstructure.h>

#include <misc/misc_loops.h>

#include <vector>

// Per point the points joined to it, ascending and without repeats.
using KTFAdjacency = MiscAdjacency;

// The two mesh points the interface cutline tool picked last (first, second);
// the tool writes them, the queries below only read them. -1: none.
extern int ktf_pickednodes[2];

// Orders the region's edgeIds into a chain and builds pointIds, pointIdCount
// and closed. The region index must be valid.
void ktf_regionoutline(KTFStructure* s, int region);
// Rebuilds the region's closed loops (outlines).
void ktf_regionloops(KTFStructure* s, int region);
// A closed loop through start (start first and last), empty when there is
// none. path holds the points walked so far; callers start with an empty one.
std::vector<int> ktf_findloop(int start, std::vector<int> path, const KTFAdjacency& adjacency);
// The region's material; 0 for an index outside the regions.
int ktf_regionmaterial(const KTFStructure* s, int region);
// 0 when the first picked point is on the region's outline, else 1 when the
// second is, else -1.
int ktf_regionpickednode(const KTFStructure* s, int region);
// The outline points from the first picked point to the second, walking in
// direction +1 or -1 and wrapping around; their number, 0 (both lists empty)
// when a point is not on the outline, both sit at one position, or the
// direction is neither.
int ktf_regionpath(const KTFStructure* s, int region, int direction, std::vector<KTFPoint>* points,
                   std::vector<int>* ids);
