#pragma once
// The old line-oriented description of a one-dimensional structure, read by
// the one-dimensional Poisson solver from a file or from a text that the 2D
// plug-in builds:
//   c <index> <coordinate>                 a point
//   n <point> <region> <value> ...         a node with one value per column
//   s <N> <id 1> ... <id N>                the value columns (the last s line counts)
// Other lines are ignored; a missing field reads as 0. Every part of the
// record is allocated with malloc; free it with misc_freeOldStructure.

#include <string>

struct misc_OldNode {
    int point;
    int region;
    int unused;     // always -1
    double* values; // valueCount values
};

struct misc_OldStructure {
    int valueCount;
    int* valueIds;
    int reserved; // always 0
    int pointCount;
    double* coordinates;
    int nodeCount;
    misc_OldNode* nodes;
};

// Null when the text has no c line or no n line, an s line has a negative
// count, a node's point or region number lies outside the 32-bit range, or
// memory runs out; error, when given, then receives the reason.
misc_OldStructure* misc_parseOldStructure(const char* text, std::string* error = nullptr);
misc_OldStructure* misc_readOldStructure(const char* path, std::string* error = nullptr);
void misc_freeOldStructure(misc_OldStructure* record);
