#pragma once
// Builds data slots in code for the plot-model tests and the developer tool:
// points, triangles, regions, node quantities, bias sets and identity fields
// written straight into a KTFStructure, without any file or loader.

#include <zp2d/qtzpktf/ktffile.h>

#include <QString>

#include <initializer_list>
#include <vector>

namespace Zp2dTest {

class SlotBuilder {
public:
    // A new slot holding an empty data set; the slot stays loaded until freed.
    SlotBuilder();
    explicit SlotBuilder(int slot) : m_slot(slot) {}

    int slot() const { return m_slot; }
    KTFStructure* data() const { return ktf_slot(m_slot); }

    SlotBuilder& file(const QString& fileName);
    SlotBuilder& title(const QString& title);
    SlotBuilder& producer(int packageId);
    SlotBuilder& loadType(int type);
    SlotBuilder& labels(const QString& x, const QString& y);
    SlotBuilder& junk(int id, double value);
    SlotBuilder& points(std::initializer_list<KTFPoint> list);
    // A region of the material; its index is its position.
    SlotBuilder& region(int material);
    SlotBuilder& triangle(int a, int b, int c, int region);
    // One node record per point in the material of `region`, all values 0;
    // call before quantity().
    SlotBuilder& nodes(int region);
    // Appends a quantity with one value per point (first record of each point).
    SlotBuilder& quantity(int id, std::vector<double> values);
    // A bias set of columns (one id per column, the same row count each).
    SlotBuilder& biasSet(std::vector<int> ids, std::vector<std::vector<double>> columns);

private:
    int m_slot = -1;
};

// Frees every occupied slot.
void freeAllSlots();
// Occupied slots.
int usedSlots();

} // namespace Zp2dTest
