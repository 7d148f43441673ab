/*
 * Fills a data slot step by step through chained calls; each looks the slot up again by its number
 * and writes into the structure found there. Order matters: points and regions come before nodes,
 * and nodes before quantity, since records are sized from what the slot holds at that moment. The
 * builder does not free its slot, so the data outlives it.
 */
#include <zp2d/testsupport/slots.h>

#include <zp2d/qtzpktf/biasset.h>

#include <memory>

namespace Zp2dTest {

// Only the constructor tests for a null structure; the other methods write through data() directly
// and need an occupied slot.
SlotBuilder::SlotBuilder() : m_slot(ktf_newslot())
{
    if (KTFStructure* s = data())
        s->loadState = 2;
}

SlotBuilder& SlotBuilder::file(const QString& fileName)
{
    data()->fileName = fileName;
    return *this;
}

SlotBuilder& SlotBuilder::title(const QString& text)
{
    data()->title = text;
    return *this;
}

SlotBuilder& SlotBuilder::producer(int packageId)
{
    data()->packageId = packageId;
    return *this;
}

SlotBuilder& SlotBuilder::loadType(int type)
{
    data()->loadType = type;
    return *this;
}

SlotBuilder& SlotBuilder::labels(const QString& x, const QString& y)
{
    data()->xLabel = x;
    data()->yLabel = y;
    return *this;
}

SlotBuilder& SlotBuilder::junk(int id, double value)
{
    KTFStructure* s = data();
    s->junkIds.push_back(id);
    KTFParameter p;
    p.value = value;
    s->junkParameters.push_back(p);
    s->junkCount = int(s->junkIds.size());
    return *this;
}

// Replaces the whole list and its extent, but leaves existing node records as they are.
SlotBuilder& SlotBuilder::points(std::initializer_list<KTFPoint> list)
{
    KTFStructure* s = data();
    s->points = list;
    s->pointCount = int(s->points.size());
    ktf_setextent(s);
    return *this;
}

SlotBuilder& SlotBuilder::region(int material)
{
    KTFStructure* s = data();
    KTFRegion r;
    r.index = int(s->regions.size());
    r.material = material;
    s->regions.push_back(r);
    return *this;
}

SlotBuilder& SlotBuilder::triangle(int a, int b, int c, int region)
{
    KTFStructure* s = data();
    KTFTriangle t;
    t.point0 = a;
    t.point1 = b;
    t.point2 = c;
    t.region = region;
    // Taken before the push, so numbers start at 1 while list positions start at 0.
    t.number = int(s->triangles.size()) + 1;
    s->triangles.push_back(t);
    s->trianglesAlt.push_back(t);
    s->triangleCount = int(s->triangles.size());
    return *this;
}

SlotBuilder& SlotBuilder::nodes(int region)
{
    KTFStructure* s = data();
    // A region outside the list, such as -1, gives material 0 instead of an invalid read.
    const int material = region >= 0 && size_t(region) < s->regions.size() ? s->regions[size_t(region)].material : 0;
    s->nodeValues.assign(s->points.size(), {});
    for (auto& records : s->nodeValues) {
        KTFNodeValues v;
        v.material = material;
        v.region = region;
        v.values.assign(s->quantityIds.size(), 0.0);
        records.push_back(v);
    }
    return *this;
}

SlotBuilder& SlotBuilder::quantity(int id, std::vector<double> values)
{
    KTFStructure* s = data();
    s->quantityIds.push_back(id);
    if (s->nodeValues.size() < s->points.size())
        s->nodeValues.resize(s->points.size());
    for (size_t p = 0; p < s->nodeValues.size(); ++p) {
        auto& records = s->nodeValues[p];
        if (records.empty())
            records.push_back(KTFNodeValues());
        for (KTFNodeValues& r : records) {
            // Padding or cutting to one less than the id count makes the new value land at its
            // id's position: with a third id, the record is brought to two values and the push
            // fills index 2. Missing input values become 0.
            r.values.resize(s->quantityIds.size() - 1, 0.0);
            r.values.push_back(p < values.size() ? values[p] : 0.0);
        }
    }
    return *this;
}

SlotBuilder& SlotBuilder::biasSet(std::vector<int> ids, std::vector<std::vector<double>> columns)
{
    auto set = std::make_unique<BiasSet>();
    set->columnIds = std::move(ids);
    set->columnCount = int(set->columnIds.size());
    // Counted before the move below takes the contents away; two columns of five values give 5
    // rows.
    set->rowCount = columns.empty() ? 0 : int(columns.front().size());
    set->columns = std::move(columns);
    data()->tables.push_back(std::move(set));
    return *this;
}

void freeAllSlots()
{
    for (int i = 0; i < kKTFSlotCount; ++i) {
        if (ktf_slots[i])
            ktf_freeslot(i);
    }
}

int usedSlots()
{
    int n = 0;
    for (int i = 0; i < kKTFSlotCount; ++i)
        n += ktf_slots[i] != nullptr;
    return n;
}

} // namespace Zp2dTest
