#pragma once
// The statements of the 2D command language as a table: each rule's number
// (other code and the trace refer to statements by it) and its symbols, the
// terminal token codes and kZpcsExpr for an expression. The parser matches a
// statement against every rule that starts with its first token.

#include <vector>

namespace Zp2d {

constexpr int kZpcsExpr = -1;
// The longest statement (a label with its end point) has 14 symbols.
constexpr int kZpcsMaxRuleLength = 14;

struct ZpcsRule {
    int number = 0;
    int length = 0;
    int symbols[kZpcsMaxRuleLength] = {};
};

// The statement rules 36 to 249, 277 and 278 in rule order.
const std::vector<ZpcsRule>& zpcs_statementRules();

// The kind of a statement: the word its rule begins with as a file spells
// it ("cutline", "label"; "#" for a statement that is a comment), or null
// for a number that is no statement rule.
const char* zpcs_statementWord(int rule);

// Tokens that can begin an expression: numbers, '-', '(' and the functions.
bool zpcs_startsExpression(int token);
// 1 or 2 for the function keywords, 0 for every other token.
int zpcs_functionArity(int token);
// The expression rule (259 to 276) of a function keyword, 0 for others.
int zpcs_functionRule(int token);

} // namespace Zp2d
