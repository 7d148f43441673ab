/*
 * Builds expressions that read a node set's quantity columns, and works out donor, acceptor, net,
 * total and absolute net doping from whatever columns exist. buildDerivedDoping first derives what
 * it can from the summary columns and marks those targets settled, then sums the species columns
 * into the targets still pending. An expression is a linked list with its newest term first, so
 * evaluation runs in the reverse of the order in which terms were pushed. Terms hold column
 * positions, so the expressions fit only the column layout they were built from.
 */
#include <structuredb/kdb_deriveddoping.h>

#include <structuredb/kdb_nodes.h>

#include <utility/dw_maps.h>
#include <utility/dw_thread.h>

#include <atomic>
#include <cmath>

KDBDerivedExpression::KDBDerivedExpression(const KDBDerivedExpression& other)
{
    *this = other;
}

KDBDerivedExpression& KDBDerivedExpression::operator=(const KDBDerivedExpression& other)
{
    // Without this test clear would delete the very terms about to be copied.
    if (&other == this)
        return *this;
    clear();
    m_head.operation = other.m_head.operation;
    m_head.argument = other.m_head.argument;
    KDBDerivedTerm* tail = &m_head;
    for (const KDBDerivedTerm* t = other.m_head.next; t; t = t->next) {
        // Appending at the tail keeps the order, which matters: an absolute value taken before the
        // last addition gives another result.
        tail->next = new KDBDerivedTerm{t->operation, t->argument, nullptr};
        tail = tail->next;
    }
    return *this;
}

KDBDerivedExpression::~KDBDerivedExpression()
{
    clear();
}

void KDBDerivedExpression::clear()
{
    KDBDerivedTerm* t = m_head.next;
    while (t) {
        // Read before the delete, as the term is gone afterwards; the head is a member and is only
        // reset.
        KDBDerivedTerm* next = t->next;
        delete t;
        t = next;
    }
    m_head = KDBDerivedTerm();
}

// The newest term lives in the head itself and the former head moves to a heap term behind it, so
// the first term pushed is applied last. Pushing Absolute, then column 4, then column 1 evaluates
// as |value 1 + value 4|.
void KDBDerivedExpression::push(int32_t operation, int32_t argument)
{
    if (!isEmpty())
        m_head.next = new KDBDerivedTerm{m_head.operation, m_head.argument, m_head.next};
    m_head.operation = operation;
    m_head.argument = argument;
}

namespace {

enum Species { None, Donor, Acceptor };

// Each inactive id here is a key in pairingTable and each active id a value there; an id added to
// one without the other would let a chemical column and its active form both be counted.
Species speciesOf(int32_t q, bool* active)
{
    switch (q) {
    case 2: case 3: case 4: case 43: *active = false; return Donor;
    case 34: case 152: case 153: case 154: *active = true; return Donor;
    case 5: case 40: case 42: case 130: case 131: case 132: *active = false; return Acceptor;
    case 30: case 33: case 36: case 38: case 133: case 151: *active = true; return Acceptor;
    default: *active = false; return None;
    }
}

const DW_IdPairMap& pairingTable()
{
    // Made on first use and then shared by all threads; the acquire load lets later calls read the
    // filled table without the lock.
    static std::atomic<DW_IdPairMap*> table{nullptr};
    DW_IdPairMap* t = table.load(std::memory_order_acquire);
    if (t)
        return *t;
    DW_GlobalLockGuard guard;
    // Another thread may have built the table while this one waited, so look again; the lock
    // already gives the ordering.
    t = table.load(std::memory_order_relaxed);
    if (!t) {
        t = new DW_IdPairMap();
        const int32_t pairs[][2] = {{132, 36}, {130, 38}, {90, 91},  {5, 151},   {42, 33},  {40, 30},
                                    {2, 153},  {3, 152},  {4, 154},  {43, 34},   {131, 133}};
        for (const auto& p : pairs) {
            DW_IdPairCell cell;
            cell.key = p[0];
            cell.value = p[1];
            t->insertOrAssign(cell);
        }
        // Published only after the last pair is in, so a reader without the lock cannot meet a
        // half-filled table.
        table.store(t, std::memory_order_release);
    }
    return *t;
}

// The five summary quantities and their state during a build.
enum Target { DonorConc, AcceptorConc, NetDoping, TotalDoping, AbsNetDoping, Targets };
// Indexed by Target, so the order must follow the enum.
const int32_t targetIds[Targets] = {71, 72, 115, 149, -2};

} // namespace

// Gives -1 for an id without a pair; for example 2 gives 153.
int32_t KDBDerivedDoping::activeForm(int32_t chemical)
{
    const DW_IdPairMap& t = pairingTable();
    const DW_FindResult r = t.find(chemical);
    return r.notFound ? -1 : t.at(r.index)->value;
}

// The result points into derivedQuantities, so it must not be kept across a build, which clears
// that map.
const KDBDerivedExpression* KDBDerivedDoping::find(int32_t id) const
{
    const DW_FindResult r = derivedQuantities.find(id);
    return r.notFound ? nullptr : &derivedQuantities.at(r.index)->expression;
}

void KDBDerivedDoping::buildDerivedDoping(KDBNodes& nodes)
{
    pairingTable();
    derivedQuantities.clear();
    auto entry = [this](int32_t id) -> KDBDerivedExpression& { return derivedQuantities.findOrInsert(id)->expression; };

    bool column[Targets] = {};
    int32_t at[Targets] = {-1, -1, -1, -1, -1};
    bool settled[Targets] = {}; // derived or ruled out by the steps below
    int32_t donors = 0, acceptors = 0, actives = 0;
    bool absActivePresent = false;
    for (int32_t j = 0; j < nodes.columns.count(); ++j) {
        const int32_t q = nodes.columns[j];
        // Every column gets an entry, which is how the species loop later sees that an active form
        // is present. Two columns with one id add up here, while at keeps just the first.
        entry(q).addColumn(j);
        bool active = false;
        const Species s = speciesOf(q, &active);
        if (s == Donor)
            ++donors;
        if (s == Acceptor)
            ++acceptors;
        if (s != None && active)
            ++actives;
        for (int t = 0; t < Targets; ++t)
            if (q == targetIds[t] && !column[t]) {
                column[t] = true;
                at[t] = j;
            }
        if (q == 71)
            ++donors;
        if (q == 72)
            ++acceptors;
        if (q == -3)
            absActivePresent = true;
    }
    // Net active doping gives its absolute value, unless the file has that column itself.
    for (int32_t j = 0; j < nodes.columns.count() && !absActivePresent; ++j) {
        if (nodes.columns[j] != 150)
            continue;
        KDBDerivedExpression e;
        // Pushed first so that it is applied last, to the column's value.
        e.absolute();
        e.addColumn(j);
        entry(-3) = e;
    }

    auto pending = [&](Target t) { return !column[t] && !settled[t]; };
    // Starts the target from an empty expression and settles it, so the species loop adds nothing
    // to it.
    auto derive = [&](Target t) -> KDBDerivedExpression& {
        settled[t] = true;
        KDBDerivedExpression& e = entry(targetIds[t]);
        e = KDBDerivedExpression();
        return e;
    };
    auto ruleOut = [&](std::initializer_list<Target> targets) {
        for (Target t : targets)
            if (pending(t))
                settled[t] = true;
    };
    // These tell what the file itself holds; targets derived below do not change them.
    const bool D = column[DonorConc], A = column[AcceptorConc], N = column[NetDoping], T = column[TotalDoping];
    const int32_t d = at[DonorConc], a = at[AcceptorConc], n = at[NetDoping], t = at[TotalDoping];

    if (!D) {
        if (N && T) {
            // Net is D - A and total is D + A, so their sum is 2D: with D = 5 and A = 2, (7 + 3) /
            // 2 = 5. The halving is pushed first to act on the whole sum.
            KDBDerivedExpression& e = derive(DonorConc);
            e.halve();
            e.addColumn(n);
            e.addColumn(t);
        } else if (N && A) {
            KDBDerivedExpression& e = derive(DonorConc);
            e.addColumn(n);
            e.addColumn(a);
            // Total is N + 2A, here 3 + 4 = 7. T is false in this branch, so no column is
            // overridden.
            KDBDerivedExpression& total = derive(TotalDoping);
            total.addColumn(n);
            total.addColumn(a);
            total.addColumn(a);
        } else if (T && A) {
            KDBDerivedExpression& e = derive(DonorConc);
            e.addColumn(t);
            e.subtractColumn(a);
            // Net is T - 2A, here 7 - 4 = 3.
            KDBDerivedExpression& net = derive(NetDoping);
            net.addColumn(t);
            net.subtractColumn(a);
            net.subtractColumn(a);
            if (!column[AbsNetDoping]) {
                KDBDerivedExpression& abs = derive(AbsNetDoping);
                abs.absolute();
                abs.addColumn(t);
                abs.subtractColumn(a);
                abs.subtractColumn(a);
            }
        } else if (donors == 0) {
            // With no donor column at all, sums would hold acceptors alone, so these targets get
            // no expression.
            ruleOut({DonorConc, NetDoping, TotalDoping, AbsNetDoping});
        }
    }
    if (!A) {
        if (N && T) {
            KDBDerivedExpression& e = derive(AcceptorConc);
            e.halve();
            e.addColumn(t);
            e.subtractColumn(n);
        } else if (D && N) {
            KDBDerivedExpression& e = derive(AcceptorConc);
            e.addColumn(d);
            e.subtractColumn(n);
            if (pending(TotalDoping)) {
                // Total is 2D - N, here 10 - 3 = 7.
                KDBDerivedExpression& total = derive(TotalDoping);
                total.addColumn(d);
                total.addColumn(d);
                total.subtractColumn(n);
            }
        } else if (D && T) {
            KDBDerivedExpression& e = derive(AcceptorConc);
            e.addColumn(t);
            e.subtractColumn(d);
            if (pending(NetDoping)) {
                // Net is 2D - T, here 10 - 7 = 3.
                KDBDerivedExpression& net = derive(NetDoping);
                net.addColumn(d);
                net.addColumn(d);
                net.subtractColumn(t);
            }
            if (pending(AbsNetDoping)) {
                KDBDerivedExpression& abs = derive(AbsNetDoping);
                abs.absolute();
                abs.addColumn(d);
                abs.addColumn(d);
                abs.subtractColumn(t);
            }
        } else if (acceptors == 0) {
            ruleOut({AcceptorConc, NetDoping, TotalDoping, AbsNetDoping});
        }
    }
    if (pending(AbsNetDoping)) {
        // Not made through derive, which would settle it: without a net column it stays pending,
        // and the loop below pushes its terms in front of the absolute value, which is still
        // applied last.
        KDBDerivedExpression& abs = entry(-2);
        abs = KDBDerivedExpression();
        abs.absolute();
        if (N) {
            abs.addColumn(n);
            settled[AbsNetDoping] = true;
        }
    }

    for (int32_t j = 0; j < nodes.columns.count(); ++j) {
        const int32_t q = nodes.columns[j];
        bool active = false;
        const Species s = speciesOf(q, &active);
        // A chemical column is skipped when its active form is also a column, so a dopant counts
        // once: with 2 and 153 present only 153 is summed. Without the active form the chemical
        // column counts.
        if (s != None && !active && actives > 0) {
            const int32_t form = activeForm(q);
            if (form >= 0 && find(form))
                continue;
        }
        auto add = [&](Target target) {
            if (pending(target))
                entry(targetIds[target]).addColumn(j);
        };
        auto subtract = [&](Target target) {
            if (pending(target))
                entry(targetIds[target]).subtractColumn(j);
        };
        if (s == Donor) {
            add(DonorConc);
            add(NetDoping);
            add(AbsNetDoping);
            add(TotalDoping);
        } else if (s == Acceptor) {
            add(AcceptorConc);
            add(TotalDoping);
            subtract(NetDoping);
            subtract(AbsNetDoping);
        } else if (q == 71) {
            // With only columns 71 = 5 and 72 = 2, this loop gives net 5 - 2 = 3 and total 7.
            add(NetDoping);
            add(AbsNetDoping);
            add(TotalDoping);
        } else if (q == 72) {
            subtract(NetDoping);
            subtract(AbsNetDoping);
            add(TotalDoping);
        }
    }
    // Cleared last, when the expressions match the columns.
    nodes.columnsChanged = 0;
}

// Gives 0 for a missing expression, node or value array. A column beyond the node's values adds
// nothing, and a zero divisor leaves the result unchanged.
double KDBDerivedDoping::evaluateDerivedValue(const KDBDerivedExpression* expression, const KDBNode* node)
{
    if (!expression || !node || !node->values)
        return 0.0;
    const int32_t n = node->valueCount();
    double result = 0.0;
    for (const KDBDerivedTerm* t = &expression->head(); t; t = t->next) {
        switch (t->operation) {
        case KDBDerivedTerm::AddColumn:
            if (t->argument >= 0 && t->argument < n)
                result += node->values[t->argument];
            break;
        case KDBDerivedTerm::SubtractColumn:
            if (t->argument >= 0 && t->argument < n)
                result -= node->values[t->argument];
            break;
        case KDBDerivedTerm::Absolute: result = std::fabs(result); break;
        case KDBDerivedTerm::Divide:
            if (t->argument != 0)
                result /= static_cast<uint32_t>(t->argument);
            break;
        default: break;
        }
    }
    return result;
}
