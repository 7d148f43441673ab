#include "kdb_tetrahedra.h"

#include "kdb_regions.h"

#include <algorithm>
#include <iostream>
#include <ostream>

KDBTetrahedron* KDBTetrahedra::createTetrahedron(KDBTetrahedra* list, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                                                 int32_t region)
{
    KDBTetrahedra* owner = list ? list : defaultList;
    KDBTetrahedron* t = new KDBTetrahedron(c0, c1, c2, c3, region, owner);
    if (owner)
        owner->items.append(t);
    return t;
}

KDBTetrahedron* KDBTetrahedra::tetrahedron(int32_t i) const
{
    switch (i) {
    case -1025: return const_cast<KDBTetrahedron*>(&outsideTetrahedron);
    case -1024: return const_cast<KDBTetrahedron*>(&backSideTetrahedron);
    case -1023: return const_cast<KDBTetrahedron*>(&ambientTetrahedron);
    default: break;
    }
    if (!items.contains(i) || !items[i])
        return const_cast<KDBTetrahedron*>(&defaultTetrahedron);
    return items[i];
}

int32_t KDBTetrahedron::GetIndex() const
{
    if (!owner)
        return -1;
    for (int32_t i = owner->tetrahedronCount(); i > 0; --i)
        if (owner->items[i - 1] == this)
            return i - 1;
    return -1;
}

double KDBTetrahedron::volume() const
{
    if (!owner)
        return 0.0;
    const KDBCoordinate* p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = owner->coordinate(corners[k]);
    const double ax = p[1]->x - p[0]->x, ay = p[1]->y - p[0]->y, az = p[1]->z - p[0]->z;
    const double bx = p[2]->x - p[0]->x, by = p[2]->y - p[0]->y, bz = p[2]->z - p[0]->z;
    const double cx = p[3]->x - p[0]->x, cy = p[3]->y - p[0]->y, cz = p[3]->z - p[0]->z;
    return (ay * bz - az * by) * cx + (az * bx - ax * bz) * cy + (ax * by - ay * bx) * cz;
}

void KDBTetrahedron::print(std::ostream& out, bool close) const
{
    out << "#" << GetIndex() << "(reg=#" << region << ",v=(#";
    for (int k = 0; k < 4; ++k) {
        if (k)
            out << ",#";
        out << corners[k];
        const KDBCoordinate* p = owner ? owner->coordinate(corners[k]) : nullptr;
        out << "(" << (p ? p->x : 0.0) << "," << (p ? p->y : 0.0) << "," << (p ? p->z : 0.0) << ")";
    }
    if (close)
        out << ")";
}

void KDBTetrahedron::validate() const
{
    std::ostream& err = std::cerr;
    bool header = false;
    const int32_t self = GetIndex();
    auto writeHeader = [&]() {
        if (header)
            return;
        err << std::endl << "Tetrahedra #" << self << std::endl;
        print(err, true);
        header = true;
    };
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (corners[i] == corners[j]) {
                writeHeader();
                err << "Tetrahedron contains duplicate vertices." << std::endl;
                return;
            }
    for (int l = 0; l < 4; ++l) {
        const int32_t a = neighbours[l];
        if (a < 0)
            continue;
        if (!owner || a >= owner->tetrahedronCount() || !owner->items[a]) {
            writeHeader();
            err << "Neighbor #" << l << " is out of range." << std::endl;
            continue;
        }
        const KDBTetrahedron* other = owner->items[a];
        int m = -1;
        for (int k = 0; k < 4; ++k)
            if (other->neighbours[k] == self) {
                m = k;
                break;
            }
        if (m < 0) {
            writeHeader();
            err << "Neighbor #" << l << " is has no reference back." << std::endl << "Tetrahedra #" << a << std::endl;
            other->print(err, true);
            continue;
        }
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            if (i == l)
                continue;
            for (int j = 0; j < 4; ++j)
                if (j != m && other->corners[j] == corners[i])
                    ++count;
        }
        if (count != 3) {
            writeHeader();
            err << "Neighbor #" << l << " only has " << count << " matching points." << std::endl
                << "Tetrahedra #" << a << std::endl;
            other->print(err, true);
        }
    }
    if (owner && owner->regionSet && owner->regionSet->regionCount() > 0) {
        KDBRegion* r = owner->regionSet->region(region);
        for (int k = 0; k < 4; ++k) {
            const KDBNode* n = owner->coordinate(corners[k])->nodeInRegion(r);
            if (!n || n->isRetired()) {
                err << "No node exists for GetIndex()=" << self << " point=" << corners[k] << " reg=";
                if (r)
                    r->print(err, true);
                err << "." << std::endl;
            }
        }
    }
}

void KDBTetrahedra::validateTetrahedra()
{
    for (int32_t i = tetrahedronCount(); i > 0; --i)
        if (KDBTetrahedron* t = items[i - 1])
            t->validate();
}

void KDBTetrahedra::orientTetrahedra()
{
    for (int32_t i = 0; i < tetrahedronCount(); ++i) {
        KDBTetrahedron* t = items[i];
        if (!t || t->volume() > 0)
            continue;
        std::swap(t->corners[2], t->corners[3]);
        std::swap(t->neighbours[2], t->neighbours[3]);
    }
    oriented = 1;
}

void KDBTetrahedra::checkCollapsed()
{
    for (int32_t i = 0; i < tetrahedronCount(); ++i) {
        const KDBTetrahedron* t = items[i];
        if (t && !t->isRetired() && t->volume() <= 0) {
            std::cerr << "ERROR: KDB collapsing tetrahedron not currently supported.\n       Structure is probably unusable."
                      << std::endl;
            return;
        }
    }
}

void KDBTetrahedra::remapRegions(const KDBIndexMap& map)
{
    for (int32_t i = 0; i < tetrahedronCount(); ++i) {
        KDBTetrahedron* t = items[i];
        if (t && t->isDefined() && t->region >= 0)
            t->region = map(t->region);
    }
}
