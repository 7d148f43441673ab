// The definition text of a user graph function for the curve keys, from the
// plug-in's class-wide function store. A file of its own: the store's header
// and the plot model's both name the first graph-function id.

#include <zp2d/cmdlang/functionstore.h>

#include <QString>

namespace Zp2d {

QString legendGraphFunctionText(int number)
{
    // The class-wide store the plug-in keeps; building one reads no file, so
    // nothing here can raise a message box inside a paint.
    return FunctionStore().functionDisplayName(Graph, number);
}

} // namespace Zp2d
