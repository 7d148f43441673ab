#pragma once
// The user's graph functions, impurity functions and macros: one class-wide
// store for the life of the process, the operations that change it, how a
// function's quantity enters the quantity registries, the per-user
// definitions file that keeps the macros, and the evaluation of functions
// into new quantities of loaded data sets. The Functions dialog derives from
// this class; other code builds one on the stack, never shown, to reach the
// store and the evaluation.

#include <zp2d/qtzpktf/displayrecords.h>

#include <framework/xmlsetfile/setfilelimits.h>

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace Zp2d {

class CommandView;

struct UserFunction {
    QString name;
    QString definition; // an expression of the command language, macros allowed
    QString units;
};

struct UserMacro {
    QString name;
    QString definition;
};

enum FunctionType : int { Impurity = 0, Graph = 1 };

// The values of one quantity of a data set around the point being evaluated.
struct QuantitySample {
    QString name; // in normal form
    double value = 0.0;
    double prev = 0.0;
    double next = 0.0;
};

// Electrical id of graph function i: kFirstGraphFunctionId + i (from the
// display records); impurity id of impurity function i:
// kFirstImpurityFunctionId - i.
constexpr int kFirstImpurityFunctionId = -100;
// Each list keeps at most this many functions: a 2D set file saves them all,
// and its reader takes as many of each kind, so a saved file loads back.
constexpr int kMaxUserFunctions = Zp5d::kUserFunctionsPerKind;
// A macro still present after this many replacements feeds itself.
constexpr int kMaxMacroReplacements = 501;
// An expansion longer than this comes from a macro that multiplies itself; it
// is aborted like one that never ends, before it can exhaust memory.
constexpr int kMaxExpandedLength = 1 << 16;
// Lines of the definitions file are read in pieces of at most this many
// bytes, line feed included.
constexpr int kMaxDefinitionsLine = 511;

// Information boxes of the store go through this sink (title, text, parent);
// tests install one that records them. Null restores the message box.
using FunctionMessageSink = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

class FunctionStore {
public:
    // The view decides the current function type: Graph for an xy graph,
    // Impurity otherwise (also without a view).
    explicit FunctionStore(CommandView* view = nullptr);
    virtual ~FunctionStore();
    FunctionStore(const FunctionStore&) = delete;
    FunctionStore& operator=(const FunctionStore&) = delete;

    // The class-wide store; each counter equals its list's length.
    static std::vector<UserFunction> graphFunctions;
    static std::vector<UserFunction> impurityFunctions;
    static std::vector<UserMacro> userMacros;
    static int graphFunctionCount;
    static int impurityFunctionCount;
    static int macroCount;
    static FunctionType currentFunctionType;

    // Inserts or replaces a macro (its definition's line feeds become blanks,
    // in place); the matched entry's index, or 1 for an empty name or text.
    int setMacro(const QString& oldName, UserMacro& macro);
    void removeMacro(int row);
    // Type 0 the impurity list, any other the graph list. An index at the
    // length (or beyond it) appends and registers the function's quantity;
    // 1, or 0 when the list is full (kMaxUserFunctions) and nothing changed.
    int setFunction(int type, int index, const UserFunction& function);
    // How long the list of the type would be once setFunction had stored
    // each of the functions, the i-th at index i (as Apply stores its table).
    static int lengthAfter(int type, const std::vector<UserFunction>& functions);
    // Why a full list takes no more functions of its type.
    static QString fullListText(int type);
    // Removes function index of the list of the current function type and
    // its quantity from the registries; the plots keep what they show.
    void removeFunction(int index);
    QString functionName(int type, int index) const;
    QString functionDefinition(int type, int index) const;
    QString functionUnits(int type, int index) const;

    // "%1/.config/korvane/zpfunctions" in the home directory, or
    // "zpfunctions" in the current directory without one.
    static QString definitionsFilePath();
    // Replaces the file only once it is written whole; false (reported, the
    // old file kept) when it could not be.
    bool saveDefinitions();
    void loadDefinitions();

    // The definition of a function with its macros expanded, longest names
    // first; empty for an empty definition or an aborted expansion.
    QString expandMacros(int type, int index);
    // Evaluate a function, expanded, over one bias set of a slot (graph) or
    // over every node record of a slot (impurity); 0 or the failing status.
    int evalGraphFunction(int slot, int biasSet, int index, const QString& text);
    int evalImpurityFunction(int slot, int index, const QString& text);
    // Shows why an evaluation failed, when this object is a shown dialog.
    int reportEvalError(int type, int index, int status);
    static QString evalErrorText(int type, int index, int status);
    QString functionDisplayName(int type, int index) const;

    // White space removed, lower case, outside ASCII made unusable.
    static QString normalizeText(const QString& text);
    // The plain expression of one point: derivatives, neighbours and
    // quantity names replaced by numbers.
    QString substitutePoint(const QString& normalised, const std::vector<QuantitySample>& samples, int count,
                            int point, int slot);
    double evaluateExpression(const QString& expression, int* status);

    static void setMessageSink(FunctionMessageSink sink);

protected:
    // The dialog answers these; a store without one is never shown.
    virtual bool isShown() const { return false; }
    virtual QWidget* messageParent() const { return nullptr; }
    // The dialog refills its macro and function tables after a load.
    virtual void fillTables() {}

    void inform(QWidget* parent, const QString& title, const QString& text) const;

private:
    QString m_work; // the text a point is being rewritten in
};

} // namespace Zp2d
