#include "kdb_regions.h"

#include <algorithm>
#include <iostream>
#include <ostream>

namespace {

KDBRegion* makeBuiltIn(int32_t index, int32_t material)
{
    KDBRegion* r = new KDBRegion(material, index, nullptr);
    r->flags = KDBObjectFlags::Placeholder;
    r->id = index;
    return r;
}

} // namespace

KDBRegion::KDBRegion(int32_t mat, int32_t idx, KDBRegions* set)
    : KDBIndexedObject(idx), id(idx), material(mat), owner(set), border(idx < -1 ? 0 : 1000)
{
    if (set)
        set->insertRegion(this);
}

KDBRegion::~KDBRegion() = default;

void KDBRegion::validate(bool) {}

void KDBRegion::addBorderElement(int32_t element) { border.append(element); }

void KDBRegion::removeBorderElementAt(int32_t position)
{
    if (border.contains(position))
        border.removeAt(position);
}

void KDBRegion::clearBorderElements() { border.clear(); }

void KDBRegion::print(std::ostream& out, bool close) const
{
    out << "#" << index << "(id=" << id << ",mat=" << material;
    out.flush();
    if (close)
        out << ")";
}

KDBRegions::KDBRegions(int32_t capacity)
    : regionList(capacity), electrodeNames(capacity), electrodePoints(capacity),
      defaultRegion(makeBuiltIn(DefaultIndex, -2)), outsideRegion(makeBuiltIn(Outside, Outside)),
      ambientRegion(makeBuiltIn(Ambient, 0)), backSideRegion(makeBuiltIn(BackSide, BackSide))
{
    regionSet = this;
    regions = this;
}

KDBRegions::~KDBRegions()
{
    for (int32_t i = 0; i < regionList.count(); ++i) {
        KDBRegion* r = regionList[i];
        if (r && !r->isPlaceholder()) {
            r->owner = nullptr;
            delete r;
        }
    }
    regionList.clear();
    for (int32_t i = 0; i < electrodeNames.count(); ++i)
        delete[] electrodeNames[i];
    for (int32_t i = 0; i < electrodePoints.count(); ++i)
        delete electrodePoints[i];
    delete defaultRegion;
    delete outsideRegion;
    delete ambientRegion;
    delete backSideRegion;
    if (regionSet == this)
        regionSet = nullptr;
}

KDBRegion* KDBRegions::newRegion(int32_t index, int32_t material) { return new KDBRegion(material, index, this); }

KDBRegion* KDBRegions::region(int32_t index) const
{
    switch (index) {
    case Outside: return outsideRegion;
    case BackSide: return backSideRegion;
    case Ambient: return ambientRegion;
    default: break;
    }
    // Indices from files are not trusted: one beyond the list is the default region too.
    if (index < 0 || index >= regionList.count())
        return defaultRegion;
    return regionList[index];
}

void KDBRegions::insertRegion(KDBRegion* r)
{
    if (r->index == -1)
        r->index = regionList.count();
    if (r->index < 0) {
        r->flags |= KDBObjectFlags::Placeholder;
        return;
    }
    if (r->id < 0)
        r->id = r->index;
    if (r->index < regionList.count()) {
        KDBRegion* old = regionList[r->index];
        if (old && old != r && !old->isPlaceholder()) {
            old->owner = nullptr;
            delete old;
        }
        regionList[r->index] = r;
        return;
    }
    const int32_t wider = int32_t(int64_t(regionList.capacity()) * 3 / 2);
    regionList.reserveAtLeast(std::max(r->index + 1, wider));
    regionList.growFilled(r->index + 1, nullptr);
    regionList[r->index] = r;
}

void KDBRegions::renumberBorders(const KDBIndexMap& map)
{
    for (int32_t i = 0; i < regionList.count(); ++i) {
        KDBRegion* r = regionList[i];
        if (!r || r->isPlaceholder())
            continue;
        for (int32_t k = r->border.count(); k > 0; --k) {
            const int32_t v = map(r->border[k - 1]);
            if (v == -1) {
                r->removeBorderElementAt(k - 1);
                std::cerr << "Warning: Region #" << i + 1 << " has border with no edge. (border removed) " << std::endl;
            } else {
                r->border[k - 1] = v;
            }
        }
    }
}

void KDBRegions::renumberElectrodePoints(const KDBIndexMap& map)
{
    for (int32_t i = 0; i < electrodePoints.count(); ++i) {
        KDBArray<int32_t>* list = electrodePoints[i];
        if (!list) {
            std::cerr << "Warning: Electrode #" << i + 1 << std::endl << " appears to have no points." << std::endl;
            continue;
        }
        for (int32_t k = 0; k < list->count(); ++k)
            (*list)[k] = map((*list)[k]);
    }
}
