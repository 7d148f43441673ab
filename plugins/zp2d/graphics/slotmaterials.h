#pragma once
// Three services over a data slot: its list of distinct materials (filled
// once the slot is built), the net doping at one node, and the position of a
// p-n junction between two neighbouring nodes of a cut.

class KTFStructure;

// The slot's material list: region materials in region order, else the
// materials of the node value lists in node order; first-seen order without
// repeats. When nothing is found the list and its count stay as they were.
void ktf_collectmaterials(KTFStructure* slot);
// The structure conversion's name for the same collector.
inline void collectMaterials(KTFStructure* slot) { ktf_collectmaterials(slot); }

// The net doping at a node from its first value-list entry; 0 without doping
// data, for a bad slot or node, and for a node in no region.
double ktf_netdoping(int slot, int node);

// Whether a junction lies between node i and the next node j, with its
// position along the cut in *position (left alone when there is none). Both
// nodes' first materials must be semiconductors.
bool ktf_junctionpoint(int slot, int i, int j, double* position);
