/*
 * Works on prisms that store only indices: a triangle, a region and two z planes of the owning
 * set, from which volume and corner points are computed on demand. When triangles or regions are
 * renumbered, the remap methods rewrite these indices. A prism whose triangle is gone is only
 * marked retired and keeps its slot until compact() frees it and renumbers the rest. Corner nodes
 * are then made per region from the same indices.
 */
#include <structuredb/kdb_prisms.h>

#include <structuredb/kdb_regions.h>

#include <algorithm>
#include <climits>
#include <ostream>

// A plane index outside the list counts as z = 0. The sign is kept because orient() tests it.
double KDBPrism::volume() const
{
    if (!owner)
        return 0.0;
    const KDBArray<double>& planes = owner->zPlanes;
    const double lo = planes.contains(lowerPlane) ? planes[lowerPlane] : 0.0;
    const double hi = planes.contains(upperPlane) ? planes[upperPlane] : 0.0;
    return owner->triangle(triangle)->doubleArea() * (hi - lo);
}

int32_t KDBPrism::cornerPoint(int32_t k) const
{
    if (!owner)
        return -1;
    const KDBTriangle* t = owner->triangle(triangle);
    // Corners 0 to 2 lie on the lower plane, 3 to 5 above them: with points {5, 7, 9}, stride 100
    // and upper plane 2, corner 4 is 7 + 200 = 207.
    const int32_t plane = k < 3 ? lowerPlane : upperPlane;
    // Planes come from files: a corner beyond the index range names no point.
    const int64_t corner = int64_t(t->points[k % 3]) + int64_t(plane) * owner->layerStride();
    return corner < INT32_MIN || corner > INT32_MAX ? -1 : int32_t(corner);
}

void KDBPrism::print(std::ostream& out, bool close) const
{
    out << "#" << index << "(";
    if (close)
        out << ")";
}

KDBPrism* KDBPrisms::setPrism(int32_t index, int32_t triangle, int32_t region, int32_t lowerPlane, int32_t upperPlane)
{
    if (index < 0) // a prism index from a file outside the list is never written before the list
        return &defaultPrism;
    if (index < prismList.count() && prismList[index]) {
        KDBPrism* p = prismList[index];
        p->triangle = triangle;
        p->region = region;
        p->lowerPlane = lowerPlane;
        p->upperPlane = upperPlane;
        p->owner = this;
        return p;
    }
    // Slots skipped by the growth stay null, so loops over the list must test each entry.
    if (index >= prismList.count())
        prismList.growFilled(index + 1, nullptr);
    KDBPrism* p = new KDBPrism(triangle, region, lowerPlane, upperPlane, index, this);
    prismList[index] = p;
    return p;
}

void KDBPrisms::remapTriangles(KDBIndexMap* map)
{
    for (int32_t i = 0; i < prismCount(); ++i) {
        KDBPrism* p = prismList[i];
        if (!p || p->isRetired())
            continue;
        if (p->triangle != -1)
            p->triangle = (*map)(p->triangle);
        if (p->triangle == -1)
            p->flags = (p->flags & ~KDBObjectFlags::Defined) | KDBObjectFlags::Retired;
    }
    // The map is emptied here, so remap everything else that needs it first.
    map->entries.setSize(0);
}

void KDBPrisms::remapRegions(const KDBIndexMap& map)
{
    for (int32_t i = 0; i < prismCount(); ++i) {
        KDBPrism* p = prismList[i];
        if (p && p->isDefined() && p->region != -1)
            p->region = map(p->region);
    }
}

// Swapping the planes negates the volume; a zero volume stays zero, and its planes swap again on
// every call.
void KDBPrisms::orient()
{
    for (int32_t i = 0; i < prismCount(); ++i) {
        KDBPrism* p = prismList[i];
        if (p && p->volume() <= 0)
            std::swap(p->lowerPlane, p->upperPlane);
    }
    oriented = 1;
}

void KDBPrisms::compact()
{
    int32_t kept = 0;
    for (int32_t i = 0; i < prismCount(); ++i) {
        KDBPrism* p = prismList[i];
        // Cleared before the store below, which may target this same slot; kept never exceeds i,
        // so no unvisited entry is overwritten.
        prismList[i] = nullptr;
        if (!p)
            continue;
        if (p->isDefined() && !p->isRetired()) {
            p->index = kept;
            prismList[kept++] = p;
        } else if (!p->isPlaceholder()) {
            // Retired prisms leave the list here, and nothing else would free them.
            delete p;
        }
    }
    prismList.truncate(kept);
}

void KDBPrisms::registerCornerNodes()
{
    if (!regionSet)
        return;
    // Layered means the points cover a single layer and nodes are told apart by plane. Decided
    // once, before the loop, so that nodes made there cannot change the nodeCount() test.
    const bool layered =
        zColumn >= 0 || (nodeCount() == 0 && zPlanes.count() > 1 && layerStride() >= pointCount());
    for (int32_t i = prismCount(); i > 0; --i) {
        KDBPrism* p = prismList[i - 1];
        if (!p || p->isRetired())
            continue;
        KDBRegion* r = regionSet->region(p->region);
        if (!r || r->isRetired())
            continue; // no region to give the corners a node in
        const KDBTriangle* t = triangle(p->triangle);
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t index = layered ? t->points[k % 3] : p->cornerPoint(k);
            // Only real points get nodes: a bad index must not touch the default point.
            if (!points.contains(index) || !points[index])
                continue;
            KDBCoordinate* q = points[index];
            if (layered)
                q->regionLayerNode(r, k < 3 ? p->lowerPlane : p->upperPlane, nullptr);
            else
                q->regionNode(r, nullptr);
        }
    }
}
