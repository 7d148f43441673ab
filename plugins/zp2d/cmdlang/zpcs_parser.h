#pragma once
// Parser of the 2D command language: one call parses one line of statements
// separated by ';' and runs each statement as soon as it is complete.
// Expressions are evaluated while they are parsed. Syntax errors recover to
// the end of the line.

#include <zp2d/cmdlang/zpcs_scanner.h>

#include <functional>
#include <vector>

namespace Zp2d {

// The parser's stack never grows beyond this many entries: deeper nesting or
// longer chains of statements end the parse (result 2).
constexpr int kZpcsMaxParseStack = 10000;

// One value of a reduced rule: the token kind that carried it (ZPCS_INT,
// ZPCS_STRING, ZPCS_ONOFF, ZPCS_COMMENT) or ZPCS_FLOAT for an expression.
struct ZpcsArg {
    int kind = 0;
    ZpcsSemantic value;
};

// Takes the rule of each statement a parse completes, in place of running it.
using ZpcsStatementSink = std::function<void(int rule)>;

// 0 when the line was accepted, 1 when it was aborted (a syntax error, or a
// line of several statements whose status is not 0), 2 when the stack would
// outgrow kZpcsMaxParseStack. Reads the scanner's current buffer. With a
// sink, the statements are handed to it instead of run, and the trace hook
// is not called: the parse splits the line as a run would, and does nothing.
// passedOver, when given, tells whether the parse gave up on the rest of the
// text (a syntax error, or the stack bound) rather than reading it all.
int zpcs_yyparse(const ZpcsStatementSink* sink = nullptr, bool* passedOver = nullptr);

// Test and developer hook: called with every reduced rule (lines 2 to 4,
// statements, expressions) and its values; an expression rule's value is the
// one it computed. An empty function removes it.
using ZpcsTraceHook = std::function<void(int rule, const std::vector<ZpcsArg>& values)>;
void zpcs_setTraceHook(ZpcsTraceHook hook);

// Rule actions, run by the parser.
double zpcs_expressionValue(int rule, double a, double b);
void zpcs_statementAction(int rule, const std::vector<ZpcsArg>& values);

} // namespace Zp2d
