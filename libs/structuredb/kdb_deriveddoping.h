#pragma once
// Derived doping quantities: from whichever impurity and doping columns a
// node set has, a small linear expression over a node's column values for
// "Donor Conc" (71), "Acceptor Conc" (72), "Net Doping" (115), "Total Doping"
// (149), "Abs Net Doping" (-2) and "Abs Net Active Doping" (-3), besides one
// identity entry per column id. Kept as a companion of the node set: the
// plug-ins rebuild it when the node set's columnsChanged flag is set.

#include <utility/dw_orderedmap.h>

#include <cstdint>

class KDBNode;
class KDBNodes;

struct KDBDerivedTerm {
    enum : int32_t { Empty = 0, AddColumn = 1, SubtractColumn = 2, Absolute = 3, Divide = 4 };
    int32_t operation = Empty;
    int32_t argument = -1;
    KDBDerivedTerm* next = nullptr;
};

// A list of terms, the head held by value; a new term goes in front, so the
// term pushed first is applied last.
class KDBDerivedExpression {
public:
    KDBDerivedExpression() = default;
    KDBDerivedExpression(const KDBDerivedExpression& other);
    KDBDerivedExpression& operator=(const KDBDerivedExpression& other);
    ~KDBDerivedExpression();

    void push(int32_t operation, int32_t argument);
    void addColumn(int32_t column) { push(KDBDerivedTerm::AddColumn, column); }
    void subtractColumn(int32_t column) { push(KDBDerivedTerm::SubtractColumn, column); }
    void absolute() { push(KDBDerivedTerm::Absolute, -1); }
    void halve() { push(KDBDerivedTerm::Divide, 2); }

    const KDBDerivedTerm& head() const { return m_head; }
    bool isEmpty() const { return m_head.operation == KDBDerivedTerm::Empty; }

private:
    void clear();
    KDBDerivedTerm m_head;
};

struct KDBDerivedCell {
    using Key = int32_t;
    int32_t key = 0;
    KDBDerivedExpression expression;
    static int compareKeys(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }
};

class KDBDerivedDoping {
public:
    // Rebuilds the expressions from the node set's columns and clears its
    // columnsChanged flag.
    void buildDerivedDoping(KDBNodes& nodes);
    // The value of an expression at a node; 0 without an expression or values.
    static double evaluateDerivedValue(const KDBDerivedExpression* expression, const KDBNode* node);

    uint32_t count() const { return derivedQuantities.count; }
    int32_t idAt(uint32_t i) const { return derivedQuantities.at(i)->key; }
    const KDBDerivedExpression& expressionAt(uint32_t i) const { return derivedQuantities.at(i)->expression; }
    // The expression of a quantity id, or null.
    const KDBDerivedExpression* find(int32_t id) const;

    DW_OrderedMap<KDBDerivedCell> derivedQuantities;

    // The chemical species paired with its active form (process-wide).
    static int32_t activeForm(int32_t chemical);
};
