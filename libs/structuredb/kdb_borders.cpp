// Region borders from the mesh elements: tetrahedron faces (3D) or triangle
// sides (2D) between different regions or on the outside.
#include <structuredb/kdb_regions.h>
#include <structuredb/kdb_warnings.h>

#include <iostream>

// Starts from empty border lists and edges, then walks the elements from the highest index down
// and records a face or side where the region changes or the mesh ends.
void KDBRegions::rebuildBorders()
{
    if (regionCount() == 0)
        return;
    KDBRegion* backSide = nullptr;
    for (int32_t i = regionCount(); i > 0; --i) {
        KDBRegion* r = regionList[i - 1];
        if (!r || r->isRetired())
            continue;
        r->clearBorderElements();
        // The walk runs downward, so of several such regions the one with the highest index is
        // kept.
        if (r->integerAttribute42() == 2) {
            if (!backSide)
                backSide = r;
            else
                kdbWarn() << "Warning: multiple back-side electrodes found. \nOnly the first will contain mesh points."
                          << std::endl;
        }
    }
    clearEdges();

    // Border lists only of regions that exist in the list.
    auto listed = [&](int32_t index) -> KDBRegion* {
        // Element regions may lie outside the list; null then keeps the border element out of that
        // region's list.
        return index >= 0 && index < regionCount() ? regionList[index] : nullptr;
    };
    const int32_t d = dimension();
    if (d == 3) {
        for (int32_t i = tetrahedronCount(); i > 0; --i) {
            const KDBTetrahedron* t = items[i - 1];
            if (!t || t->region < 0)
                continue;
            for (int32_t j = 0; j < 4; ++j) {
                const int32_t n = t->neighbours[j];
                // Takes a shared face once, from its higher-numbered element: for elements 5 and 3
                // it is handled at 5 and skipped at 3. A negative neighbour passes this test and
                // counts as region -1.
                if (n > i - 1)
                    continue;
                const int32_t other = n < 0 ? -1 : tetrahedron(n)->region;
                if (other == t->region)
                    continue;
                // Neighbour j lies across the face opposite corner j, so that face has the other
                // three corners.
                addTriangleByIndex(t->corners[(j + 1) % 4], t->corners[(j + 2) % 4], t->corners[(j + 3) % 4], -1);
                // The triangle just added is the last one, and both regions share its index.
                const int32_t index = triangleCount() - 1;
                if (KDBRegion* r = listed(t->region))
                    r->addBorderElement(index);
                if (other >= 0)
                    if (KDBRegion* r = listed(other))
                        r->addBorderElement(index);
            }
        }
    } else if (d == 2) {
        for (int32_t i = triangleCount(); i > 0; --i) {
            const KDBTriangle* t = triangleList[i - 1];
            if (!t || t->isRetired())
                continue;
            for (int32_t s = 0; s < 3; ++s) {
                const int32_t n = t->neighbours[s];
                if (n > i - 1)
                    continue;
                const int32_t other = n < 0 ? -1 : triangle(n)->region;
                if (other == t->region)
                    continue;
                const int32_t a = t->points[(s + 1) % 3];
                const int32_t b = t->points[(s + 2) % 3];
                const int32_t index = appendEdge(a, b, n == Ambient ? KDBEdge::OuterSurface : KDBEdge::BetweenRegions);
                if (KDBRegion* r = listed(t->region))
                    r->addBorderElement(index);
                // Both ends must have the back-face bit; one end alone would also match sides that
                // merely touch the back.
                if (backSide && (pointFaces(coordinate(a)) & pointFaces(coordinate(b)) & backFace))
                    backSide->addBorderElement(index);
                if (other >= 0)
                    if (KDBRegion* r = listed(other))
                        r->addBorderElement(index);
            }
        }
    }
}
