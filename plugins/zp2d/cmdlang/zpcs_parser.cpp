// Hand-written parser of the 2D command language. It behaves as the
// language's LALR(1) parser with default reductions does: a statement runs as
// soon as the token after it cannot continue it (before that token is used,
// whatever it is), an expression reduces what it can before an unexpected
// token is reported, and a syntax error discards the rest of the line. Its
// stacks are explicit and bounded, so no input can recurse without limit.

#include <zp2d/cmdlang/zpcs_parser.h>

#include <zp2d/cmdlang/qtzpcs.h>
#include <zp2d/cmdlang/zpcs_grammar.h>
#include <zp2d/cmdlang/zpcs_tokens.h>

namespace Zp2d {

namespace {

ZpcsTraceHook& traceHook()
{
    static ZpcsTraceHook hook;
    return hook;
}

// A parse that lists its statements reports no rules: nothing runs.
bool g_listing = false;

void trace(int rule, const std::vector<ZpcsArg>& values)
{
    if (traceHook() && !g_listing)
        traceHook()(rule, values);
}

void traceValue(int rule, double v)
{
    if (!traceHook() || g_listing)
        return;
    ZpcsArg arg;
    arg.kind = ZPCS_FLOAT;
    arg.value.doubleValue = v;
    trace(rule, {arg});
}

enum class Outcome { Ok, SyntaxError, Overflow };

enum class Mode {
    Full,    // a whole expression
    Operand, // one operand: unary minus signs and a number, a group or a call
};

enum class PendingKind { Binary, Negate, Group, Call };

struct Pending {
    PendingKind kind;
    int token;        // the operator character or the function keyword
    int argument = 0; // arguments of a call read so far
};

int precedence(const Pending& p)
{
    if (p.kind == PendingKind::Negate)
        return 4;
    switch (p.token) {
    case '^': return 3;
    case '*':
    case '/': return 2;
    default: return 1;
    }
}

int binaryRule(int token)
{
    switch (token) {
    case '+': return 252;
    case '-': return 253;
    case '*': return 254;
    case '/': return 255;
    default: return 256;
    }
}

bool isBinary(int token)
{
    return token == '+' || token == '-' || token == '*' || token == '/' || token == '^';
}

bool isMarker(const Pending& p)
{
    return p.kind == PendingKind::Group || p.kind == PendingKind::Call;
}

// After a minus sign between two juxtaposed expressions, these tokens make it
// the sign of the next one. The end of the text counts as the end of the
// line: a set-file line is handed over without its line end.
bool endsJuxtaposedItem(int token)
{
    return token == '*' || token == '/' || token == '^' || token == '\n' || token == ';' || token == ZPCS_END;
}

class Parser {
public:
    explicit Parser(const ZpcsStatementSink* sink) : m_sink(sink) {}
    int run();
    // Whether the rest of the text was given up (a syntax error or the stack bound).
    bool passedOver() const { return m_passedOver; }

private:
    int peek()
    {
        if (!m_have) {
            m_token = zpcs_yylex(m_value);
            m_have = true;
        }
        return m_token;
    }
    void take() { m_have = false; }

    Outcome statement();
    Outcome expression(Mode mode, bool juxtaposed, const double* initial, int base, double* value,
                       bool* carried, double* carry);
    int recover();

    const ZpcsStatementSink* m_sink;
    int m_token = ZPCS_END;
    bool m_have = false;
    ZpcsSemantic m_value;
    // Stack entries held by the statements before the current one.
    int m_depth = 1;
    bool m_passedOver = false;
};

// Reduces the operators above the innermost group or call whose precedence
// is at least minimum (every operator is left-associative).
void reduceOperators(std::vector<Pending>& ops, std::vector<double>& values, int minimum)
{
    while (!ops.empty() && !isMarker(ops.back()) && precedence(ops.back()) >= minimum) {
        const Pending op = ops.back();
        ops.pop_back();
        if (op.kind == PendingKind::Negate) {
            values.back() = zpcs_expressionValue(257, values.back(), 0.0);
            traceValue(257, values.back());
            continue;
        }
        const double b = values.back();
        values.pop_back();
        const int rule = binaryRule(op.token);
        values.back() = zpcs_expressionValue(rule, values.back(), b);
        traceValue(rule, values.back());
    }
}

bool hasMarker(const std::vector<Pending>& ops)
{
    for (const Pending& p : ops)
        if (isMarker(p))
            return true;
    return false;
}

Outcome Parser::expression(Mode mode, bool juxtaposed, const double* initial, int base, double* value,
                           bool* carried, double* carry)
{
    std::vector<Pending> ops;
    std::vector<double> values;
    int openCalls = 0; // a call holds its keyword and its '(' on the stack
    bool expectOperand = true;
    if (initial) {
        values.push_back(*initial);
        expectOperand = false;
    }
    for (;;) {
        if (base + int(ops.size() + values.size()) + openCalls > kZpcsMaxParseStack)
            return Outcome::Overflow;
        const int t = peek();
        if (expectOperand) {
            if (t == ZPCS_INT || t == ZPCS_FLOAT) {
                const double v = t == ZPCS_INT ? double(m_value.intValue) : m_value.doubleValue;
                take();
                values.push_back(v);
                traceValue(t == ZPCS_INT ? 251 : 250, v);
                expectOperand = false;
            } else if (t == '-') {
                take();
                ops.push_back({PendingKind::Negate, t});
            } else if (t == '(') {
                take();
                ops.push_back({PendingKind::Group, t});
            } else if (zpcs_functionRule(t) != 0) {
                take();
                if (peek() != '(')
                    return Outcome::SyntaxError;
                take();
                ops.push_back({PendingKind::Call, t});
                ++openCalls;
            } else {
                return Outcome::SyntaxError;
            }
            continue;
        }

        const bool topLevel = !hasMarker(ops);
        if (mode == Mode::Operand && topLevel) {
            reduceOperators(ops, values, 0);
            *value = values.back();
            return Outcome::Ok;
        }
        if (isBinary(t)) {
            if (juxtaposed && t == '-' && topLevel) {
                reduceOperators(ops, values, 0);
                take();
                double b = 0.0;
                const int depth = base + int(ops.size() + values.size()) + 1;
                const Outcome o = expression(Mode::Operand, false, nullptr, depth, &b, nullptr, nullptr);
                if (o != Outcome::Ok)
                    return o;
                if (endsJuxtaposedItem(peek())) {
                    *value = values.back();
                    *carried = true;
                    *carry = zpcs_expressionValue(257, b, 0.0);
                    traceValue(257, *carry);
                    return Outcome::Ok;
                }
                values.back() = zpcs_expressionValue(253, values.back(), b);
                traceValue(253, values.back());
                continue;
            }
            reduceOperators(ops, values, precedence({PendingKind::Binary, t}));
            take();
            ops.push_back({PendingKind::Binary, t});
            expectOperand = true;
            continue;
        }
        reduceOperators(ops, values, 0);
        if (t == ')' || t == ',') {
            if (ops.empty()) {
                *value = values.back();
                return Outcome::Ok;
            }
            Pending& marker = ops.back();
            if (t == ')' && marker.kind == PendingKind::Group) {
                take();
                ops.pop_back();
                traceValue(258, values.back());
                continue;
            }
            const int arity = marker.kind == PendingKind::Call ? zpcs_functionArity(marker.token) : 0;
            if (t == ')' && arity == marker.argument + 1) {
                take();
                const int rule = zpcs_functionRule(marker.token);
                double b = 0.0;
                if (arity == 2) {
                    b = values.back();
                    values.pop_back();
                }
                values.back() = zpcs_expressionValue(rule, values.back(), b);
                traceValue(rule, values.back());
                ops.pop_back();
                --openCalls;
                continue;
            }
            if (t == ',' && arity == 2 && marker.argument == 0) {
                take();
                marker.argument = 1;
                expectOperand = true;
                continue;
            }
            return Outcome::SyntaxError;
        }
        if (!ops.empty())
            return Outcome::SyntaxError;
        *value = values.back();
        return Outcome::Ok;
    }
}

bool carriesValue(int token)
{
    return token == ZPCS_INT || token == ZPCS_FLOAT || token == ZPCS_STRING || token == ZPCS_ONOFF ||
           token == ZPCS_COMMENT;
}

Outcome Parser::statement()
{
    const int first = peek();
    std::vector<const ZpcsRule*> candidates;
    for (const ZpcsRule& r : zpcs_statementRules())
        if (r.symbols[0] == first)
            candidates.push_back(&r);
    if (candidates.empty()) {
        trace(5, {});
        return Outcome::Ok;
    }
    std::vector<ZpcsArg> args;
    std::vector<const ZpcsRule*> next;
    bool carried = false;
    double carry = 0.0;
    for (int pos = 0;; ++pos) {
        if (m_depth + pos + 1 > kZpcsMaxParseStack)
            return Outcome::Overflow;
        const int t = peek();
        next.clear();
        bool wantsExpression = false;
        for (const ZpcsRule* r : candidates) {
            if (pos >= r->length)
                continue;
            const int s = r->symbols[pos];
            if (s == kZpcsExpr ? (carried || zpcs_startsExpression(t)) : s == t) {
                next.push_back(r);
                wantsExpression = wantsExpression || s == kZpcsExpr;
            }
        }
        if (next.empty()) {
            for (const ZpcsRule* r : candidates) {
                if (r->length == pos) {
                    trace(r->number, args);
                    if (m_sink)
                        (*m_sink)(r->number);
                    else
                        zpcs_statementAction(r->number, args);
                    return Outcome::Ok;
                }
            }
            return Outcome::SyntaxError;
        }
        if (wantsExpression) {
            bool juxtaposed = true;
            for (const ZpcsRule* r : next)
                juxtaposed = juxtaposed && pos + 1 < r->length && r->symbols[pos + 1] == kZpcsExpr;
            ZpcsArg arg;
            arg.kind = ZPCS_FLOAT;
            bool carriedNext = false;
            double carryNext = 0.0;
            const Outcome o = expression(Mode::Full, juxtaposed, carried ? &carry : nullptr, m_depth + pos + 1,
                                         &arg.value.doubleValue, &carriedNext, &carryNext);
            if (o != Outcome::Ok)
                return o;
            carried = carriedNext;
            carry = carryNext;
            args.push_back(std::move(arg));
        } else {
            if (carriesValue(t)) {
                ZpcsArg arg;
                arg.kind = t;
                arg.value = m_value;
                args.push_back(std::move(arg));
            }
            take();
        }
        candidates.swap(next);
    }
}

// Discards the rest of the line. At its line end the status is cleared (the
// line failed as a whole); at the end of the text it is kept.
int Parser::recover()
{
    m_passedOver = true;
    for (;;) {
        const int t = peek();
        if (t == ZPCS_END)
            return 1;
        take();
        if (t == '\n') {
            trace(4, {});
            zpcs_status = 0;
            return 1;
        }
    }
}

int Parser::run()
{
    bool chained = false;
    for (;;) {
        const Outcome o = statement();
        if (o == Outcome::Overflow) {
            m_passedOver = true;
            return 2;
        }
        if (o == Outcome::SyntaxError)
            return recover();
        const int t = peek();
        if (t == ';') {
            take();
            chained = true;
            m_depth += 2;
            if (m_depth > kZpcsMaxParseStack) {
                m_passedOver = true;
                return 2;
            }
            continue;
        }
        if (t != '\n')
            return recover();
        take();
        trace(2, {});
        if (chained) {
            // A line of several statements ends as soon as its last one is
            // parsed; what follows the line end is not looked at.
            trace(3, {});
            return zpcs_status != 0 ? 1 : 0;
        }
        if (peek() == ZPCS_END)
            return 0;
        return recover();
    }
}

} // namespace

int zpcs_yyparse(const ZpcsStatementSink* sink, bool* passedOver)
{
    const bool outerListing = g_listing;
    g_listing = sink != nullptr;
    Parser parser(sink);
    const int result = parser.run();
    g_listing = outerListing;
    if (passedOver)
        *passedOver = parser.passedOver();
    return result;
}

void zpcs_setTraceHook(ZpcsTraceHook hook)
{
    traceHook() = std::move(hook);
}

} // namespace Zp2d
