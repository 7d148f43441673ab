// The display text of a user impurity function, from the user-function store.
// A file of its own: the store's header and the plot model's both name the
// first graph-function id.

#include <zp2d/cmdlang/functionstore.h>

#include <QString>

namespace Zp2d {

QString impurityFunctionDisplayText(int number)
{
    return FunctionStore().functionDisplayName(Impurity, number);
}

int userImpurityFunctionCount()
{
    return FunctionStore::impurityFunctionCount;
}

} // namespace Zp2d
