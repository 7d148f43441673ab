/*
 * Turns set-file text into element trees and gives tests plain access to the user-function store.
 * Element text is wrapped in a root and a document type before it reaches the shared parser. The
 * store's contents are static, so a test clears them to avoid seeing functions left by another.
 */
#include <zp2d/setfile/tests/setfileparse.h>

#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/setfile/setfile2dvocab.h>

namespace Zp2dTest {

using Zp2d::FunctionStore;

std::unique_ptr<Zp5d::CXmlInNode> parseSetFile(const QString& body)
{
    return std::unique_ptr<Zp5d::CXmlInNode>(Zp5d::parseXmlDocument(
        QStringLiteral("<!DOCTYPE SetFile-2D>\n") + body, Zp2d::setFile2DKeywords(), QStringLiteral("SetFile-2D")));
}

ParsedElement parseElement(const QString& elementText)
{
    ParsedElement parsed;
    parsed.root =
        parseSetFile(QStringLiteral("<setfile version=\"1\">\n") + elementText + QStringLiteral("\n</setfile>\n"));
    return parsed;
}

// Catches just QString; other exceptions pass through to the caller.
QString raisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const QString& text) {
        return text;
    }
    return QString();
}

void clearFunctionStore()
{
    // The counts are held apart from the lists, so both have to be reset together.
    FunctionStore::graphFunctions.clear();
    FunctionStore::impurityFunctions.clear();
    FunctionStore::userMacros.clear();
    FunctionStore::graphFunctionCount = 0;
    FunctionStore::impurityFunctionCount = 0;
    FunctionStore::macroCount = 0;
    FunctionStore::currentFunctionType = Zp2d::Impurity;
}

void defineFunction(bool graph, int index, const FunctionRecord& function)
{
    // Saved before the store object is made and restored before the function is set, so
    // constructing the store cannot change the current type.
    const Zp2d::FunctionType saved = FunctionStore::currentFunctionType;
    FunctionStore store;
    FunctionStore::currentFunctionType = saved;
    store.setFunction(graph ? Zp2d::Graph : Zp2d::Impurity, index,
                      {function.name, function.definition, function.units});
}

std::vector<FunctionRecord> userFunctions(bool graph)
{
    std::vector<FunctionRecord> list;
    for (const Zp2d::UserFunction& f : graph ? FunctionStore::graphFunctions : FunctionStore::impurityFunctions)
        list.push_back({f.name, f.definition, f.units});
    return list;
}

bool currentFunctionTypeIsGraph() { return FunctionStore::currentFunctionType == Zp2d::Graph; }

void setCurrentFunctionTypeGraph(bool graph)
{
    FunctionStore::currentFunctionType = graph ? Zp2d::Graph : Zp2d::Impurity;
}

} // namespace Zp2dTest
