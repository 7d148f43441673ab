#pragma once
// The set files' access to the user-function store: kept apart from the plot
// model's headers, which name the first graph-function id themselves.

#include <vector>

namespace Zp2d {

// One level of a plot as a function evaluation needs it.
struct FunctionLevel {
    int slot = -1;
    int biasSet = 0;
};

// What constructing the store without a view does: impurity functions
// become the current function type.
void makeImpurityFunctionsCurrent();
// Every graph (or impurity) function of the store, macros expanded, over
// every level, without messages. True when the store holds none of that
// kind or at least one evaluation succeeded; then that kind becomes current.
bool reevaluateUserFunctions(bool graph, const std::vector<FunctionLevel>& levels);

} // namespace Zp2d
