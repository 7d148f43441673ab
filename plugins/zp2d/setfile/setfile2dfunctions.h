#pragma once
// The user functions evaluated over the levels of a plot after a set file
// was read. Kept apart from the plot model's headers, which name the graph
// function ids on their own.

#include <zp2d/setfile/userfunctions2d.h>

#include <vector>

namespace Zp2d {

// Graph functions (graphs true) or impurity functions over every level, each
// with its macros expanded. False when the list is not empty and no
// evaluation succeeded (no levels included); otherwise the store's current
// function type becomes the kind evaluated.
bool evaluateUserFunctions(bool graphs, const std::vector<FunctionLevel>& levels);

} // namespace Zp2d
