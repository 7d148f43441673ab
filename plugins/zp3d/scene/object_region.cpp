/*
 * Represents one region of the geometry in the scene, with its label, draw mode and visibility,
 * and reads its bounds and value ranges from the geometry. A new region adds itself to its
 * material, which then owns it; a copied one is added by the material being copied. The undoable
 * setters share one template that records and stores the value, then passes a rebuild request
 * through the material to its owner. Box and range queries change no setting, but the bounds are
 * computed on first need and kept in the geometry region.
 */
#include <zp3d/scene/object_region.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/scene/undoable.h>

#include <zp3d/geometry/gdb_structure.h>

#include <cfloat>

namespace Zp3d {

namespace {

class CObjectRegionSetDrawModeMemento : public TSetterMemento<CObjectRegion, int, &CObjectRegion::setDrawMode> {
    using TSetterMemento::TSetterMemento;
};
class CObjectRegionSetLabelTextMemento
    : public TSetterMemento<CObjectRegion, QString, &CObjectRegion::setLabelText> {
    using TSetterMemento::TSetterMemento;
};
class CObjectRegionSetLabelColorMemento
    : public TSetterMemento<CObjectRegion, QColor, &CObjectRegion::setLabelColor> {
    using TSetterMemento::TSetterMemento;
};
class CObjectRegionSetShowLabelMemento : public TSetterMemento<CObjectRegion, bool, &CObjectRegion::setShowLabel> {
    using TSetterMemento::TSetterMemento;
};
class CObjectRegionSetHiddenMemento : public TSetterMemento<CObjectRegion, bool, &CObjectRegion::setHidden> {
    using TSetterMemento::TSetterMemento;
};
class CObjectRegionSetTransparentMemento
    : public TSetterMemento<CObjectRegion, bool, &CObjectRegion::setTransparent> {
    using TSetterMemento::TSetterMemento;
};

const char* regionIcon(bool electrode) { return objectIconResource(ObjectRegion, electrode ? 1 : 0); }

// Finds the counterpart in a copied geometry by using the region's id as an index. With three
// regions, id 2 gives the last one and id 3 gives null, as does a negative id. The copy then works
// without a geometry region.
GDBRegion* sameIndexRegion(const GDBRegion* source, GDBStructure* geometry)
{
    if (!source || !geometry || source->id < 0 || size_t(source->id) >= geometry->regions.size())
        return nullptr;
    return geometry->regions[size_t(source->id)];
}

} // namespace

CObjectRegion::CObjectRegion(CObjectMaterial* material, GDBRegion* region, const QString& name, const QColor& colour,
                             Zp5d::Journal::CJournal* journal)
    : mRegion(region), mMaterial(material), mJournal(journal), mLabelText(name),
      mLabelColor(preferenceForegroundColor()), mShowLabel(material && material->isElectrode()), mName(name),
      mColour(colour)
{
    // Makes the material the owner: it deletes the regions in its list. Without a material the
    // creator keeps that duty.
    if (mMaterial)
        mMaterial->appendRegion(this);
    objectIcons(regionIcon(false));
    objectIcons(regionIcon(true));
}

// Does not append itself, since the copying material pushes the new region into its own list. The
// label keeps the source's current text and colour instead of going back to the defaults.
CObjectRegion::CObjectRegion(CObjectMaterial* material, const CObjectRegion& source, GDBStructure* geometry,
                             Zp5d::Journal::CJournal* journal)
    : mRegion(sameIndexRegion(source.mRegion, geometry)), mMaterial(material), mJournal(journal),
      mLabelText(source.mLabelText), mLabelColor(source.mLabelColor), mLabelLineStart(source.mLabelLineStart),
      mLabelLineEnd(source.mLabelLineEnd), mShowLabel(source.mShowLabel), mName(source.mName),
      mColour(source.mColour), mDrawMode(source.mDrawMode), mTransparent(source.mTransparent)
{
    copyObjectState(source);
}

CObjectRegion::~CObjectRegion() = default;

bool CObjectRegion::isElectrodeRegion() const { return mMaterial && mMaterial->isElectrode(); }

const QPixmap* CObjectRegion::icon() const { return objectIcons(regionIcon(isElectrodeRegion())).choose(isHidden()); }

void CObjectRegion::markRegionsChanged()
{
    if (mMaterial)
        mMaterial->markRegionsChanged();
}

template <class M, class V>
bool CObjectRegion::set(V& field, const V& value)
{
    if (!recordAndStore<M>(this, mJournal, field, value))
        return false;
    // Reached on undo and redo as well, because the steps go through the setters, so the drawn
    // geometry follows the restored value.
    markRegionsChanged();
    return true;
}

// Returns nothing, so a caller that needs to know whether the flag changed has to compare mHidden
// itself, as restoreDefaults does.
void CObjectRegion::setHidden(bool hidden) { set<CObjectRegionSetHiddenMemento>(mHidden, hidden); }
bool CObjectRegion::setDrawMode(int mode) { return set<CObjectRegionSetDrawModeMemento>(mDrawMode, mode); }
bool CObjectRegion::setLabelText(const QString& text) { return set<CObjectRegionSetLabelTextMemento>(mLabelText, text); }
bool CObjectRegion::setLabelColor(const QColor& colour)
{
    return set<CObjectRegionSetLabelColorMemento>(mLabelColor, colour);
}
bool CObjectRegion::setShowLabel(bool show) { return set<CObjectRegionSetShowLabelMemento>(mShowLabel, show); }
bool CObjectRegion::setTransparent(bool transparent)
{
    return set<CObjectRegionSetTransparentMemento>(mTransparent, transparent);
}

// Stored directly: moving the line adds no undo step and asks for no rebuild.
void CObjectRegion::setLabelLine(const Point3d& start, const Point3d& end)
{
    mLabelLineStart = start;
    mLabelLineEnd = end;
}

bool CObjectRegion::restoreDefaults()
{
    // mName keeps the name given at construction, and setLabelText does not touch it, so the first
    // label text can be brought back here.
    bool changed = setLabelText(mName);
    changed = setLabelColor(preferenceForegroundColor()) || changed;
    changed = setShowLabel(isElectrodeRegion()) || changed;
    // Read before setHidden clears it. For a region whose only difference is being hidden, the
    // setters return false and this alone makes the result true.
    const bool wasHidden = mHidden;
    setHidden(false);
    changed = wasHidden || changed;
    changed = setTransparent(false) || changed;
    mSelected = false;
    changed = setDrawMode(DrawModeDefault) || changed;
    return changed;
}

bool CObjectRegion::isSuppressed() const { return mRegion && isSuppressedMaterial(mRegion->materialCode); }

BoundingBox CObjectRegion::boundingBox(int mode) const
{
    if (!mRegion || !countsForBoxMode(mode, isHidden(), isSuppressed()))
        return BoundingBox();
    // The bounds are kept in the geometry region, so other scene objects that point to the same
    // region reuse them. Code that moves nodes has to clear boundsValid, or the old box is
    // returned.
    if (!mRegion->boundsValid)
        mRegion->computeBounds();
    return mRegion->bounds;
}

// Scans the values of quantity k at the region's nodes and keeps the one that better prefers,
// beginning from start. Returns false when there is no geometry, k is out of range or no value
// beats start. In the first two cases out is left untouched; in the last it holds start.
template <class Better>
bool CObjectRegion::valueRange(int k, double start, double& out, Better better) const
{
    const GDBStructure* g = mRegion ? mRegion->owner : nullptr;
    if (!g || k < 0 || size_t(k) >= g->impurities.size())
        return false;
    out = start;
    const auto& nodes = g->nodes;
    auto visit = [&](int32_t region, int32_t node) {
        if (node < 0 || size_t(node) >= nodes.size())
            return;
        // A node's values are asked for by region, because a node on a border can be shared by
        // several. A node with no set for this region adds nothing.
        const GDBValueSet* set = nodes[size_t(node)]->valueSet(region);
        if (!set)
            return;
        const double v = set->value(k);
        // A NaN fails both comparisons in use, so it never replaces the best value so far.
        if (better(v, out))
            out = v;
    };
    // Elements take precedence, and the faces are read only for a region that lists no elements.
    // Nodes shared by neighbouring elements are visited more than once, which does not change an
    // extreme.
    if (!mRegion->elementIds.empty()) {
        for (int32_t e : mRegion->elementIds) {
            // An index outside the geometry is skipped, so the result comes from the remaining
            // elements.
            if (e < 0 || size_t(e) >= g->elements.size())
                continue;
            const GDBElement* element = g->elements[size_t(e)];
            for (int i = 0; i < element->nodeCount(); ++i)
                visit(element->region(), element->node(i));
        }
    } else {
        for (int32_t f : mRegion->faceIds) {
            if (f < 0 || size_t(f) >= g->faces.size())
                continue;
            const GDBFace* face = g->faces[size_t(f)];
            for (int i = 0; i < face->nodeCount(); ++i)
                visit(face->region(), face->node(i));
        }
    }
    // better is strict, so out differs from start exactly when some value replaced it.
    return out != start;
}

bool CObjectRegion::maxValue(int k, double& out) const
{
    // Starts at -DBL_MAX because DBL_MIN is the smallest positive normal number and would hide
    // negative values. For the values 2, 7 and 5, out goes to 2, then 7, and stays there.
    return valueRange(k, -DBL_MAX, out, [](double v, double best) { return v > best; });
}

bool CObjectRegion::minValue(int k, double& out) const
{
    // The mirror case: from DBL_MAX the values 7, 2 and 5 take out to 7 and then 2.
    return valueRange(k, DBL_MAX, out, [](double v, double best) { return v < best; });
}

} // namespace Zp3d
