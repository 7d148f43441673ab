#pragma once
// Set-file text parsed into element trees, the text a reader raised, and the
// user-function store reached without the plot model's headers (which name
// the graph function ids on their own).

#include <framework/xmlsetfile/xmlreader.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Zp2dTest {

// The root of a whole document ("<!DOCTYPE SetFile-2D>" is added in front).
std::unique_ptr<Zp5d::CXmlInNode> parseSetFile(const QString& body);
// A document holding just one element under the root.
struct ParsedElement {
    std::unique_ptr<Zp5d::CXmlInNode> root;
    const Zp5d::CXmlInNode& element() const { return *root->children().front(); }
};
ParsedElement parseElement(const QString& elementText);

// The text a call raised, or empty when it raised nothing.
QString raisedBy(const std::function<void()>& call);

struct FunctionRecord {
    QString name;
    QString definition;
    QString units;
};
// The store emptied (functions and macros), its function type Impurity.
void clearFunctionStore();
void defineFunction(bool graph, int index, const FunctionRecord& function);
std::vector<FunctionRecord> userFunctions(bool graph);
bool currentFunctionTypeIsGraph();
void setCurrentFunctionTypeGraph(bool graph);

} // namespace Zp2dTest
