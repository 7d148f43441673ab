/*
 * Keeps the settings of a structure's vector arrows, samples the chosen vector quantity on a
 * regular grid, and supports cloning and undo. Most setters go through set(), which stores the
 * value and, where the samples depend on it, drops their validity flags. The sampling itself waits
 * for the next GetSamples(), which finds the quantity by name and lets BuildSamples() fill the
 * points, range and samples that Extent() then reads. Undo steps look up sets, structures and
 * regions by id, so a recreated set must get its old id back.
 */
#include <zp3d/objects/object_vector_set.h>

#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/scene/undoable.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/plotutils/palettes.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

using Zp5d::Journal::CMemento;

// Indexed by palette type, so the order is fixed and the fixed palette comes last. The macro only
// marks the texts for translation; vectorPaletteName() translates them at each call.
const char* const kPaletteNames[] = {
    QT_TRANSLATE_NOOP("Zephrane3D", "Blue To Red"), QT_TRANSLATE_NOOP("Zephrane3D", "Red To Blue"),
    QT_TRANSLATE_NOOP("Zephrane3D", "Rainbow"),     QT_TRANSLATE_NOOP("Zephrane3D", "Grays"),
    QT_TRANSLATE_NOOP("Zephrane3D", "Reds"),        QT_TRANSLATE_NOOP("Zephrane3D", "Greens"),
    QT_TRANSLATE_NOOP("Zephrane3D", "Blues"),       QT_TRANSLATE_NOOP("Zephrane3D", "Fixed"),
};

// The radius setting is in units of this share of the structure's half diagonal.
constexpr double kRadiusUnit = 1e-4;
// The box of the drawn arrows is taken with this share of the length setting.
constexpr float kExtentLengthShare = 0.04f;

// A sampler provided through the registry takes precedence over the built-in one. It is looked up
// for each sampling, so a change takes effect at the next rebuild.
VectorSampler currentSampler()
{
    const VectorSampler* provided = Zp5d::registry().find<VectorSamplerKind>();
    return provided ? *provided : sampleVolumeVectors;
}

void markModels(CObjectStruct* structure)
{
    if (structure && structure->scene())
        structure->scene()->setRegionsChanged(true);
}

void markAll(Scene* scene)
{
    if (scene)
        scene->markAll();
}

std::vector<unsigned> regionIds(const std::vector<CObjectRegion*>& regions)
{
    std::vector<unsigned> ids;
    ids.reserve(regions.size());
    for (CObjectRegion* r : regions)
        ids.push_back(CObjectRegion::id(r));
    return ids;
}

// Ids that no longer name a region are skipped.
std::vector<CObjectRegion*> regionsOf(const std::vector<unsigned>& ids)
{
    std::vector<CObjectRegion*> regions;
    for (unsigned id : ids)
        if (CObjectRegion* r = CObjectRegion::find(id))
            regions.push_back(r);
    return regions;
}

// Each expansion makes a class of its own, tied to one setter by template argument. Type has to be
// the type of the field that set() stores, as both go through the same memento.
#define ZP3D_VECTOR_MEMENTO(Name, Type, Setter)                                                                        \
    class Name : public TSetterMemento<CVectorSetObject, Type, &CVectorSetObject::Setter> {                            \
    public:                                                                                                            \
        using TSetterMemento::TSetterMemento;                                                                          \
    };
ZP3D_VECTOR_MEMENTO(CObjectVectorSetPaletteTypeMemento, int, SetPaletteType)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetFixedColorMemento, QColor, SetFixedColor)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetHiddenMemento, bool, SetHidden)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetImpurityNameMemento, QString, SetImpurityName)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetLineWidthMemento, int, SetLineWidth)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetNbrOfXSamplesMemento, int, SetNbrOfXSamples)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetNbrOfYSamplesMemento, int, SetNbrOfYSamples)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetNbrOfZSamplesMemento, int, SetNbrOfZSamples)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetVectorDrawModeMemento, int, SetVectorDrawMode)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetVectorLengthMemento, double, SetVectorLength)
ZP3D_VECTOR_MEMENTO(CObjectVectorSetSetVectorRadiusMemento, double, SetVectorRadius)
#undef ZP3D_VECTOR_MEMENTO

// Regions travel as their undo ids; a region gone since is left out.
class CObjectVectorSetSetRegionsMemento : public CMemento {
public:
    CObjectVectorSetSetRegionsMemento(unsigned id, const std::vector<CObjectRegion*>& oldRegions,
                                      const std::vector<CObjectRegion*>& newRegions)
        : mId(id), mOld(regionIds(oldRegions)), mNew(regionIds(newRegions))
    {
    }
    void undo() override { apply(mOld); }
    void redo() override { apply(mNew); }

private:
    void apply(const std::vector<unsigned>& ids)
    {
        // A set that no longer exists is passed over. Going through SetRegions() also marks the
        // models as changed.
        if (CVectorSetObject* set = CVectorSetObject::find(mId))
            set->SetRegions(regionsOf(ids));
    }

    unsigned mId;
    std::vector<unsigned> mOld;
    std::vector<unsigned> mNew;
};

// What makes a vector set again; the fixed colour and selection are not kept.
struct VectorSetRecord {
    // The structure, set and regions are held as ids because they may be deleted and made again
    // between undo and redo. The scene and journal are plain pointers and have to outlive the
    // record.
    unsigned structureId;
    Scene* scene;
    unsigned id;
    std::vector<unsigned> regions;
    QString name;
    int paletteType, drawMode, lineWidth;
    double radius, length;
    int nx, ny, nz;
    bool hidden;
    CJournal* journal;

    void make() const
    {
        // Nothing is made if the id is already in use, if the structure is gone, or if the
        // structure has a vector set, since it holds one at a time.
        if (CVectorSetObject::find(id))
            return;
        CObjectStruct* structure = CObjectStruct::find(structureId);
        if (!structure || structure->vectorSet())
            return;
        auto* set = new CVectorSetObject(structure, nx, ny, nz, name, paletteType, drawMode, lineWidth, radius, length,
                                         hidden, regionsOf(regions), journal);
        structure->setVectorSetObject(set);
        // The new object takes over the old id, so that other undo steps recorded for the earlier
        // object find this one.
        CVectorSetObject::assignId(set, id);
        markAll(scene);
    }

    void remove() const
    {
        CVectorSetObject* set = CVectorSetObject::find(id);
        if (!set)
            return;
        delete set; // leaves its structure
        markAll(scene);
    }
};

// Undoing a creation removes the set and redoing it makes the set again; the deletion step below
// swaps the two.
class CObjectVectorSetCreateMemento : public CMemento {
public:
    explicit CObjectVectorSetCreateMemento(const VectorSetRecord& r) : mRecord(r) {}
    void undo() override { mRecord.remove(); }
    void redo() override { mRecord.make(); }

private:
    VectorSetRecord mRecord;
};

class CObjectVectorSetDeleteMemento : public CMemento {
public:
    explicit CObjectVectorSetDeleteMemento(const VectorSetRecord& r) : mRecord(r) {}
    void undo() override { mRecord.make(); }
    void redo() override { mRecord.remove(); }

private:
    VectorSetRecord mRecord;
};

bool recording(CJournal* journal) { return journal && journal->isRecording(); }

// Builds the set but does not attach it: the structure learns of it through setVectorSetObject(),
// as in VectorSetRecord::make().
CObjectVectorSet* makeVectorSet(CObjectStruct* structure, const VectorSetParameters& p, CJournal* journal)
{
    return new CVectorSetObject(structure, p.nx, p.ny, p.nz, p.quantityName, p.paletteType, p.drawMode, p.lineWidth,
                                p.radius, p.length, p.hidden, p.regions, journal);
}

// Restores the cursor when the sampling returns, however it returns.
struct BusyCursor {
    bool set = false;
    BusyCursor()
    {
        // An override cursor needs a QGuiApplication, which a console run lacks. Override cursors
        // form a stack, so the flag makes sure that one is popped only if one was pushed here.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            set = true;
        }
    }
    ~BusyCursor()
    {
        if (set)
            QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

QString vectorPaletteName(int type)
{
    if (type < 0 || type > kVectorFixedPalette)
        return QString();
    return QCoreApplication::translate("Zephrane3D", kPaletteNames[type]);
}

// The fixed palette has a single colour. A type out of range, such as -1, falls back to the
// rainbow, since the setter stores palette types unchecked.
std::vector<QColor> vectorPaletteColours(int type, const QColor& fixedColour)
{
    if (type == kVectorFixedPalette)
        return {fixedColour};
    std::vector<QColor> colours;
    Zp5d::paletteStops(unsigned(type >= 0 && type < kVectorFixedPalette ? type : kVectorRainbowPalette), colours);
    return colours;
}

VectorSampler setVectorSampler(VectorSampler sampler)
{
    // Read before the new sampler is provided, so the caller gets the earlier one and can put it
    // back.
    const VectorSampler previous = Zp5d::registry().current<VectorSamplerKind>();
    Zp5d::registry().provide<VectorSamplerKind>(sampler);
    return previous;
}

// The creation is recorded here rather than by callers. That step comes last because the record
// copies the finished settings, mHidden included.
CVectorSetObject::CVectorSetObject(CObjectStruct* structure, int nx, int ny, int nz, const QString& impurityName,
                                   int paletteType, int drawMode, int lineWidth, double radius, double length,
                                   bool hidden, const std::vector<CObjectRegion*>& regions, CJournal* journal)
    : mImpurityName(impurityName), mFixedColour(preferenceVectorColor()), mPaletteType(paletteType),
      mDrawMode(drawMode), mLineWidth(lineWidth), mRadius(radius), mLength(length), mNx(nx), mNy(ny), mNz(nz),
      mStructure(structure), mRegions(regions), mJournal(journal)
{
    mHidden = hidden;
    if (recording(mJournal))
        mJournal->addMemento(new CObjectVectorSetCreateMemento(
            VectorSetRecord{CObjectStruct::id(mStructure), mStructure ? mStructure->scene() : nullptr, id(this),
                            regionIds(mRegions), mImpurityName, mPaletteType, mDrawMode, mLineWidth, mRadius, mLength,
                            mNx, mNy, mNz, mHidden, mJournal}));
}

// Copies the samples along with their flags, so a clone needn't sample again. Pointers into the
// source's structure can't be carried over: the quantity and regions are matched by position
// below. Unlike the other constructor, this one records no creation.
CVectorSetObject::CVectorSetObject(CloneTag, CObjectStruct* structure, const CVectorSetObject& source,
                                   CJournal* journal)
    : mImpurityName(source.mImpurityName), mFixedColour(source.mFixedColour), mPaletteType(source.mPaletteType),
      mDrawMode(source.mDrawMode), mLineWidth(source.mLineWidth), mRadius(source.mRadius), mLength(source.mLength),
      mNx(source.mNx), mNy(source.mNy), mNz(source.mNz),
      mSamplesValid(source.mSamplesValid), mSamplingFailed(source.mSamplingFailed), mStructure(structure),
      mImpurity(source.mImpurity), mPoints(source.mPoints), mSamples(source.mSamples), mMinimum(source.mMinimum),
      mMaximum(source.mMaximum), mCell(source.mCell), mJournal(journal)
{
    copyObjectState(source);
    // The copied structure's geometry is a copy: keep the quantity by position.
    if (mImpurity && structure && structure->geometry() && source.mStructure && source.mStructure->geometry()) {
        const auto& from = source.mStructure->geometry()->vectorImpurities;
        const auto& to = structure->geometry()->vectorImpurities;
        const auto it = std::find(from.begin(), from.end(), mImpurity);
        // The third quantity of the source becomes the third of the copy; one without a
        // counterpart becomes null.
        mImpurity = it != from.end() && size_t(it - from.begin()) < to.size() ? to[size_t(it - from.begin())] : nullptr;
    }
    // Regions by the position of their material and their place in it.
    if (!source.mStructure || !structure)
        return;
    const auto& fromMaterials = source.mStructure->materials();
    const auto& toMaterials = structure->materials();
    // Region 2 of material 1 maps to region 2 of material 1 in the copy. The search stops at the
    // first material that holds the region, and a region without a counterpart is left out.
    for (CObjectRegion* region : source.mRegions) {
        for (size_t m = 0; m < fromMaterials.size() && m < toMaterials.size(); ++m) {
            const auto& list = fromMaterials[m]->regions();
            const auto it = std::find(list.begin(), list.end(), region);
            if (it == list.end())
                continue;
            const size_t r = size_t(it - list.begin());
            if (r < toMaterials[m]->regions().size())
                mRegions.push_back(toMaterials[m]->regions()[r]);
            break;
        }
    }
}

CVectorSetObject* CVectorSetObject::Clone(CObjectStruct* structure, const CVectorSetObject& source, CJournal* journal)
{
    return new CVectorSetObject(CloneTag(), structure, source, journal);
}

// The order matters: the record reads the id and settings while the object is whole, then the
// structure lets go of it, and the scene is marked last. The structure's pointer is cleared only
// if it names this set, so another set attached there stays.
CVectorSetObject::~CVectorSetObject()
{
    Scene* scene = mStructure ? mStructure->scene() : nullptr;
    if (recording(mJournal))
        mJournal->addMemento(new CObjectVectorSetDeleteMemento(
            VectorSetRecord{CObjectStruct::id(mStructure), scene, id(this), regionIds(mRegions), mImpurityName,
                            mPaletteType, mDrawMode, mLineWidth, mRadius, mLength, mNx, mNy, mNz, mHidden, mJournal}));
    if (mStructure && mStructure->vectorSet() == this)
        mStructure->setVectorSetObject(nullptr);
    markAll(scene);
}

QString CVectorSetObject::name() const { return fixedObjectName(ObjectVectorSet); }

const QPixmap* CVectorSetObject::icon() const
{
    return objectIcons(objectIconResource(ObjectVectorSet)).choose(mHidden);
}

// Names the quantity that was found, not the one asked for: it stays empty until a sampling has
// matched mImpurityName.
QString CVectorSetObject::vectorQuantity() const { return mImpurity ? mImpurity->name : QString(); }

// M is the undo step for the field. When the value affects sampling, the failure flag is cleared
// too, otherwise GetSamples() would never try again with the new setting. The old samples stay in
// place until that call.
template <class M, class V>
bool CVectorSetObject::set(V& field, const V& value, bool invalidates)
{
    if (!recordAndStore<M>(this, mJournal, field, value))
        return false;
    if (invalidates) {
        mSamplesValid = false;
        mSamplingFailed = false;
    }
    markModels(mStructure);
    return true;
}

// The last argument of set() says whether to sample again. The quantity name, the three grid
// counts and the fixed colour pass true; the settings that just change how arrows are drawn pass
// false.
bool CVectorSetObject::SetPaletteType(int type)
{
    return set<CObjectVectorSetPaletteTypeMemento>(mPaletteType, type, false);
}
bool CVectorSetObject::SetFixedColor(const QColor& colour)
{
    return set<CObjectVectorSetSetFixedColorMemento>(mFixedColour, colour, true);
}
bool CVectorSetObject::SetHidden(bool hidden) { return set<CObjectVectorSetSetHiddenMemento>(mHidden, hidden, false); }
bool CVectorSetObject::SetImpurityName(const QString& name)
{
    return set<CObjectVectorSetSetImpurityNameMemento>(mImpurityName, name, true);
}
bool CVectorSetObject::SetLineWidth(int width) { return set<CObjectVectorSetSetLineWidthMemento>(mLineWidth, width, false); }
bool CVectorSetObject::SetNbrOfXSamples(int n) { return set<CObjectVectorSetSetNbrOfXSamplesMemento>(mNx, n, true); }
bool CVectorSetObject::SetNbrOfYSamples(int n) { return set<CObjectVectorSetSetNbrOfYSamplesMemento>(mNy, n, true); }
bool CVectorSetObject::SetNbrOfZSamples(int n) { return set<CObjectVectorSetSetNbrOfZSamplesMemento>(mNz, n, true); }
bool CVectorSetObject::SetVectorDrawMode(int mode)
{
    return set<CObjectVectorSetSetVectorDrawModeMemento>(mDrawMode, mode, false);
}
bool CVectorSetObject::SetVectorLength(double length)
{
    return set<CObjectVectorSetSetVectorLengthMemento>(mLength, length, false);
}
bool CVectorSetObject::SetVectorRadius(double radius)
{
    return set<CObjectVectorSetSetVectorRadiusMemento>(mRadius, radius, false);
}

// Samples stay valid here, because BuildSamples() takes its box from the geometry's regions and
// not from mRegions. The comparison includes order, and the undo step is recorded while mRegions
// still holds the old list.
bool CVectorSetObject::SetRegions(const std::vector<CObjectRegion*>& regions)
{
    if (regions == mRegions)
        return false;
    if (recording(mJournal))
        mJournal->addMemento(new CObjectVectorSetSetRegionsMemento(id(this), mRegions, regions));
    mRegions = regions;
    markModels(mStructure);
    return true;
}

// Each setter stands before the || so that it runs even when an earlier one has already reported a
// change. Selection is cleared directly, without an undo step, and doesn't count towards the
// result. Quantity, grid, length, radius and regions are left as they are.
bool CVectorSetObject::ResetDisplay()
{
    bool changed = false;
    if (mHidden)
        changed = SetHidden(false) || changed;
    if (mSelected)
        mSelected = false;
    if (mPaletteType != kVectorRainbowPalette)
        changed = SetPaletteType(kVectorRainbowPalette) || changed;
    const QColor preference = preferenceVectorColor();
    if (mFixedColour != preference)
        changed = SetFixedColor(preference) || changed;
    if (mDrawMode != 1)
        changed = SetVectorDrawMode(1) || changed;
    if (mLineWidth != 1)
        changed = SetLineWidth(1) || changed;
    return changed;
}

void CVectorSetObject::postReport(const QKor::Error::Status& status)
{
    // Sampling runs inside the view's paint: a modal box there would paint
    // again beneath itself. Without an event loop there is no paint to leave.
    QCoreApplication* app = QCoreApplication::instance();
    // The status is captured by value because the posted call runs after this function has
    // returned.
    if (app)
        QTimer::singleShot(0, app, [status] { reportGeometryError(status); });
    else
        reportGeometryError(status);
}

// Samples are built on demand and kept. The failure flag stops a failed sampling from being
// repeated, and reported again, at each call until a setter clears it. A missing geometry or
// quantity sets neither flag, so the search runs again next time.
const std::vector<VectorSample>& CVectorSetObject::GetSamples()
{
    if (mSamplesValid || mSamplingFailed)
        return mSamples;
    BusyCursor busy;
    // Cleared before the search, so that a failure returns an empty list and not the arrows of
    // earlier settings.
    mSamples.clear();
    mImpurity = nullptr;
    const GDBStructure* geometry = mStructure ? mStructure->geometry() : nullptr;
    if (geometry)
        for (const GDBVectorImpurity* v : geometry->vectorImpurities)
            if (v && v->name == mImpurityName) {
                mImpurity = v;
                break;
            }
    // A quantity is found only through a geometry, so geometry is not null here.
    if (mImpurity)
        mSamplesValid = BuildSamples(*geometry);
    return mSamples;
}

// Returns true when the result may be kept, even if it holds no samples. The two failures set
// mSamplingFailed and post a report.
bool CVectorSetObject::BuildSamples(const GDBStructure& g)
{
    // 1. The box of the counted regions.
    BoundingBox box;
    bool counted = false;
    for (GDBRegion* region : g.regions) {
        if (!region->boundsValid)
            region->computeBounds();
        if (region->bounds.empty || !materialCounts(region->materialCode))
            continue;
        // The first counted region starts the box, which keeps the default box out of the union.
        if (!counted)
            box = region->bounds;
        else
            box.unite(region->bounds);
        counted = true;
    }
    if (!counted) {
        mSamplingFailed = true;
        postReport(Zp5d::Errors::internalError(QStringLiteral("Invalid structure bounding box")));
        return false;
    }

    // 2. The grid, z fastest. Counts come from set files and setters without
    // a bound: the product is taken in 64 bits and refused past the limit.
    mPoints.clear();
    const uint64_t nx = uint64_t(std::max(mNx, 0)), ny = uint64_t(std::max(mNy, 0)), nz = uint64_t(std::max(mNz, 0));
    if (mNx < 0 || mNy < 0 || mNz < 0 || nx * ny * nz > kMaxVectorGridPoints) {
        mSamplingFailed = true;
        postReport(Zp5d::Errors::invalidNumberOfSamples(unsigned(mNx), unsigned(mNy), unsigned(mNz)));
        return false;
    }
    mPoints.reserve(size_t(nx * ny * nz));
    // Points sit at cell centres: five samples from 0 to 10 give a width of 2 and points at 1, 3,
    // 5, 7 and 9. A count of zero makes the width infinite or NaN, but then the loops produce no
    // point that would use it.
    const double dx = (box.maxX - box.minX) / double(mNx), dy = (box.maxY - box.minY) / double(mNy),
                 dz = (box.maxZ - box.minZ) / double(mNz);
    for (uint64_t i = 0; i < nx; ++i)
        for (uint64_t j = 0; j < ny; ++j)
            for (uint64_t k = 0; k < nz; ++k)
                mPoints.push_back({box.minX + dx / 2 + double(i) * dx, box.minY + dy / 2 + double(j) * dy,
                                   box.minZ + dz / 2 + double(k) * dz});
    const Point3d diagonal = Point3d::subtract(box.maximum(), box.minimum());
    const uint64_t cells = nx + ny + nz;
    // The diagonal divided by the mean count per axis: a diagonal of 30 with 10 samples on each
    // axis gives 3 * 30 / 30 = 3. Without samples on any axis there is no divisor.
    mCell = cells ? 3.0 * std::sqrt(Point3d::dot(diagonal, diagonal)) / double(cells) : 0.0;
    // A grid with a zero count is a valid empty result, so nothing is reported and the next call
    // doesn't sample again.
    if (mPoints.empty()) {
        mMinimum = mMaximum = 0.0;
        return true;
    }

    // 3. Sampling; the sampler reports a field of zero magnitude itself.
    VolumeVectorSamples sampled;
    currentSampler()(sampled, g, *mImpurity, mPoints, mCell);
    mMinimum = sampled.minimum;
    mMaximum = sampled.maximum;
    // A field of zero magnitude also counts as sampled, with no arrows to draw.
    if (mMaximum == 0.0)
        return true;
    mSamples.reserve(sampled.glyphs.size());
    for (const VolumeVectorGlyph& glyph : sampled.glyphs)
        mSamples.push_back(VectorSample{{glyph.position.x, glyph.position.y, glyph.position.z},
                                        {glyph.vector[0], glyph.vector[1], glyph.vector[2]},
                                        glyph.colourParameter,
                                        glyph.region});
    return true;
}

// Reads the samples as they are and does not start a sampling, so the box is empty until
// GetSamples() has produced some.
BoundingBox CVectorSetObject::Extent() const
{
    BoundingBox box;
    if (mSamples.empty())
        return box;
    // Half the drawn length, because the arrow is taken to reach equally far on both sides of its
    // point: a length setting of 50 gives 50 * 0.04 * 0.5 = 1 times the vector each way.
    const float k = float(mLength) * kExtentLengthShare * 0.5f;
    for (const VectorSample& s : mSamples)
        for (double sign : {-1.0, 1.0})
            BoundingBoxExtend(box, {s.position[0] + sign * k * s.vector[0], s.position[1] + sign * k * s.vector[1],
                                    s.position[2] + sign * k * s.vector[2]});
    double h = 1.0;
    if (mStructure) {
        const BoundingBox structureBox = mStructure->boundingBox(BoxNotSuppressed);
        if (!structureBox.empty)
            h = structureBox.radius();
    }
    // Widens the box by the arrow's thickness: a radius setting of 10 with a half diagonal of 500
    // adds 500 * 10 * 0.0001 = 0.5 on each side. Without a structure box the half diagonal counts
    // as 1.
    const double p = h * mRadius * kRadiusUnit;
    box.minX -= p;
    box.minY -= p;
    box.minZ -= p;
    box.maxX += p;
    box.maxY += p;
    box.maxZ += p;
    box.empty = false;
    return box;
}

void installVectorSetObjects()
{
    // The current table is read, changed in one entry and written back, so factories installed by
    // others are kept.
    NeighbourFactories factories = neighbourFactories();
    factories.vectorSet = makeVectorSet;
    setNeighbourFactories(factories);
}

} // namespace Zp3d
