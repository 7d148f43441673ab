// The slot material list, net doping and junction search. Cut nodes outside
// every region have empty value lists, and slots may be reloaded under a
// caller that still holds node numbers, so every index is checked.

#include <zp2d/graphics/slotmaterials.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Material class of the semiconductors, the only materials with junctions.
constexpr int kSemiconductorClass = 2;

// A non-null result also proves that the structure exists and the node is in range, which both
// callers rely on when they use the slot afterwards. The pointer leads into the slot's own lists,
// so it must not be kept across a change to them.
const KTFNodeValues* firstEntry(const KTFStructure* s, int node)
{
    if (!s || node < 0 || size_t(node) >= s->nodeValues.size() || s->nodeValues[size_t(node)].empty())
        return nullptr;
    return &s->nodeValues[size_t(node)].front();
}

} // namespace

void ktf_collectmaterials(KTFStructure* slot)
{
    if (!slot)
        return;
    std::vector<int> ids;
    std::unordered_set<int> listed;
    // The set answers whether an id was seen, the vector keeps the order: materials 3, 1, 3 give
    // the list 3, 1 and a count of 2.
    auto note = [&](int id) {
        if (listed.insert(id).second)
            ids.push_back(id);
    };
    if (!slot->regions.empty()) {
        for (const KTFRegion& r : slot->regions)
            note(r.material);
    } else {
        for (const auto& records : slot->nodeValues)
            for (const KTFNodeValues& n : records)
                note(n.material);
    }
    if (ids.empty())
        return;
    slot->materialIds = ids;
    slot->materialCount = int(ids.size());
}

double ktf_netdoping(int slotIndex, int node)
{
    const KTFStructure* s = ktf_slot(slotIndex);
    const KTFNodeValues* entry = firstEntry(s, node);
    if (!entry)
        return 0.0;
    const std::vector<int>& ids = s->quantityIds;
    // An id's position in quantityIds is also its position in each entry's values. A listed
    // quantity whose value is missing from a short entry counts as present but reads 0.
    auto column = [&ids](int id) {
        const auto it = std::find(ids.begin(), ids.end(), id);
        return it == ids.end() ? -1 : int(it - ids.begin());
    };
    auto present = [&](int id) { return column(id) >= 0; };
    auto value = [&](int id) {
        const int c = column(id);
        return c >= 0 && size_t(c) < entry->values.size() ? entry->values[size_t(c)] : 0.0;
    };
    // The first set of ids found in the slot decides alone; later sets are not added. In the next
    // one a single listed id is enough and the others count as 0: 1e15 for id 5 and 4e17 for id 3
    // give -3.99e17.
    if (present(71) && present(72))
        return value(71) - value(72);
    if (present(5) || present(2) || present(3) || present(4))
        return value(5) - value(3) - value(2) - value(4);
    if (present(151) || present(152) || present(153) || present(154))
        return value(151) - value(152) - value(153) - value(154);
    for (int id : {149, 115, 150})
        if (present(id))
            return value(id);
    return 0.0;
}

bool ktf_junctionpoint(int slotIndex, int i, int j, double* position)
{
    const KTFStructure* s = ktf_slot(slotIndex);
    const KTFNodeValues* a = firstEntry(s, i);
    const KTFNodeValues* b = firstEntry(s, j);
    if (!a || !b || size_t(i) >= s->points.size() || size_t(j) >= s->points.size())
        return false;
    for (const KTFNodeValues* e : {a, b}) {
        // The class is cleared before the lookup, so only a class that resolve fills in can pass
        // the test.
        MaterialInfo info;
        info.id = e->material;
        info.materialClass = 0;
        info.resolve(ById);
        if (info.id == -1 || info.materialClass != kSemiconductorClass)
            return false;
    }
    const double ni = ktf_netdoping(slotIndex, i);
    const double nj = ktf_netdoping(slotIndex, j);
    const double xi = s->points[size_t(i)].x;
    const double xj = s->points[size_t(j)].x;
    // A node with zero net doping is itself the junction. Node i is tested first, so its position
    // wins when both are zero.
    if (ni == 0.0) {
        *position = xi;
        return true;
    }
    if (nj == 0.0) {
        *position = xj;
        return true;
    }
    // With zeros handled above, equal signs mean no crossing. For opposite signs the doping is
    // taken as linear between the nodes and the divisor cannot be zero: ni = 1 at 0 and nj = -3 at
    // 4 put the junction at 1.
    if ((ni > 0.0) == (nj > 0.0))
        return false;
    *position = (xj * ni - xi * nj) / (ni - nj);
    return true;
}
