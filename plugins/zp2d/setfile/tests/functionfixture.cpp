/*
 * Fills and empties the static lists of FunctionStore that tests share, so what one test adds
 * stays until the next clear.
 */
#include <zp2d/setfile/tests/functionfixture.h>

#include <zp2d/cmdlang/functionstore.h>

namespace Zp2dTest {

using Zp2d::FunctionStore;

// Leaves currentFunctionType as it was; the empty message sink also stays installed afterwards.
void clearUserFunctions()
{
    FunctionStore::graphFunctions.clear();
    FunctionStore::impurityFunctions.clear();
    FunctionStore::graphFunctionCount = FunctionStore::impurityFunctionCount = 0;
    FunctionStore::setMessageSink([](QWidget*, const QString&, const QString&) {});
}

void addGraphFunction(const QString& name, const QString& definition)
{
    // The index is the list's size, one past its last entry: 0 when empty, 1 after one function.
    FunctionStore store;
    store.setFunction(Zp2d::Graph, int(FunctionStore::graphFunctions.size()), {name, definition, QString()});
}

void addImpurityFunction(const QString& name, const QString& definition)
{
    // Straight into the list: registering its quantity needs no data here.
    FunctionStore::impurityFunctions.push_back({name, definition, QString()});
    // The push bypasses setFunction, so the separate count is brought level here.
    FunctionStore::impurityFunctionCount = int(FunctionStore::impurityFunctions.size());
}

bool graphFunctionsCurrent()
{
    return FunctionStore::currentFunctionType == Zp2d::Graph;
}

void makeImpurityFunctionsCurrentForTest()
{
    FunctionStore::currentFunctionType = Zp2d::Impurity;
}

} // namespace Zp2dTest
