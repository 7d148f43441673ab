// Sets the user graph functions of the class-wide function store for the
// key tests. A file of its own: the store's header and the plot model's
// both name the first graph-function id.

#include <zp2d/cmdlang/functionstore.h>

#include <vector>

namespace LegendTest {

namespace {
std::vector<Zp2d::UserFunction> g_saved;
} // namespace

void setGraphFunction(const QString& name, const QString& definition, const QString& units)
{
    g_saved = Zp2d::FunctionStore::graphFunctions;
    Zp2d::FunctionStore::graphFunctions = {Zp2d::UserFunction{name, definition, units}};
}

void restoreGraphFunctions() { Zp2d::FunctionStore::graphFunctions = g_saved; }

} // namespace LegendTest
