#pragma once
// The user-function store for the legacy set-file tests, from a file of its
// own: the store's header and the plot model's both name the first
// graph-function id.

#include <QString>

namespace Zp2dTest {

// Both lists empty, information boxes swallowed.
void clearUserFunctions();
void addGraphFunction(const QString& name, const QString& definition);
void addImpurityFunction(const QString& name, const QString& definition);
bool graphFunctionsCurrent();
void makeImpurityFunctionsCurrentForTest();

} // namespace Zp2dTest
