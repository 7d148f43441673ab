#pragma once
// The closed-loop search over a point adjacency, shared by the 2D region
// outlines and the 3D plane cut: a depth-first walk that visits neighbours in
// ascending order, never steps straight back, and never re-enters its own path
// except to close on the start. It is iterative and bounded in work, so long
// or tangled outlines neither exhaust the stack nor run unbounded.

#include <vector>

// Per point the points joined to it, ascending and without repeats.
using MiscAdjacency = std::vector<std::vector<int>>;

// Work allowed to one search round (one call of the functions below), in
// neighbour steps. Plain rings cost one walk each and never come near it; it
// only stops a corrupt or pathologically branched boundary from running for
// hours.
constexpr long long misc_loopSearchStepLimit = 50000000;

// A closed loop through start (start first and last), empty when there is
// none or when the step limit ran out. path holds the points walked so far;
// callers start with an empty one. A point already on path is never entered.
std::vector<int> misc_findClosedLoop(int start, std::vector<int> path, const MiscAdjacency& adjacency,
                                     long long stepLimit = misc_loopSearchStepLimit);

// The loops found by searching from every point that has neighbours, in
// ascending order; a loop whose point set was found before is dropped. When
// the step limit runs out the search stops there, *stopped (when given) is
// set and the loops found so far are returned.
std::vector<std::vector<int>> misc_findAllClosedLoops(const MiscAdjacency& adjacency,
                                                      long long stepLimit = misc_loopSearchStepLimit,
                                                      bool* stopped = nullptr);
