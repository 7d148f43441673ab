#pragma once
// The entry through which the 2D plug-in runs command-language text, and the
// state its statements share. Response-surface models, coordinate shifts,
// user functions and legacy set files each build a QtZpCs around a call of
// zpcs_eval and read back a value or a status. The state is process-wide:
// GUI thread only, one evaluation at a time (an evaluation started by a
// statement of another one runs inside it and hands the outer state back).

#include <zp2d/cmdlang/commandseams.h>
#include <zp2d/cmdlang/scratchdisplay.h>

#include <QString>

#include <vector>

namespace Zp2d {

// zpcs_eval's tags: a value counts only after its tag.
constexpr int kZpcsTagText = 1000;
constexpr int kZpcsTagEcho = 1004;
constexpr int kZpcsTagResult = 1006;

// Status codes of an evaluation.
enum ZpcsStatus : int {
    ZpcsSuccess = 0,
    ZpcsSyntaxError = -1002,
    ZpcsDivisionByZero = -1008,
    ZpcsNegativeRoot = -1010,
    ZpcsAsinDomain = -1011,
    ZpcsAcosDomain = -1012,
    ZpcsQuit = -1099,
};

// Evaluations started from inside an evaluation (a zoom recomputing the
// coordinate shifts of its plot) nest at most this deep; a deeper one fails
// with -1002, so a formula can never recurse without bound.
constexpr int kZpcsMaxNesting = 4;

// The shared command state.
extern char* zpcs_text;
extern int zpcs_status;
extern double* zpcs_resultSlot;
extern int zpcs_echo;
extern CommandView* zpcs_targetView;
extern Scratch::DisplaySet zpcs_display;

// Runs the text (tag1 1000) and returns its status; each eval statement
// stores its value through result (tag2 1006). tag3 1004 sets the echo flag.
int zpcs_eval(int tag1, const char* text, int tag2, double* result, int tag3, int echo);
// Parses zpcs_text; the parser's result.
int zpcs_parse_string();
// The rules of the statements that zpcs_eval would run for the text, in
// order, split as it splits them (at ';', up to a syntax error), without
// running any; the command state is left as it was. passedOver, when given,
// tells whether the run would pass over text that is no statement (from a
// syntax error, or past the parser's stack bound, to the end).
std::vector<int> zpcs_statementsOf(const char* text, bool* passedOver = nullptr);
// Re-initialises the scratch display records that statement groups start
// from; returns 1.
int zpcs_reset();

// The evaluator object: its construction resets the command state, its
// destruction clears the target view. Built on the stack around each call.
class QtZpCs {
public:
    QtZpCs();
    virtual ~QtZpCs();
    QtZpCs(const QtZpCs&) = delete;
    QtZpCs& operator=(const QtZpCs&) = delete;
};

// The step every caller takes after zpcs_eval: a target view whose painting
// is not suspended is flagged for a repaint.
void zpcs_repaintTarget();

// One formula through the whole calling sequence: "eval <formula>\n" in
// Latin-1 under a fresh QtZpCs, echo off. The value is written only when the
// status is 0. A formula holding a line break or ';' is refused with -1002:
// it could run further statements.
int zpcs_evalFormula(const QString& formula, double* value);

} // namespace Zp2d
