/*
 * Evaluates the stored user functions over a plot's levels and sets the shared current function
 * type to the kind that ran, working through a short-lived store without a view.
 */
#include <zp2d/setfile/userfunctions2d.h>

#include <zp2d/cmdlang/functionstore.h>

namespace Zp2d {

void makeImpurityFunctionsCurrent()
{
    // Never shown; constructed only for its effect on the current type.
    FunctionStore store(nullptr);
}

bool reevaluateUserFunctions(bool graph, const std::vector<FunctionLevel>& levels)
{
    FunctionStore store(nullptr);
    const FunctionType type = graph ? Graph : Impurity;
    const int count =
        int(graph ? FunctionStore::graphFunctions.size() : FunctionStore::impurityFunctions.size());
    bool any = false;
    for (const FunctionLevel& level : levels) {
        for (int j = 0; j < count; ++j) {
            const QString text = store.expandMacros(type, j);
            const int status = graph ? store.evalGraphFunction(level.slot, level.biasSet, j, text)
                                     : store.evalImpurityFunction(level.slot, j, text);
            any = any || status == 0;
        }
    }
    // Having no functions counts as success, but functions with an empty level list give false,
    // since nothing was evaluated.
    if (count > 0 && !any)
        return false;
    // Set last, because constructing the store made impurity the current type.
    FunctionStore::currentFunctionType = type;
    return true;
}

} // namespace Zp2d
