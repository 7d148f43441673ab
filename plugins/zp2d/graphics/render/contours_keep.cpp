// The kept contour sets and what a paint after a move of the view takes on
// trust: the digests of the levels' data, checked a moment later
// (mesh_contoursDataChanged).

#include <zp2d/graphics/render/contours_p.h>

#include <zp2d/qtzpktf/displayrecords.h>

#include <QMutexLocker>

namespace Zp2d {

namespace keptbands {

// A digest of what the bands and the automatic range read of a level's
// data for a quantity, and nothing they do not (the view transform, colours,
// switches): the triangles, and per point its node records' materials,
// regions and values of the quantity (at the first and the last index of its
// id). Made once a paint, in parts, so that data overwritten in their arrays
// are seen.
quint64 dataDigest(int slotIndex, const KTFStructure& slot, int quantity)
{
    const auto first = std::find(slot.quantityIds.begin(), slot.quantityIds.end(), quantity);
    const auto last = std::find(slot.quantityIds.rbegin(), slot.quantityIds.rend(), quantity);
    const size_t position = size_t(first - slot.quantityIds.begin());
    const size_t lastPosition = last == slot.quantityIds.rend() ? position : size_t(slot.quantityIds.rend() - last) - 1;
    const size_t triangles = slot.triangles.size();
    const size_t points = slot.nodeValues.size();
    const int parts = repaintPartsFor(triangles + points);
    std::vector<quint64> partDigests(size_t(parts), 0);
    runParts(parts, [&](int k) {
        Digest d;
        for (size_t i = partStart(triangles, k, parts), e = partStart(triangles, k + 1, parts); i < e; ++i) {
            const KTFTriangle& t = slot.triangles[i];
            d.add(t.point0, t.point1);
            d.add(t.point2, t.region);
        }
        for (size_t i = partStart(points, k, parts), e = partStart(points, k + 1, parts); i < e; ++i) {
            const std::vector<KTFNodeValues>& records = slot.nodeValues[i];
            d.add(int(records.size()));
            for (const KTFNodeValues& r : records) {
                const size_t size = r.values.size();
                d.add(r.region, r.material);
                d.add(int(std::min(size, size_t(std::numeric_limits<int>::max()))));
                if (position < size)
                    d.add(r.values[position]);
                if (lastPosition != position && lastPosition < size)
                    d.add(r.values[lastPosition]);
            }
        }
        partDigests[size_t(k)] = d.value();
    });
    Digest d;
    for (quint64 v : partDigests)
        d.add(v);
    for (int v : {slotIndex, quantity, int(position), int(lastPosition), int(triangles), slot.triangleCount,
                  int(points), int(slot.points.size()), slot.pointCount})
        d.add(v);
    d.add(int(slot.regions.size()));
    for (const KTFRegion& r : slot.regions)
        d.add(r.material);
    return d.value();
}

// The arrays the digest of a level's data walks, by their addresses and
// sizes: data replaced or resized changes it, data overwritten in their
// arrays do not.
quint64 dataShape(const KTFStructure& slot, int quantity)
{
    Digest d;
    d.add(quint64(quintptr(&slot)));
    d.add(quint64(quintptr(slot.triangles.data())));
    d.add(quint64(quintptr(slot.nodeValues.data())));
    d.add(quint64(quintptr(slot.points.data())));
    for (size_t v : {slot.triangles.size(), slot.nodeValues.size(), slot.points.size(), slot.regions.size(),
                     slot.quantityIds.size()})
        d.add(quint64(v));
    for (int v : {quantity, slot.triangleCount, slot.pointCount})
        d.add(v);
    for (int id : slot.quantityIds)
        d.add(id);
    return d.value();
}

ContourKeep& contourKeep()
{
    static ContourKeep* keep = new ContourKeep;
    return *keep;
}

// The digests the paints of the thread took on trust go there (see
// ContourViewMove); none while it paints otherwise.
thread_local std::vector<ContourViewMove::Trusted>* t_trusted = nullptr;

// The digest of the level's data for the quantity: after a move of the view
// the one an earlier paint made of data of the same shape, else made afresh
// (and kept for such paints).
quint64 paintDataDigest(int slotIndex, const KTFStructure& slot, int quantity, bool& trusted)
{
    trusted = false;
    ContourKeep& keep = contourKeep();
    const quint64 shape = dataShape(slot, quantity);
    auto same = [&](const ContourKeep::DataMemo& m) {
        return m.slotIndex == slotIndex && m.quantity == quantity;
    };
    if (t_trusted) {
        const QMutexLocker locked(&keep.guard);
        for (const ContourKeep::DataMemo& m : keep.dataMemos) {
            if (same(m) && m.shape == shape) {
                const ContourViewMove::Trusted taken{slotIndex, quantity, shape, m.data};
                if (std::find(t_trusted->begin(), t_trusted->end(), taken) == t_trusted->end())
                    t_trusted->push_back(taken);
                trusted = true;
                return m.data;
            }
        }
    }
    const quint64 data = dataDigest(slotIndex, slot, quantity);
    constexpr size_t kKeptDigests = 16;
    const QMutexLocker locked(&keep.guard);
    auto& memos = keep.dataMemos;
    memos.erase(std::remove_if(memos.begin(), memos.end(), same), memos.end());
    if (memos.size() >= kKeptDigests)
        memos.erase(memos.begin());
    memos.push_back({slotIndex, quantity, shape, data});
    return data;
}

} // namespace keptbands

ContourViewMove::ContourViewMove(std::vector<Trusted>* trusted)
    : m_outer(std::exchange(keptbands::t_trusted, trusted))
{
}
ContourViewMove::~ContourViewMove() { keptbands::t_trusted = m_outer; }

bool mesh_contoursDataChanged(const std::vector<ContourViewMove::Trusted>& trusted)
{
    for (const ContourViewMove::Trusted& t : trusted) {
        const KTFStructure* slot = ktf_slot(t.slotIndex);
        if (!slot || keptbands::dataShape(*slot, t.quantity) != t.shape
            || keptbands::dataDigest(t.slotIndex, *slot, t.quantity) != t.data)
            return true;
    }
    return false;
}

} // namespace Zp2d
