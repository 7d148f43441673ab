// The statement table of the 2D command language, written as in its grammar:
// a keyword terminal by its capitalised name, E for an expression, and the
// character terminals quoted.

#include <zp2d/cmdlang/zpcs_grammar.h>

#include <zp2d/cmdlang/zpcs_scanner.h>
#include <zp2d/cmdlang/zpcs_tokens.h>

#include <initializer_list>

namespace Zp2d {

namespace {

// Holds the statement syntax as data: a fixed table of numbered symbol rows, with lookups that
// lead from a rule number to its opening word and from a function keyword to the rule that
// computes it. The table is built on first use and then shared read-only. Statement numbers select
// cases in the statement functions and function numbers select cases in zpcs_expressionValue, so a
// number has to change in both places together. The expression lookups rest on zpcs_functionRule,
// whose 0 means that a token is no function.
constexpr int E = kZpcsExpr;

// Packs one row of the table. The length grows with each stored symbol and the unused tail of the
// array keeps its zeros, so readers must go by the length. Rule 41, for example, gets length 2.
ZpcsRule rule(int number, std::initializer_list<int> symbols)
{
    ZpcsRule r;
    r.number = number;
    // The check keeps the write inside the array, and symbols beyond kZpcsMaxRuleLength are
    // dropped without a message. Rule 211 fills all 14 places, so a longer statement needs a
    // larger constant first, or its row would lose its last symbols.
    for (int s : symbols)
        if (r.length < kZpcsMaxRuleLength)
            r.symbols[r.length++] = s;
    return r;
}

// Lists the rows in rising order of number. Numbers 252 to 276 do not occur because
// zpcs_expressionValue uses them, so a new statement must not take one of them. Some rows begin
// with another complete row: 43 is the start of 44, and 199 the start of 197 and 198. Matching all
// symbols of a row therefore does not yet show that the statement ends there.
std::vector<ZpcsRule> buildRules()
{
    // Short local names for terminals that recur in the rows; the others keep their prefix. INT,
    // STRING, ONOFF and E mark the places whose values the statement functions read.
    const int INT = ZPCS_INT, STRING = ZPCS_STRING, ONOFF = ZPCS_ONOFF;
    const int SHOW = ZPCS_SHOW, CONTOURS = ZPCS_CONTOURS, THREED = ZPCS_THREED, LIGHT = ZPCS_LIGHT;
    const int VECTORS = ZPCS_VECTORS, XYGRAPH = ZPCS_XYGRAPH, RSM = ZPCS_RSM, HRX = ZPCS_HRX;
    const int XAXIS = ZPCS_XAXIS, YAXIS = ZPCS_YAXIS, ZAXIS = ZPCS_ZAXIS, LOG = ZPCS_LOG;
    const int LINEAR = ZPCS_LINEAR, MAT = ZPCS_MAT, COLOR = ZPCS_COLOR, APPLY = ZPCS_APPLY;
    const int KEY = ZPCS_KEY, AT = ZPCS_AT, USER = ZPCS_USER, RANGE = ZPCS_RANGE, INCR = ZPCS_INCR;
    const int LABEL = ZPCS_LABEL, FROM = ZPCS_FROM, SCALE = ZPCS_SCALE, TYPE = ZPCS_TYPE;
    const int SEQUENCE = ZPCS_SEQUENCE;
    // The statement functions read values by position, counting the value places and skipping
    // words and commas. Rule 87 has INT, STRING and INT, which contoursStatement reads as values
    // 0, 1 and 2; the two expressions of rule 127 are values 0 and 1 despite the comma between
    // them. Adding, removing or moving a value place in a row therefore shifts the indices its
    // case must use.
    return {
        rule(36, {ZPCS_APP_EXIT}),
        rule(37, {ZPCS_PRINT, STRING}),
        rule(38, {ZPCS_SAVE, INT, STRING, INT}),
        rule(39, {ZPCS_SAVE, STRING, STRING, INT}),
        rule(40, {ZPCS_DRAW, INT}),
        rule(41, {ZPCS_DRAW, ZPCS_ALL}),
        rule(42, {ZPCS_DRAW, ZPCS_AUTO}),
        rule(43, {ZPCS_LOAD, STRING}),
        rule(44, {ZPCS_LOAD, STRING, ZPCS_OVERLAY}),
        rule(45, {ZPCS_SELECT, INT}),
        rule(46, {ZPCS_SELECT, ZPCS_ALL}),
        rule(47, {ZPCS_SELECT, ZPCS_NONE}),
        rule(48, {ZPCS_DELETE}),
        rule(49, {ZPCS_DUPLICATE}),
        rule(50, {SHOW, ZPCS_MESH, ONOFF}),
        rule(51, {SHOW, ZPCS_EDGES, ONOFF}),
        rule(52, {SHOW, MAT, ONOFF}),
        rule(53, {SHOW, CONTOURS, ONOFF}),
        rule(54, {SHOW, VECTORS, ONOFF}),
        rule(55, {SHOW, LIGHT, ONOFF}),
        rule(56, {SHOW, ZPCS_JUNCTIONS, ONOFF}),
        rule(57, {SHOW, ZPCS_ELECTRODES, ONOFF}),
        rule(58, {SHOW, THREED, ONOFF}),
        rule(59, {SHOW, ZPCS_POINTS, ONOFF}),
        rule(60, {SHOW, ZPCS_LINES, ONOFF}),
        rule(61, {SHOW, XAXIS, ONOFF}),
        rule(62, {SHOW, YAXIS, ONOFF}),
        rule(63, {SHOW, ZPCS_AXES, ONOFF}),
        rule(64, {SHOW, ZPCS_GRID, ONOFF}),
        rule(65, {SHOW, LABEL, XAXIS, ONOFF}),
        rule(66, {SHOW, LABEL, YAXIS, ONOFF}),
        rule(67, {SHOW, ZPCS_SPC, ONOFF}),
        rule(68, {SHOW, RANGE, ONOFF}),
        rule(69, {SHOW, ZPCS_MEASURED, ONOFF}),
        rule(70, {SHOW, ZPCS_NORMAL, ONOFF}),
        rule(71, {SHOW, ZPCS_PROBE, ONOFF}),
        rule(72, {ZPCS_REGION, ZPCS_PARAM, E}),
        rule(73, {CONTOURS, INT, ZPCS_IMPURITY, STRING}),
        rule(74, {CONTOURS, INT, ZPCS_IMPURITY, STRING, STRING}),
        rule(75, {CONTOURS, INT, TYPE, ZPCS_LINES}),
        rule(76, {CONTOURS, INT, TYPE, ZPCS_FILL}),
        rule(77, {CONTOURS, INT, ZPCS_OUTLINE, ONOFF}),
        rule(78, {CONTOURS, INT, COLOR, INT}),
        rule(79, {CONTOURS, INT, ZPCS_MAX, ZPCS_AUTO}),
        rule(80, {CONTOURS, INT, ZPCS_MAX, E}),
        rule(81, {CONTOURS, INT, ZPCS_MIN, ZPCS_AUTO}),
        rule(82, {CONTOURS, INT, ZPCS_MIN, E}),
        rule(83, {CONTOURS, INT, ZPCS_NSTEPS, INT}),
        rule(84, {CONTOURS, INT, INCR, E}),
        rule(85, {CONTOURS, INT, MAT, ZPCS_ALL}),
        rule(86, {CONTOURS, INT, MAT, INT}),
        rule(87, {CONTOURS, INT, MAT, STRING, INT}),
        rule(88, {CONTOURS, INT, APPLY}),
        rule(89, {THREED, ZPCS_IMPURITY, STRING}),
        rule(90, {THREED, SHOW, ZPCS_EDGES, ONOFF}),
        rule(91, {THREED, SHOW, YAXIS, ZPCS_GRID, ONOFF}),
        rule(92, {THREED, SHOW, XAXIS, ZPCS_GRID, ONOFF}),
        rule(93, {THREED, SHOW, ZPCS_XSCALE, ONOFF}),
        rule(94, {THREED, SHOW, ZPCS_YSCALE, ONOFF}),
        rule(95, {THREED, SHOW, ZPCS_ZSCALE, ONOFF}),
        rule(96, {THREED, SHOW, ZPCS_MESH, ONOFF}),
        rule(97, {THREED, SHOW, ZPCS_GRID, ONOFF}),
        rule(98, {THREED, ZPCS_DRAW, COLOR}),
        rule(99, {THREED, ZPCS_DRAW, LIGHT}),
        rule(100, {THREED, APPLY}),
        rule(101, {ZPCS_CUTLINE, FROM, E, ',', E, ZPCS_TO, E, ',', E}),
        rule(102, {LIGHT, ZPCS_BEAM, ZPCS_NONE}),
        rule(103, {LIGHT, ZPCS_BEAM, INT, ONOFF}),
        rule(104, {LIGHT, MAT, ZPCS_ALL}),
        rule(105, {LIGHT, MAT, INT}),
        rule(106, {LIGHT, MAT, STRING, INT}),
        rule(107, {LIGHT, ZPCS_STYLE, INT}),
        rule(108, {LIGHT, ZPCS_FUNCTION, INT}),
        rule(109, {LIGHT, COLOR, INT}),
        rule(110, {LIGHT, ZPCS_MAX, INT}),
        rule(111, {LIGHT, APPLY}),
        rule(112, {ZPCS_JUNCTIONS, SHOW, ZPCS_NONE}),
        rule(113, {ZPCS_JUNCTIONS, SHOW, ZPCS_JUNCTIONS}),
        rule(114, {ZPCS_JUNCTIONS, SHOW, ZPCS_DEPLETION}),
        rule(115, {ZPCS_JUNCTIONS, CONTOURS, E}),
        rule(116, {ZPCS_JUNCTIONS, APPLY}),
        rule(117, {ZPCS_SHIFT, STRING, STRING, STRING}),
        rule(118, {VECTORS, ZPCS_IMPURITY, STRING}),
        rule(119, {VECTORS, ZPCS_IMPURITY, XAXIS, STRING, YAXIS, STRING}),
        rule(120, {VECTORS, MAT, ZPCS_ALL}),
        rule(121, {VECTORS, MAT, INT}),
        rule(122, {VECTORS, MAT, STRING, INT}),
        rule(123, {VECTORS, ZPCS_MAX, E}),
        rule(124, {VECTORS, ZPCS_MIN, E}),
        rule(125, {VECTORS, ZPCS_MIN, ZPCS_AUTO}),
        rule(126, {VECTORS, ZPCS_MAX, ZPCS_AUTO}),
        rule(127, {VECTORS, SCALE, E, ',', E}),
        rule(128, {VECTORS, COLOR, INT}),
        rule(129, {VECTORS, LINEAR, ZPCS_INTERPOLATION, ONOFF}),
        rule(130, {VECTORS, ZPCS_GRID, ZPCS_X, E}),
        rule(131, {VECTORS, ZPCS_GRID, ZPCS_Y, E}),
        rule(132, {VECTORS, APPLY}),
        rule(133, {ZPCS_XSECTION, ZPCS_IMPURITY, ZPCS_NONE}),
        rule(134, {ZPCS_XSECTION, ZPCS_IMPURITY, STRING}),
        rule(135, {XYGRAPH, YAXIS, ZPCS_NONE}),
        rule(136, {XYGRAPH, YAXIS, STRING, LOG}),
        rule(137, {XYGRAPH, YAXIS, STRING, LOG, STRING}),
        rule(138, {XYGRAPH, YAXIS, STRING, LINEAR}),
        rule(139, {XYGRAPH, YAXIS, STRING, LINEAR, STRING}),
        rule(140, {XYGRAPH, XAXIS, STRING, LOG}),
        rule(141, {XYGRAPH, XAXIS, STRING, LINEAR}),
        rule(142, {XYGRAPH, TYPE, INT, ZPCS_CONVERT, INT}),
        rule(143, {XYGRAPH, YAXIS, SCALE, LINEAR}),
        rule(144, {XYGRAPH, YAXIS, SCALE, LOG}),
        rule(145, {XYGRAPH, YAXIS, SCALE, ZPCS_ALL}),
        rule(146, {XYGRAPH, ZPCS_POLAR, INT, STRING, ',', STRING}),
        rule(147, {XYGRAPH, ZPCS_POLAR, SHOW, INT, ZPCS_ANGLE, INT}),
        rule(148, {XYGRAPH, ZPCS_SMITH, INT, STRING, ',', STRING}),
        rule(149, {XYGRAPH, ZPCS_SMITH, SHOW, INT, ZPCS_ANGLE, E, ',', E}),
        rule(150, {XYGRAPH, ZPCS_GROUP, STRING}),
        rule(151, {XYGRAPH, ZPCS_CIE, ONOFF}),
        rule(152, {RSM, ZPCS_STYLE, INT}),
        rule(153, {RSM, INCR, INT}),
        rule(154, {RSM, XAXIS, LINEAR, STRING}),
        rule(155, {RSM, XAXIS, LOG, STRING}),
        rule(156, {RSM, YAXIS, ZPCS_NONE}),
        rule(157, {RSM, YAXIS, LINEAR, STRING}),
        rule(158, {RSM, YAXIS, LOG, STRING}),
        rule(159, {RSM, CONTOURS, TYPE, ZPCS_LINES}),
        rule(160, {RSM, CONTOURS, TYPE, ZPCS_FILL}),
        rule(161, {RSM, CONTOURS, ZPCS_OUTLINE, ONOFF}),
        rule(162, {RSM, THREED, ZPCS_STYLE, INT}),
        rule(163, {RSM, RANGE, INT}),
        rule(164, {RSM, RANGE, LOG}),
        rule(165, {RSM, RANGE, LINEAR}),
        rule(166, {RSM, COLOR, INT}),
        rule(167, {HRX, ZPCS_STYLE, INT}),
        rule(168, {HRX, XAXIS, LINEAR, STRING}),
        rule(169, {HRX, XAXIS, LOG, STRING}),
        rule(170, {HRX, YAXIS, ZPCS_NONE}),
        rule(171, {HRX, YAXIS, LINEAR, STRING}),
        rule(172, {HRX, YAXIS, LOG, STRING}),
        rule(173, {HRX, ZAXIS, LINEAR, STRING}),
        rule(174, {HRX, ZAXIS, LOG, STRING}),
        rule(175, {HRX, CONTOURS, TYPE, ZPCS_LINES}),
        rule(176, {HRX, CONTOURS, TYPE, ZPCS_FILL}),
        rule(177, {HRX, CONTOURS, ZPCS_OUTLINE, ONOFF}),
        rule(178, {HRX, THREED, ZPCS_STYLE, INT}),
        rule(179, {HRX, ZPCS_SORT, ZPCS_POINTS, ONOFF}),
        rule(180, {HRX, ZPCS_HIDE, ZPCS_Y, ZPCS_INPUTS, ONOFF}),
        rule(181, {HRX, ZPCS_HIDE, ZPCS_X, ZPCS_OUTPUTS, ONOFF}),
        rule(182, {HRX, ZPCS_HIDE, ZPCS_Y, ZPCS_OUTPUTS, ONOFF}),
        rule(183, {HRX, ZPCS_HIDE, ZPCS_Z, ZPCS_INPUTS, ONOFF}),
        rule(184, {HRX, ZPCS_GROUP, STRING}),
        rule(185, {HRX, COLOR, INT}),
        rule(186, {HRX, THREED, ZPCS_VIEW, E, E, E}),
        rule(187, {HRX, THREED, SCALE, E, E, E}),
        rule(188, {ZPCS_FUNCTION, INT, STRING, STRING}),
        rule(189, {ZPCS_TITLE, ZPCS_MAIN, STRING}),
        rule(190, {ZPCS_TITLE, ZPCS_MAIN, ZPCS_AUTO}),
        rule(191, {ZPCS_TITLE, ZPCS_SUB, STRING}),
        rule(192, {ZPCS_TITLE, ZPCS_SUB, ZPCS_AUTO}),
        rule(193, {ZPCS_FOOTER, ZPCS_RIGHT, ZPCS_NONE}),
        rule(194, {ZPCS_FOOTER, ZPCS_LEFT, ZPCS_NONE}),
        rule(195, {ZPCS_FOOTER, ZPCS_RIGHT, STRING}),
        rule(196, {ZPCS_FOOTER, ZPCS_LEFT, STRING}),
        rule(197, {RANGE, XAXIS, E, ',', E, INCR, E, ',', E}),
        rule(198, {RANGE, XAXIS, E, ',', E, INCR, E, ',', E, ',', E}),
        rule(199, {RANGE, XAXIS, E, ',', E, INCR, E}),
        rule(200, {RANGE, XAXIS, ZPCS_AUTO}),
        rule(201, {RANGE, YAXIS, E, ',', E, INCR, E, ',', E}),
        rule(202, {RANGE, YAXIS, E, ',', E, INCR, E, ',', E, ',', E}),
        rule(203, {RANGE, YAXIS, E, ',', E, INCR, E}),
        rule(204, {RANGE, YAXIS, ZPCS_AUTO}),
        rule(205, {LABEL, XAXIS, STRING}),
        rule(206, {LABEL, YAXIS, STRING}),
        rule(207, {ZPCS_ZOOM, FROM, E, ',', E, SCALE, E, ',', E}),
        rule(208, {ZPCS_ZOOM, ZPCS_OUT}),
        rule(209, {ZPCS_ZOOM, ZPCS_PREVIOUS}),
        rule(210, {LABEL, STRING, FROM, E, ',', E, COLOR, INT, SCALE, INT}),
        rule(211, {LABEL, STRING, FROM, E, ',', E, COLOR, INT, SCALE, INT, ZPCS_TO, E, ',', E}),
        rule(212, {LABEL, STRING, ZPCS_AUTO, SCALE, INT}),
        rule(213, {LABEL, INT, AT, INT, INT}),
        rule(214, {LABEL, INT, ZPCS_ANGLE, INT}),
        rule(215, {LABEL, ZPCS_OVERLAY, INT, STRING}),
        rule(216, {KEY, ZPCS_ELECTRICAL, AT, INT}),
        rule(217, {KEY, ZPCS_ELECTRICAL, AT, USER, E, ',', E}),
        rule(218, {KEY, CONTOURS, INT, AT, INT}),
        rule(219, {KEY, CONTOURS, INT, AT, USER, E, ',', E}),
        rule(220, {KEY, ZPCS_REGIONS, AT, INT}),
        rule(221, {KEY, ZPCS_REGIONS, AT, USER, E, ',', E}),
        rule(222, {KEY, VECTORS, AT, INT}),
        rule(223, {KEY, VECTORS, AT, USER, E, ',', E}),
        rule(224, {KEY, ZPCS_OVERLAY, AT, INT}),
        rule(225, {KEY, ZPCS_OVERLAY, AT, USER, E, ',', E}),
        rule(226, {KEY, ZPCS_OPAQUE, INT}),
        rule(227, {KEY, APPLY}),
        rule(228, {COLOR, ZPCS_WINDOW, INT}),
        rule(229, {COLOR, ZPCS_BG, INT}),
        rule(230, {COLOR, ZPCS_FG, INT}),
        rule(231, {COLOR, ZPCS_DARK, ZPCS_BORDER, INT}),
        rule(232, {COLOR, LIGHT, ZPCS_BORDER, INT}),
        rule(233, {COLOR, ZPCS_ZOOM, INT}),
        rule(234, {COLOR, ZPCS_GRID, INT}),
        rule(235, {COLOR, ZPCS_MESH, INT}),
        rule(236, {COLOR, ZPCS_EDGES, INT}),
        rule(237, {COLOR, ZPCS_CUTLINE, INT}),
        rule(238, {COLOR, ZPCS_JUNCTIONS, INT}),
        rule(239, {COLOR, ZPCS_ELECTRODES, INT}),
        rule(240, {COLOR, ZPCS_OUTLINE, INT}),
        rule(241, {LOG, LABEL, INT}),
        rule(242, {ZPCS_MARK, ZPCS_FREQUENCY, INT}),
        rule(243, {ZPCS_MARK, ZPCS_OVERLAY, INT}),
        rule(244, {ZPCS_GRAPH, ZPCS_WIDTH, INT, INT}),
        rule(245, {SEQUENCE, ZPCS_SIZE, INT}),
        rule(246, {SEQUENCE, ZPCS_WIDTH, INT}),
        rule(247, {LOG, ZPCS_ZERO, E}),
        rule(248, {SEQUENCE, ZPCS_MARK, INT, INT}),
        rule(249, {ZPCS_EVAL, E}),
        rule(277, {ZPCS_QUIT}),
        rule(278, {ZPCS_COMMENT}),
    };
}

} // namespace

// Gives the one shared table by reference. Callers may keep references to its rows, as nothing
// changes the vector once it is built.
const std::vector<ZpcsRule>& zpcs_statementRules()
{
    // A function-local static is built during the first call, exactly once even if several threads
    // arrive together.
    static const std::vector<ZpcsRule> rules = buildRules();
    return rules;
}

// Walks through the table to the row with this number and names it by its first symbol, so rules
// 73 to 88 all give the same word. Callers must be ready for null, which is the answer for 0 and
// for expression rules such as 256.
const char* zpcs_statementWord(int rule)
{
    for (const ZpcsRule& r : zpcs_statementRules()) {
        if (r.number != rule)
            continue;
        if (r.symbols[0] == ZPCS_COMMENT)
            return "#";
        // Each row has at least one symbol and begins with a fixed word, so the first symbol can
        // be read and looked up without a length check.
        return zpcs_keywordSpelling(r.symbols[0]);
    }
    return nullptr;
}

// Maps a function keyword to the case of zpcs_expressionValue that computes it: ZPCS_SQRT gives
// 264, which takes the square root or fails for a negative operand. Rules 252 to 258, the
// arithmetic operators, negation and the unchanged value, have no keyword and are not returned.
int zpcs_functionRule(int token)
{
    switch (token) {
    case ZPCS_ABS: return 259;
    case ZPCS_SIGN: return 260;
    // The same token is the scale word in rows such as 136 and opens rules 241 and 247, so a
    // result other than 0 does not prove that a function call follows. As a function it is the
    // natural logarithm; base 10 has its own token.
    case ZPCS_LOG: return 261;
    case ZPCS_EXP: return 262;
    case ZPCS_LOG10: return 263;
    case ZPCS_SQRT: return 264;
    case ZPCS_SIN: return 265;
    case ZPCS_COS: return 266;
    case ZPCS_TAN: return 267;
    case ZPCS_ASIN: return 268;
    case ZPCS_ACOS: return 269;
    case ZPCS_ATAN: return 270;
    case ZPCS_HYPOT: return 271;
    case ZPCS_MAG: return 272;
    case ZPCS_SINH: return 273;
    case ZPCS_COSH: return 274;
    // ZPCS_MAX and ZPCS_MIN are also statement words: in rule 80 the token names the setting, and
    // the expression after it may itself begin with ZPCS_MAX.
    case ZPCS_MAX: return 275;
    case ZPCS_MIN: return 276;
    default: return 0;
    }
}

// Derives the operand count from the rule number instead of keeping a second list of tokens, so a
// function added to the switch above is known here too.
int zpcs_functionArity(int token)
{
    const int r = zpcs_functionRule(token);
    // Without this exit a token that is no function would reach the last test and count as having
    // one operand.
    if (r == 0)
        return 0;
    // Two operands belong to 271, 272, 275 and 276; sinh and cosh at 273 and 274 lie between them
    // and take one. ZPCS_COSH gives 274 and so 1, ZPCS_MIN gives 276 and so 2. The upper test is
    // open, so a function numbered above 276 would count as having two.
    return (r >= 271 && r <= 272) || r >= 275 ? 2 : 1;
}

// Decides from a single token, without reading further. No row of the table names ZPCS_FLOAT, so a
// decimal number can enter a statement only where its row has E. A leading plus sign is not
// accepted. ZPCS_AUTO gives false, which tells rule 79 from the expression in rule 80.
bool zpcs_startsExpression(int token)
{
    return token == ZPCS_INT || token == ZPCS_FLOAT || token == '-' || token == '(' ||
           zpcs_functionRule(token) != 0;
}

} // namespace Zp2d
