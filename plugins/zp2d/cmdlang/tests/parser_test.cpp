// Legacy set files are replayed one line at a time and their statements act
// on the user's plots: a statement must run exactly when the language says
// (as soon as it is complete, even on a line that then fails), the right one
// of two statements with a common start must be chosen, and a syntax error
// must throw away the rest of its line only. Hostile nesting must end the
// parse, never the program.

#include <zp2d/cmdlang/tests/tracecapture.h>

#include <zp2d/cmdlang/zpcs_grammar.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ZpcsTest::evaluate;
using ZpcsTest::Outcome;

struct StatementForm {
    int rule = 0;
    std::string line;
};

std::vector<StatementForm> statementForms()
{
    std::vector<StatementForm> forms;
    std::ifstream in(ZpTest::sourcePath(ZPCS_TEST_DATA "/statement_forms.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t blank = line.find(' ');
        forms.push_back({std::stoi(line.substr(0, blank)), line.substr(blank + 1)});
    }
    return forms;
}

int valueSymbols(const std::string& line)
{
    // INT 3, STRING "s", ONOFF off, expressions 1+2, a comment: one value each
    int n = 0;
    std::istringstream words(line);
    std::string w;
    while (words >> w)
        if (w == "3" || w == "\"s\"" || w == "off" || w == "1+2" || w == "#")
            ++n;
    return n;
}

TEST(Grammar, EveryStatementRunsAsItsOwnRule)
{
    const std::vector<StatementForm> forms = statementForms();
    ASSERT_EQ(forms.size(), 216u);
    for (const StatementForm& f : forms) {
        const Outcome run = evaluate(f.line + "\n");
        ASSERT_EQ(run.statements(), std::vector<int>{f.rule}) << f.line;
        EXPECT_EQ(run.status, f.rule == 277 ? -1099 : 0) << f.line;
        const ZpcsTest::Reduction* r = run.find(f.rule);
        ASSERT_EQ(int(r->values.size()), valueSymbols(f.line)) << f.line;
        for (const Zp2d::ZpcsArg& a : r->values) {
            if (a.kind == Zp2d::ZPCS_FLOAT) {
                EXPECT_EQ(a.value.doubleValue, 3.0) << f.line;
            }
        }
        // Handed over without its line end, the statement still runs.
        const Outcome bare = evaluate(f.line);
        EXPECT_EQ(bare.statements(), std::vector<int>{f.rule}) << f.line;
        EXPECT_EQ(bare.status, f.rule == 277 ? -1099 : -1002) << f.line;
    }
}

// Where one statement wants an expression, no other statement of the same
// start may want a token that can begin one: the parser decides by the next
// token alone.
TEST(Grammar, ExpressionPositionsAreUnambiguous)
{
    const std::vector<Zp2d::ZpcsRule>& rules = Zp2d::zpcs_statementRules();
    for (const Zp2d::ZpcsRule& a : rules) {
        for (const Zp2d::ZpcsRule& b : rules) {
            if (&a == &b)
                continue;
            int pos = 0;
            while (pos < a.length && pos < b.length && a.symbols[pos] == b.symbols[pos])
                ++pos;
            EXPECT_FALSE(pos == a.length && pos == b.length) << a.number << " and " << b.number;
            if (pos < a.length && pos < b.length && a.symbols[pos] == Zp2d::kZpcsExpr) {
                EXPECT_FALSE(Zp2d::zpcs_startsExpression(b.symbols[pos])) << a.number << " and " << b.number;
            }
        }
    }
}

TEST(Grammar, KeywordsOutsideEveryStatementAreSyntaxErrors)
{
    for (const char* text : {"profile\n", "dydx\n", "annot\n", "annotation\n", "replace\n", "reset\n", "help\n",
                             "show annot on\n", "EVAL 1\n", "Quit\n", "select -1\n", "eval\n", "eval )\n"}) {
        const Outcome run = evaluate(text);
        EXPECT_EQ(run.status, -1002) << text;
        EXPECT_TRUE(run.statements().empty()) << text;
    }
}

struct LineCase {
    const char* text;
    std::vector<int> statements;
    int status;
    double value;
};

// Lines with the statements a run takes from them, its status and value.
const std::vector<LineCase>& lineCases()
{
    static const std::vector<LineCase> cases = {
        {"", {}, -1002, 0},
        {"\n", {}, 0, 0},
        {"# only a comment\n", {278}, 0, 0},
        {";\n", {}, 0, 0},
        {"quit\n", {277}, -1099, 0},
        {"eval 7\n", {249}, 0, 7},
        {"eval 1", {249}, -1002, 1},
        {"eval 1 2\n", {249}, -1002, 1},
        {"eval 1/0 2\n", {249}, -1002, 0},
        {"eval 1/0 2", {249}, -1008, 0},
        {"eval 1/0", {249}, -1008, 0},
        {"eval (1/0", {}, -1008, 0},
        {"eval (1/0\n", {}, -1002, 0},
        {"eval 1 # note\n", {249}, -1002, 1},
        {"eval 1\neval 2\n", {249}, -1002, 1},
        {"title main \"x\"; eval 3\n", {189, 249}, 0, 3},
        {"eval 1; eval 2 3\n", {249, 249}, -1002, 2},
        {"eval 1; eval 2\neval 3\n", {249, 249}, 0, 2},
        {"quit; eval 1\n", {277, 249}, -1099, 1},
        {"eval 1/0; eval 2\n", {249, 249}, -1008, 2},
        {"contours 1 impurity \"a\" 5\n", {73}, -1002, 0},
        {"contours 1 impurity \"a\" \"b\"\n", {74}, 0, 0},
        {"label \"t\" from 1,2 colour 3 scale 4 to 5\n", {}, -1002, 0},
        {"select all 5\n", {46}, -1002, 0},
        {"range xaxis 0 , 10 incr 2\n", {199}, 0, 0},
        {"range xaxis 0 , 10 incr 2 , 5 , 7\n", {198}, 0, 0},
        {"load \"f\" overlay\n", {44}, 0, 0},
        {"contours 1 max max(1,2)\n", {80}, 0, 0},
        {"eval 1;;eval 2;\n", {249, 249}, 0, 2},
    };
    return cases;
}

TEST(Grammar, StatementsRunBeforeTheLineFails)
{
    for (const LineCase& c : lineCases()) {
        const Outcome run = evaluate(c.text);
        EXPECT_EQ(run.statements(), c.statements) << c.text;
        EXPECT_EQ(run.status, c.status) << c.text;
        EXPECT_EQ(run.value, c.value) << c.text;
    }
}

// A set file's statements are counted before any runs: the listing splits a
// line as the run does (at ';', up to a syntax error) and runs nothing, no
// rule reported, no value stored, the status left as it was.
TEST(Grammar, TheListingSplitsALineAsTheRunDoes)
{
    for (const LineCase& c : lineCases()) {
        std::vector<int> reported;
        Zp2d::zpcs_setTraceHook([&reported](int rule, const std::vector<Zp2d::ZpcsArg>&) { reported.push_back(rule); });
        double value = -5.0;
        Zp2d::zpcs_resultSlot = &value;
        Zp2d::zpcs_status = 17;
        EXPECT_EQ(Zp2d::zpcs_statementsOf(c.text), c.statements) << c.text;
        EXPECT_EQ(Zp2d::zpcs_status, 17) << c.text;
        EXPECT_EQ(value, -5.0) << c.text;
        EXPECT_TRUE(reported.empty()) << c.text;
        Zp2d::zpcs_setTraceHook(nullptr);
        Zp2d::zpcs_resultSlot = nullptr;
        Zp2d::zpcs_status = 0;
    }
    // Every statement's kind is the word it begins with, as a file spells it.
    EXPECT_STREQ(Zp2d::zpcs_statementWord(101), "cutline");
    EXPECT_STREQ(Zp2d::zpcs_statementWord(210), "label");
    EXPECT_STREQ(Zp2d::zpcs_statementWord(278), "#");
    EXPECT_EQ(Zp2d::zpcs_statementWord(5), nullptr);
    for (const Zp2d::ZpcsRule& rule : Zp2d::zpcs_statementRules())
        EXPECT_NE(Zp2d::zpcs_statementWord(rule.number), nullptr) << rule.number;
}

// A set file counts the lines whose rest a run passes over as no statement:
// the listing tells them, a syntax error or the stack bound, from lines read
// to their end however few statements those hold.
TEST(Grammar, TheListingTellsTextThatIsNoStatement)
{
    std::string chain;
    for (int i = 0; i < 6000; ++i)
        chain += "eval 1;";
    const struct {
        std::string text;
        bool passedOver;
    } cases[] = {
        {"eval 7\n", false},
        {"title main \"x\"; eval 3\n", false},
        {";\n", false},
        {"\n", false},
        {"# only a comment\n", false},
        {"eval 1/0; eval 2\n", false},
        {"x\n", true},
        {"eval 1 2\n", true},
        {"eval 1; x\n", true},
        {"eval (1/0\n", true},
        {"eval 1 # note\n", true},
        {chain + "\n", true},
    };
    for (const auto& c : cases) {
        bool passedOver = !c.passedOver;
        Zp2d::zpcs_statementsOf(c.text.c_str(), &passedOver);
        EXPECT_EQ(passedOver, c.passedOver) << c.text.substr(0, 40);
    }
}

struct JuxtaposedCase {
    const char* text;
    bool runs;
    double x, y, z;
};

// Three expressions without separators: a minus sign between two of them
// subtracts, unless the token after the following operand makes it a sign.
TEST(Grammar, JuxtaposedExpressions)
{
    const JuxtaposedCase cases[] = {
        {"hrx threed view 1 2 -3\n", true, 1, 2, -3},
        {"hrx threed view 1 -2 3 4\n", true, -1, 3, 4},
        {"hrx threed view 1 -2 3\n", false, 0, 0, 0},
        {"hrx threed view 1 (-2) 3\n", true, 1, -2, 3},
        {"hrx threed view 1 2 -3*2\n", true, 1, 2, -6},
        {"hrx threed view 1 2 -3^2\n", true, 1, 2, 9},
        {"hrx threed view 1 2 -3/3\n", true, 1, 2, -1},
        {"hrx threed view 1 2 3 -4\n", true, 1, 2, -1},
        {"hrx threed view 1 2 -3 -4\n", true, 1, -1, -4},
        {"hrx threed view 1+1 2 -(3)\n", true, 2, 2, -3},
        {"hrx threed view -1 -2 -3\n", false, 0, 0, 0},
        {"hrx threed scale 1 2 -3;eval 5\n", true, 1, 2, -3},
        // A set-file line comes without its line end.
        {"hrx threed scale 10 20 -30", true, 10, 20, -30},
    };
    for (const JuxtaposedCase& c : cases) {
        const Outcome run = evaluate(c.text);
        const ZpcsTest::Reduction* r = run.find(186);
        if (!r)
            r = run.find(187);
        ASSERT_EQ(r != nullptr, c.runs) << c.text;
        if (!r)
            continue;
        ASSERT_EQ(r->values.size(), 3u);
        EXPECT_EQ(r->values[0].value.doubleValue, c.x) << c.text;
        EXPECT_EQ(r->values[1].value.doubleValue, c.y) << c.text;
        EXPECT_EQ(r->values[2].value.doubleValue, c.z) << c.text;
    }
}

// Thousands of nested groups, signs or chained statements end the parse with
// the stack result, reported as a syntax error; what ran before stays.
TEST(Grammar, HostileNestingEndsTheParse)
{
    const int n = 20000;
    const std::string groups = "eval " + std::string(n, '(') + "1" + std::string(n, ')') + "\n";
    EXPECT_EQ(evaluate(groups).status, -1002);
    EXPECT_EQ(evaluate("eval " + std::string(n, '-') + "1\n").status, -1002);
    std::string calls = "eval ";
    for (int i = 0; i < n; ++i)
        calls += "abs(";
    EXPECT_EQ(evaluate(calls + "1" + std::string(n, ')') + "\n").status, -1002);

    std::string chain;
    for (int i = 0; i < 6000; ++i)
        chain += "eval 1;";
    const Outcome run = evaluate(chain + "\n");
    EXPECT_EQ(run.status, -1002);
    EXPECT_GT(run.statements().size(), 4000u);
    EXPECT_LT(run.statements().size(), 6000u);

    const std::string deep = "eval " + std::string(1000, '(') + "2" + std::string(1000, ')') + "\n";
    const Outcome ok = evaluate(deep);
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.value, 2);
}

} // namespace
