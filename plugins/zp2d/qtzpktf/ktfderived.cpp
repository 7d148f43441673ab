// Node quantities the plots offer for every converted structure although the
// file need not store them: the doping sums, placeholders for the user
// impurity functions, and the total current densities.

#include <zp2d/qtzpktf/ktffile.h>

#include <algorithm>

namespace {

// Node quantity ids read and added here.
constexpr int kNetDoping = 115;
// The two doping sums below can each come from the species ids or from ids 71 and 72, but both
// routes write to the same result id.
constexpr int kTotalDoping = 149;
constexpr int kNetActiveDoping = 150;
constexpr int kDonorConc = 71;
constexpr int kAcceptorConc = 72;
// Placeholder ids count downwards from here, so three user functions get -100, -101 and -102.
constexpr int kFirstUserFunction = -100;

bool isChemicalDonor(int q)
{
    return q == 2 || q == 3 || q == 4;
}
bool isChemicalAcceptor(int q)
{
    return q == 5 || q == 130 || q == 131 || q == 132;
}
bool isActiveDonor(int q)
{
    return q == 152 || q == 153 || q == 154;
}
bool isActiveAcceptor(int q)
{
    return q == 36 || q == 38 || q == 133 || q == 151;
}

bool contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Every record gets exactly one value per quantity id before values are
// appended, so appended positions line up with the ids.
void alignValues(KTFStructure& s, size_t count)
{
    // Only short records grow, and the new places hold 0.0, so a quantity that a record lacks adds
    // nothing to a sum.
    for (auto& records : s.nodeValues)
        for (KTFNodeValues& r : records)
            if (r.values.size() < count)
                r.values.resize(count, 0.0);
}

// Links one appended column to its rule. The position is an index into the id list and equally
// into each record's values.
struct Sum {
    int kind;        // which rule of the sums
    size_t position; // of the appended column
};

enum SumKind { NetFromSpecies, TotalFromSpecies, NetActive, NetFromD, TotalFromD };

// Gives the signed share of one stored value in one sum. The sign depends on the rule: the species
// and active nets count acceptors as positive, while NetFromD counts donors as positive. With id 5
// at 3e17 and id 2 at 1e17, NetFromSpecies adds up to 2e17 and TotalFromSpecies to 4e17. An id
// outside the rule's sets gives 0.0, so callers can pass every column without filtering.
double contribution(int kind, int q, double x)
{
    switch (kind) {
    case NetFromSpecies:
        return isChemicalAcceptor(q) ? x : isChemicalDonor(q) ? -x : 0.0;
    case TotalFromSpecies:
        return isChemicalAcceptor(q) || isChemicalDonor(q) ? x : 0.0;
    case NetActive:
        return isActiveAcceptor(q) ? x : isActiveDonor(q) ? -x : 0.0;
    case NetFromD:
        return q == kDonorConc ? x : q == kAcceptorConc ? -x : 0.0;
    case TotalFromD:
        return q == kDonorConc || q == kAcceptorConc ? x : 0.0;
    default:
        return 0.0;
    }
}

} // namespace

// Works in two passes: the id list alone decides which columns to append, then every node record
// is widened and the sums are filled in. Ids and values must grow together, because a value is
// found only by the position of its id.
void ktf_adddopingquantities(KTFStructure* s)
{
    const KTFConversionServices& services = ktf_conversionservices();
    const int userFunctions = services.impurityFunctionCount ? std::max(services.impurityFunctionCount(), 0) : 0;
    std::vector<int>& ids = s->quantityIds;
    // Taken before anything is appended: a data set without any quantities gets no placeholder
    // columns.
    const bool wasEmpty = ids.empty();
    // Marks the end of the stored columns. The sums read only below it.
    const size_t original = ids.size();

    bool C = false;
    bool A = false;
    bool D = false;
    for (int q : ids) {
        C = C || isChemicalDonor(q) || isChemicalAcceptor(q);
        A = A || isActiveDonor(q) || isActiveAcceptor(q);
        D = D || q == kDonorConc || q == kAcceptorConc;
    }
    // Donor and acceptor concentrations take precedence over the species.
    if ((C || A) && D) {
        // Ids 2, 5 and 71 together therefore give only the sums from 71 and 72. This also keeps
        // the two routes from appending 115 or 149 twice.
        C = false;
        A = false;
    }
    bool netFromSpecies = C;
    bool totalFromSpecies = C;
    bool netActive = A;
    bool netFromD = D;
    bool totalFromD = D;
    // A sum the file already stores is kept as it is, and each sum is checked separately: ids 2, 5
    // and 115 still gain 149.
    if (contains(ids, kNetDoping))
        netFromSpecies = netFromD = false;
    if (contains(ids, kTotalDoping))
        totalFromSpecies = totalFromD = false;
    if (contains(ids, kNetActiveDoping))
        netActive = false;

    std::vector<Sum> sums;
    auto append = [&](bool on, int id, int kind) {
        if (!on)
            return;
        // The size before the push is the index of the new column. With ids 2 and 5 stored, 115
        // goes to position 2, 149 to position 3, and the placeholders follow from position 4.
        sums.push_back({kind, ids.size()});
        ids.push_back(id);
    };
    append(netFromSpecies, kNetDoping, NetFromSpecies);
    append(totalFromSpecies, kTotalDoping, TotalFromSpecies);
    append(netActive, kNetActiveDoping, NetActive);
    append(netFromD, kNetDoping, NetFromD);
    append(totalFromD, kTotalDoping, TotalFromD);
    if (!wasEmpty)
        for (int k = 0; k < userFunctions; ++k)
            ids.push_back(kFirstUserFunction - k);
    if (ids.size() == original)
        return;

    // The summing loop below reads every position under the original count, so short records must
    // be filled up first.
    alignValues(*s, original);
    for (auto& records : s->nodeValues) {
        for (KTFNodeValues& r : records) {
            // Makes room for the sums and also gives the placeholder columns their 0.0, which
            // nothing here changes afterwards.
            r.values.resize(ids.size(), 0.0);
            for (const Sum& sum : sums) {
                double total = 0.0;
                for (size_t j = 0; j < original; ++j)
                    total += contribution(sum.kind, ids[j], r.values[j]);
                r.values[sum.position] = total;
            }
        }
    }
}

// Each total is the sum of its two component columns. One component is enough, the total then
// being equal to it, and a total whose components are both absent is left alone even if the file
// stores it.
void ktf_addcurrenttotals(KTFStructure* s)
{
    // The position is -1 until the total's own id is found in the list or appended to it.
    struct Total {
        int id;
        int first;
        int second;
        bool present = false;
        int position = -1;
    };
    Total totals[3] = {{222, 220, 221}, {226, 224, 225}, {610, 611, 612}};
    std::vector<int>& ids = s->quantityIds;
    for (size_t j = 0; j < ids.size(); ++j) {
        for (Total& t : totals) {
            if (ids[j] == t.first || ids[j] == t.second)
                t.present = true;
            if (ids[j] == t.id)
                t.position = int(j);
        }
    }
    // Components are looked for only among the ids present before the totals are appended.
    const size_t n = ids.size();
    for (Total& t : totals) {
        // A total that is already listed keeps its column. With ids 220 and 221 alone, 222 is
        // appended at position 2.
        if (t.present && t.position < 0) {
            t.position = int(ids.size());
            ids.push_back(t.id);
        }
    }
    if (!totals[0].present && !totals[1].present && !totals[2].present)
        return;
    for (auto& records : s->nodeValues) {
        for (KTFNodeValues& r : records) {
            if (r.values.size() < ids.size())
                r.values.resize(ids.size(), 0.0);
            for (const Total& t : totals) {
                if (!t.present)
                    continue;
                double sum = 0.0;
                for (size_t j = 0; j < n; ++j)
                    if (ids[j] == t.first || ids[j] == t.second)
                        sum += r.values[j];
                // Overwrites a stored total too, so the column agrees with its components: 220 at
                // 1.5 and 221 at 0.5 give 2.0.
                r.values[size_t(t.position)] = sum;
            }
        }
    }
}
