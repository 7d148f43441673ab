#pragma once
// A statement of each rule of the older 2D set files' language, as a file
// spells it: for the tests that walk the language's own list of statements.

#include <zp2d/cmdlang/zpcs_grammar.h>

#include <QString>

namespace SetFileTest {

// The rule's words: "1" for numbers and expressions, "1" quoted for texts,
// "on" for a switch. A comment takes the rest of its line.
QString statementForm(const Zp2d::ZpcsRule& rule);

} // namespace SetFileTest
