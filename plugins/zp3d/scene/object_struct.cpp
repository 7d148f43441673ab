/*
 * Turns a loaded geometry into the structure's part of the scene tree: materials with named,
 * coloured regions, and optionally ray traces, a vector set and isosurfaces. The object owns the
 * geometry its regions point into, so a copy clones the geometry first and builds its materials on
 * the clone. The optional children are made by registered factories and may be absent, so the
 * walks over the tree test them for null. Display settings are passed down to the children, while
 * boxes and quantity ranges are collected upwards from the regions. Changes to the label lines
 * reach the scene through markRegionsChanged.
 */
#include <zp3d/scene/object_struct.h>

#include <zp3d/scene/object_region.h>
#include <zp3d/scene/probe_cell.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/errors/errors.h>
#include <framework/plotutils/palettes.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Zp3d {

namespace {

// Region colours come from a palette of between two and this many colours;
// beyond it they repeat.
constexpr int kMaxRegionColours = 64;
constexpr int kMinRegionColours = 2;
// The palette types of region colours and of isosurface colours.
constexpr unsigned kRegionPalette = 2;
constexpr unsigned kIsosurfacePalette = 0;
// A vector set asked for by the display panel draws this way.
constexpr int kVectorPalette = 2;
constexpr int kVectorDrawMode = 1;
constexpr int kVectorLineWidth = 1;

const QColor kGrey(128, 128, 128, 255);

// Builds the display name, before translation. An unnamed region is numbered from its id, so id 0
// becomes "Region #1", while an unnamed electrode takes the running number handed in. A name such
// as "#3" is only a number and gets the kind in front, "Region #3"; other names are used as they
// are.
QString regionName(const GDBRegion& region, int electrodeNumber)
{
    const bool electrode = region.electrode;
    if (region.name.isEmpty())
        return electrode ? trZephrane3D(QT_TRANSLATE_NOOP("Zephrane3D", "Electrode #%1")).arg(electrodeNumber)
                         : trZephrane3D(QT_TRANSLATE_NOOP("Zephrane3D", "Region #%1")).arg(region.id + 1);
    if (region.name.startsWith(QLatin1Char('#')))
        return electrode ? trZephrane3D(QT_TRANSLATE_NOOP("Zephrane3D", "Electrode %1")).arg(region.name)
                         : trZephrane3D(QT_TRANSLATE_NOOP("Zephrane3D", "Region %1")).arg(region.name);
    return region.name;
}

// False for an empty list, so a container without children does not count as shown.
bool anyShown(const std::vector<CObjectRayTrace*>& list)
{
    return std::any_of(list.begin(), list.end(), [](const CObject* o) { return !o->isHidden(); });
}

bool anyShown(const std::vector<CObjectIsosurface*>& list)
{
    return std::any_of(list.begin(), list.end(), [](const CObject* o) { return !o->isHidden(); });
}

} // namespace

// Takes over the geometry, which the destructor deletes. The materials have to be built before the
// labels are placed, because the labels are laid out around the box united from them. Vector set
// and isosurface container are not made here but on first request.
CObjectStruct::CObjectStruct(Scene* scene, GDBStructure* geometry, Zp5d::Journal::CJournal* journal)
    : mScene(scene), mGeometry(geometry), mJournal(journal)
{
    makeExpandable(true);
    buildMaterialsAndRegions();
    if (mGeometry && !mGeometry->raySegments.empty())
        if (auto make = neighbourFactories().rayContainer)
            mRayContainer = make(this, mJournal);
    if (mScene)
        mScene->setStructureObject(this);
    placeRegionLabels();
    objectIcons(objectIconResource(ObjectStruct));
}

// The copied regions are looked up in the cloned geometry, so the clone must exist before the
// materials are copied. Taking over the isosurface count lets the numbering go on: after "#4" in
// the source, the copy's next one is "#5". Unlike the first constructor, this one does not
// register itself with the scene.
CObjectStruct::CObjectStruct(Scene* scene, const CObjectStruct& source, Zp5d::Journal::CJournal* journal)
    : mScene(scene), mGeometry(source.mGeometry ? GDBStructure::clone(*source.mGeometry) : nullptr),
      mJournal(journal), mCachedBox(source.mCachedBox), mCachedBoxMode(source.mCachedBoxMode),
      mIsosurfaceCount(source.mIsosurfaceCount)
{
    makeExpandable(true);
    copyObjectState(source);
    mMaterials.reserve(source.mMaterials.size());
    for (const CObjectMaterial* material : source.mMaterials)
        mMaterials.push_back(new CObjectMaterial(*material, this, mGeometry, journal));
    if (source.mVectorSet)
        mVectorSet = source.mVectorSet->Clone(this, journal);
    if (source.mRayContainer)
        mRayContainer = source.mRayContainer->Clone(this, journal);
    if (source.mIsosurfaceContainer)
        mIsosurfaceContainer = source.mIsosurfaceContainer->Clone(this, journal);
}

CObjectStruct::~CObjectStruct()
{
    for (CObjectMaterial* material : mMaterials)
        delete material;
    mMaterials.clear();
    delete mGeometry;
    mGeometry = nullptr;
    delete mRayContainer;
    mRayContainer = nullptr;
    delete mVectorSet;
    mVectorSet = nullptr;
    deleteIsosurfaceContainer();
    // Clears the scene's pointer only while it still refers to this object, so that deleting a
    // replaced structure does not unhook its successor.
    if (mScene && mScene->structureObject() == this)
        mScene->setStructureObject(nullptr);
}

// Splits each material group of the geometry into up to two material objects, one for electrodes
// and one for the other regions, and hands out colours in the order in which the regions are met.
void CObjectStruct::buildMaterialsAndRegions()
{
    if (!mGeometry)
        return;
    const auto& regions = mGeometry->regions;
    // A single region still asks for 2 colours, and 100 regions ask for 64. The region with k = 64
    // then starts again at colour 0 through k % n.
    const int n = std::clamp(int(regions.size()), kMinRegionColours, kMaxRegionColours);
    std::vector<QColor> stops;
    Zp5d::paletteStops(kRegionPalette, stops);
    std::vector<QColor> colours;
    Zp5d::interpolatePalette(stops, unsigned(n), colours);
    int k = 0;
    int electrodes = 0;
    for (GDBMaterial* group : mGeometry->materials) {
        CObjectMaterial* electrodeMaterial = nullptr;
        CObjectMaterial* regionMaterial = nullptr;
        for (int32_t id : group->regionIds) {
            // A group may name an id that is out of range or whose slot is empty. Such ids are
            // passed over before k is raised, so they use up no colour.
            if (id < 0 || size_t(id) >= regions.size() || !regions[size_t(id)])
                continue;
            GDBRegion& region = *regions[size_t(id)];
            const QColor colour = colours.empty() ? QColor() : colours[size_t(k % n)];
            ++k;
            // A reference to the pointer, so that the assignment below lands in electrodeMaterial
            // or regionMaterial and the next region of the same kind finds it. Creating on first
            // use means a group without usable regions adds no material.
            CObjectMaterial*& material = region.electrode ? electrodeMaterial : regionMaterial;
            if (!material) {
                material = new CObjectMaterial(this, group, region.electrode, mJournal);
                mMaterials.push_back(material);
            }
            // Counts named electrodes too, and before the name is built: an unnamed electrode that
            // follows two named ones becomes "Electrode #3".
            if (region.electrode)
                ++electrodes;
            // The result is not kept because the region appends itself to the material's list, and
            // the material deletes it.
            new CObjectRegion(material, &region, regionName(region, electrodes), colour, mJournal);
        }
    }
}

// Lays out each region's label line against the box of what is visible and not suppressed. The
// scene is marked only when a line really moved, so calling this again with nothing changed causes
// no rebuild.
void CObjectStruct::placeRegionLabels()
{
    const BoundingBox box = boundingBox(BoxVisibleNotSuppressed);
    for (CObjectMaterial* material : mMaterials) {
        for (CObjectRegion* region : material->regions()) {
            GDBRegion* g = region->geometryRegion();
            if (!g)
                continue;
            Point3d anchor{0, 0, 0};
            Point3d end{0, 0, 0};
            g->labelPlacement(box, anchor, end);
            if (anchor != region->labelLineStart() || end != region->labelLineEnd()) {
                region->setLabelLine(anchor, end);
                markRegionsChanged();
            }
        }
    }
}

QString CObjectStruct::name() const { return fixedObjectName(ObjectStruct); }

const QPixmap* CObjectStruct::icon() const { return objectIcons(objectIconResource(ObjectStruct)).choose(isHidden()); }

bool CObjectStruct::isHidden() const
{
    // Also true for a structure without materials. Rays, vectors and isosurfaces play no part
    // here; anyChildShown takes them into account.
    return std::all_of(mMaterials.begin(), mMaterials.end(), [](const CObjectMaterial* m) { return m->isHidden(); });
}

void CObjectStruct::setHidden(bool hidden)
{
    for (CObjectMaterial* material : mMaterials)
        material->setHidden(hidden);
}

void CObjectStruct::markRegionsChanged()
{
    if (mScene)
        mScene->setRegionsChanged(true);
}

// Keeps one box, for the mode last asked for; a call with another mode replaces it, so alternating
// between two modes computes anew each time. The hidden case returns an empty box before the cache
// is looked at and leaves it untouched.
BoundingBox CObjectStruct::boundingBox(int mode)
{
    if (mode == BoxVisibleNotSuppressed && isHidden())
        return BoundingBox();
    if (mode != mCachedBoxMode) {
        BoundingBox box;
        for (const CObjectMaterial* material : mMaterials)
            box.unite(material->boundingBox(mode));
        mCachedBox = box;
        mCachedBoxMode = mode;
    }
    return mCachedBox;
}

BoundingBox CObjectStruct::rayBoundingBox() const { return mRayContainer ? mRayContainer->boundingBox() : BoundingBox(); }

BoundingBox CObjectStruct::vectorBoundingBox() const { return mVectorSet ? mVectorSet->boundingBox() : BoundingBox(); }

void CObjectStruct::applyDrawMode(int mode)
{
    // The default mode goes to materials and regions only and leaves the scene's own draw mode as
    // it is; any other mode is set there too.
    if (mode != DrawModeDefault && mScene && mScene->displayMode())
        mScene->displayMode()->setDrawMode(mode);
    for (CObjectMaterial* material : mMaterials) {
        material->setDrawMode(mode);
        for (CObjectRegion* region : material->regions())
            region->setDrawMode(mode);
    }
}

void CObjectStruct::setTransparent(bool transparent)
{
    for (CObjectMaterial* material : mMaterials)
        for (CObjectRegion* region : material->regions())
            region->setTransparent(transparent);
}

// Looks for anything still visible, cheapest first: materials, then rays, vectors and isosurfaces.
// A container has to be shown in the browser and hold at least one child that is not hidden.
bool CObjectStruct::anyChildShown() const
{
    if (!isHidden())
        return true;
    if (mRayContainer && mRayContainer->isShownInBrowser() && anyShown(mRayContainer->traces()))
        return true;
    if (mVectorSet && !mVectorSet->isHidden())
        return true;
    return mIsosurfaceContainer && mIsosurfaceContainer->isShownInBrowser() &&
           anyShown(mIsosurfaceContainer->isosurfaces());
}

bool CObjectStruct::resetDefaults()
{
    mSelected = false;
    bool changed = false;
    // The call stands to the left of the || here and below, so each child is reset even after an
    // earlier one has reported a change.
    for (CObjectMaterial* material : mMaterials)
        changed = material->restoreDefaults() || changed;
    if (mRayContainer)
        changed = mRayContainer->ResetDisplay() || changed;
    if (mVectorSet)
        changed = mVectorSet->ResetDisplay() || changed;
    if (mIsosurfaceContainer)
        changed = mIsosurfaceContainer->ResetDisplay() || changed;
    return changed;
}

// Appends only the leaves, hidden ones included, and does not clear the list first. Materials and
// containers are left out here, whereas selectedChildren reports them as well.
void CObjectStruct::pickableChildren(std::vector<CObject*>& list) const
{
    for (const CObjectMaterial* material : mMaterials)
        list.insert(list.end(), material->regions().begin(), material->regions().end());
    if (mRayContainer)
        list.insert(list.end(), mRayContainer->traces().begin(), mRayContainer->traces().end());
    if (mVectorSet)
        list.push_back(mVectorSet);
    if (mIsosurfaceContainer)
        list.insert(list.end(), mIsosurfaceContainer->isosurfaces().begin(),
                    mIsosurfaceContainer->isosurfaces().end());
}

// Appends parents before their children, each judged by its own flag: a selected material does not
// bring its regions along. The structure itself is not reported.
void CObjectStruct::selectedChildren(std::vector<CObject*>& list) const
{
    auto add = [&list](CObject* o) {
        if (o->isSelected())
            list.push_back(o);
    };
    for (CObjectMaterial* material : mMaterials) {
        add(material);
        for (CObjectRegion* region : material->regions())
            add(region);
    }
    if (mRayContainer) {
        add(mRayContainer);
        for (CObjectRayTrace* trace : mRayContainer->traces())
            add(trace);
    }
    if (mVectorSet)
        add(mVectorSet);
    if (mIsosurfaceContainer) {
        add(mIsosurfaceContainer);
        for (CObjectIsosurface* isosurface : mIsosurfaceContainer->isosurfaces())
            add(isosurface);
    }
}

void CObjectStruct::clearSelection()
{
    mSelected = false;
    for (CObjectMaterial* material : mMaterials) {
        material->setSelected(false);
        for (CObjectRegion* region : material->regions())
            region->setSelected(false);
    }
    if (mRayContainer) {
        mRayContainer->setSelected(false);
        for (CObjectRayTrace* trace : mRayContainer->traces())
            trace->setSelected(false);
    }
    if (mVectorSet)
        mVectorSet->setSelected(false);
    if (mIsosurfaceContainer) {
        mIsosurfaceContainer->setSelected(false);
        for (CObjectIsosurface* isosurface : mIsosurfaceContainer->isosurfaces())
            isosurface->setSelected(false);
    }
}

// Creates the vector set on the first valid call and reconfigures the same object on later ones,
// so pointers to it stay good. All checks come before any change: a rejected call leaves an
// existing vector set as it was. Without a geometry the index is reported as invalid.
void CObjectStruct::setVectorSet(QKor::Error::Status& status, int index, int nx, int ny, int nz,
                                 const std::vector<CObjectRegion*>& regions, double radius, double length)
{
    if (!mGeometry || index < 0 || size_t(index) >= mGeometry->vectorImpurities.size()) {
        status = Zp5d::Errors::invalidImpurityIndex(index);
        return;
    }
    // A count of 0 or less, or past the limit, would size the sampling grid wrongly.
    auto valid = [](int n) { return n > 0 && n <= kMaxVectorSamples; };
    if (!valid(nx) || !valid(ny) || !valid(nz)) {
        status = Zp5d::Errors::invalidNumberOfSamples(unsigned(nx), unsigned(ny), unsigned(nz));
        return;
    }
    const QString& name = mGeometry->vectorImpurities[size_t(index)]->name;
    if (!mVectorSet) {
        if (auto make = neighbourFactories().vectorSet) {
            VectorSetParameters p;
            p.nx = nx;
            p.ny = ny;
            p.nz = nz;
            p.quantityName = name;
            p.paletteType = kVectorPalette;
            p.drawMode = kVectorDrawMode;
            p.lineWidth = kVectorLineWidth;
            p.radius = radius;
            p.length = length;
            p.hidden = false;
            p.regions = regions;
            mVectorSet = make(this, p, mJournal);
        }
    } else {
        // Repeats each parameter of the creation branch, including hidden = false, which brings a
        // hidden vector set back into view. A new parameter has to be added in both branches, or
        // it would keep its earlier value here.
        mVectorSet->SetNbrOfXSamples(nx);
        mVectorSet->SetNbrOfYSamples(ny);
        mVectorSet->SetNbrOfZSamples(nz);
        mVectorSet->SetImpurityName(name);
        mVectorSet->SetPaletteType(kVectorPalette);
        mVectorSet->SetVectorDrawMode(kVectorDrawMode);
        mVectorSet->SetLineWidth(kVectorLineWidth);
        mVectorSet->SetVectorRadius(radius);
        mVectorSet->SetVectorLength(length);
        mVectorSet->setHidden(false);
        mVectorSet->SetRegions(regions);
    }
    status = Zp5d::Errors::success();
}

// Maps a value to a colour by linear interpolation between evenly spaced stops, clamped at both
// ends. With 3 stops, min 0, max 10 and value 7.5, step is 5 and f is 1.5, which gives the colour
// halfway between stops 1 and 2.
QColor CObjectStruct::colorForValue(double min, double max, double value, bool logarithmic,
                                    const std::vector<QColor>& stops)
{
    if (stops.empty())
        return QColor();
    if (logarithmic) {
        // All three numbers go through the same conversion, so the position between the bounds is
        // measured on one scale.
        min = signedLog10(min);
        max = signedLog10(max);
        value = signedLog10(value);
    }
    // Written so that a NaN value takes the first stop instead of reaching the
    // integer conversion below.
    if (!(value > min))
        return stops.front();
    if (value >= max)
        return stops.back();
    const size_t m = stops.size();
    // A single stop would make the division by m - 1 below a division by 0.
    if (m == 1)
        return stops.front();
    const double step = (max - min) / double(m - 1);
    const double f = (value - min) / step;
    // Rounding can bring f up to m - 1 for a value just under max. The limit, together with j
    // staying at i on the last stop, keeps both indices inside the list.
    const size_t i = std::min(size_t(f), m - 1);
    const size_t j = i + 1 == m ? i : i + 1;
    const double t = f - double(i);
    const QColor& a = stops[i];
    const QColor& b = stops[j];
    // Only red, green and blue are mixed; an interpolated colour is opaque whatever the alpha of
    // its stops.
    return QColor::fromRgbF((1 - t) * a.redF() + t * b.redF(), (1 - t) * a.greenF() + t * b.greenF(),
                            (1 - t) * a.blueF() + t * b.blueF());
}

// Makes one isosurface per material group of the geometry, all in one colour. For a logarithmic
// quantity the value is an exponent: 16 is raised to 1e16 for the colour lookup, while the factory
// and the name get the plain 16.
void CObjectStruct::createIsosurfaces(int impurityIndex, double value, int drawMode, bool grey)
{
    if (!mGeometry || impurityIndex < 0 || size_t(impurityIndex) >= mGeometry->impurities.size())
        return;
    const auto& factories = neighbourFactories();
    if (!mIsosurfaceContainer && factories.isosurfaceContainer)
        mIsosurfaceContainer = factories.isosurfaceContainer(this, mJournal);
    if (!factories.isosurface)
        return;
    GDBImpurity* impurity = mGeometry->impurities[size_t(impurityIndex)];
    QColor colour = kGrey;
    if (!grey) {
        std::vector<QColor> stops;
        Zp5d::paletteStops(kIsosurfacePalette, stops);
        colour = impurity->logarithmic
                     ? colorForValue(impurity->minimum, impurity->maximum, std::pow(10.0, value), true, stops)
                     : colorForValue(impurity->minimum, impurity->maximum, value, false, stops);
    }
    for (GDBMaterial* group : mGeometry->materials) {
        // Raised for each surface and not lowered when surfaces are deleted, so a number is not
        // reused within this structure.
        ++mIsosurfaceCount;
        // Gives names like "#3: Boron = 16 : Oxide". The last three texts go in through a single
        // arg call, so a percent sign followed by a digit inside a quantity or group name is not
        // taken for a placeholder.
        const QString name = QString("#%1: %2 = %3 : %4")
                                 .arg(mIsosurfaceCount)
                                 .arg(impurity->name, QString::number(value, 'g'), group->name);
        factories.isosurface(name, colour, mIsosurfaceContainer, mScene, mGeometry, impurity, value, group, drawMode,
                             false, mJournal);
    }
}

// Makes a single surface outside the container and without a material group, and leaves the
// isosurface count alone. The caller gets the pointer, or null when the index is out of range, no
// factory is set or the surface came out without triangles.
CObjectIsosurface* CObjectStruct::createPreviewIsosurface(int impurityIndex, double value, int valueMode, Scene* scene)
{
    if (!mGeometry || impurityIndex < 0 || size_t(impurityIndex) >= mGeometry->impurities.size())
        return nullptr;
    auto make = neighbourFactories().isosurface;
    if (!make)
        return nullptr;
    GDBImpurity* impurity = mGeometry->impurities[size_t(impurityIndex)];
    // Mode 1 always reads the value as an exponent, mode 2 only for a logarithmic quantity, any
    // other mode takes it as it is. With mode 2 and a logarithmic quantity, 17 is coloured as
    // 1e17.
    const bool logarithmic = valueMode == 1 || (valueMode == 2 && impurity->logarithmic);
    std::vector<QColor> stops;
    Zp5d::paletteStops(kIsosurfacePalette, stops);
    const QColor colour = colorForValue(impurity->minimum, impurity->maximum,
                                        logarithmic ? std::pow(10.0, value) : value, logarithmic, stops);
    const int drawMode = scene && scene->displayMode() ? scene->displayMode()->isosurfaceDrawMode() : 0;
    CObjectIsosurface* preview = make(fixedObjectName(ObjectIsosurface, 1), colour, nullptr, scene, mGeometry,
                                      impurity, value, nullptr, drawMode, true, mJournal);
    if (preview && preview->triangleCount() == 0) {
        delete preview;
        return nullptr;
    }
    return preview;
}

void CObjectStruct::deleteIsosurfaceContainer()
{
    if (!mIsosurfaceContainer)
        return;
    // Each isosurface leaves the container's list when destroyed.
    const std::vector<CObjectIsosurface*> list = mIsosurfaceContainer->isosurfaces();
    for (CObjectIsosurface* isosurface : list)
        delete isosurface;
    CObjectIsosurfaceContainer* container = mIsosurfaceContainer;
    // Cleared before the delete, so that this object no longer offers the container while it is
    // being destroyed.
    mIsosurfaceContainer = nullptr;
    delete container;
}

ProbeCell* CObjectStruct::probeCellForFace(const CObjectRegion& region, const GDBFace& face,
                                           const QString& fileName) const
{
    return mGeometry ? buildProbeCellForFace(*mGeometry, region, face, fileName) : nullptr;
}

ProbeCell* CObjectStruct::probeCellForElement(const CObjectRegion& region, const GDBElement& element,
                                              const QString& fileName) const
{
    return mGeometry ? buildProbeCellForElement(*mGeometry, region, element, fileName) : nullptr;
}

// Common walk behind minimum and maximum. Scope 0 takes the bound stored with the quantity, 1 goes
// over the regions of contoured materials, 2 over those of selected materials; selecting a region
// alone does not count. The argument none is both the start value and the answer when nothing
// contributes, so it must lose against any real value: DBL_MAX for a minimum, -DBL_MAX for a
// maximum.
template <class Pick>
double CObjectStruct::impurityBound(int index, int scope, double none, Pick pick) const
{
    if (!mGeometry || index < 0 || size_t(index) >= mGeometry->impurities.size())
        return none;
    const GDBImpurity& impurity = *mGeometry->impurities[size_t(index)];
    double result = none;
    if (scope == 0) {
        result = pick(impurity);
    } else if (scope == 1 || scope == 2) {
        for (const CObjectMaterial* material : mMaterials) {
            if (scope == 1 ? !material->isContoured() : !material->isSelected())
                continue;
            for (const CObjectRegion* region : material->regions())
                result = pick(*region, result);
        }
    }
    return result;
}

double CObjectStruct::impurityMinimum(int index, int scope) const
{
    struct Pick {
        int k;
        double operator()(const GDBImpurity& i) const { return i.minimum; }
        double operator()(const CObjectRegion& r, double best) const
        {
            double v = 0.0;
            // A region without values keeps the best so far. Using v regardless would let its
            // initial 0 pull the minimum down.
            return r.minValue(k, v) ? std::min(v, best) : best;
        }
    };
    double m = impurityBound(index, scope, DBL_MAX, Pick{index});
    // The comparison also guards the lookup behind it: without a geometry or with a bad index m is
    // DBL_MAX, the test fails and the list is not touched. Only concentrations are raised to the
    // floor; other quantities keep smaller and negative minima.
    if (m < kMinConcentration && GDBImpurity::isConcentration(*mGeometry->impurities[size_t(index)]))
        m = kMinConcentration;
    return m;
}

double CObjectStruct::impurityMaximum(int index, int scope) const
{
    struct Pick {
        int k;
        double operator()(const GDBImpurity& i) const { return i.maximum; }
        double operator()(const CObjectRegion& r, double best) const
        {
            double v = 0.0;
            return r.maxValue(k, v) ? std::max(v, best) : best;
        }
    };
    // No floor is applied here, unlike for the minimum. A caller that gets -DBL_MAX back has no
    // value to show for that scope.
    return impurityBound(index, scope, -DBL_MAX, Pick{index});
}

QKor::Error::Status CObjectStruct::saveStructure(const QString& fileName) const
{
    if (!mGeometry)
        return Zp5d::Errors::emptyScene();
    // Only the geometry is handed on for saving; the colours, labels and visibility held by the
    // scene objects are not passed along.
    return mGeometry->saveStructure(fileName);
}

} // namespace Zp3d
