/*
 * Groups a structure's ray segments into traces by beam and wavelength and builds line or tube
 * vertices from them. The container owns the traces in a sorted list; a trace enters the list in
 * its constructor and leaves it in its destructor. A trace stores only indexes into the geometry's
 * raySegments and reaches them through container and structure, so without these it yields empty
 * boxes and no vertices. Setters compare, record a memento if the journal is recording, store the
 * value and flag the scene. Mementos name objects by mapper id, so they still work after a trace
 * was deleted and made again.
 */
#include <zp3d/render/ray_traces.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/plotutils/palettes.h>

#include <QCoreApplication>
#include <QGenericMatrix>
#include <QMatrix4x4>
#include <QVector3D>

#include <algorithm>
#include <type_traits>
#include <cmath>

namespace Zp3d {

namespace {

using Zp5d::Journal::CMapper;
using Zp5d::Journal::CMemento;

// The constructor and ResetDisplay both use this conversion, so an untouched trace compares equal
// to its default colour.
QColor colourOfWavelength(double nanometres) { return Zp5d::wavelengthToColor(float(nanometres)); }

// Re-creation and removal of one ray trace, shared by the create and delete
// steps (one undoes what the other redoes).
class CRayTraceLifeMemento : public CMemento {
public:
    // Holds ids instead of object pointers for the trace and its container, since undo and redo
    // can destroy a trace and make another at a different address.
    CRayTraceLifeMemento(CJournal* journal, unsigned rayId, unsigned containerId, int beam, double wavelength)
        : mJournal(journal), mRayId(rayId), mContainerId(containerId), mBeam(beam), mWavelength(wavelength)
    {
    }

protected:
    // Deletes the ray trace registered under the id; it leaves its container.
    void discard()
    {
        delete CMapper<CRayTraceObject>::find(mRayId);
    }
    // A new ray trace of the stored beam and wavelength (no name, no segments)
    // in the container of the stored id, under the old ray-trace id.
    void rebuild()
    {
        CRayContainerObject* container = CMapper<CRayContainerObject>::find(mContainerId);
        // The constructor puts the trace into the container's sorted list by itself and takes the
        // colour from the wavelength.
        auto* ray = new CRayTraceObject(mBeam, mWavelength, container, mJournal);
        // Giving back the old id lets other steps, such as the setter mementos, find the new
        // object as if it were the first one.
        CMapper<CRayTraceObject>::assignId(ray, mRayId);
        // Outside a container nothing would own it: the next replay of the
        // other step deletes it through its id, and a never replayed one is
        // kept as a stray object only when there is a container to hold it.
    }

private:
    CJournal* mJournal;
    unsigned mRayId;
    unsigned mContainerId;
    int mBeam;
    double mWavelength;
};

class CObjectRayTraceCreateMemento : public CRayTraceLifeMemento {
public:
    using CRayTraceLifeMemento::CRayTraceLifeMemento;
    void undo() override { discard(); }
    void redo() override { rebuild(); }
};

class CObjectRayTraceDeleteMemento : public CRayTraceLifeMemento {
public:
    using CRayTraceLifeMemento::CRayTraceLifeMemento;
    void undo() override { rebuild(); }
    void redo() override { discard(); }
};

// One setter step: the ray trace by id, the setter with the old or new value.
template <class V, void (CRayTraceObject::*Setter)(V)>
class CRaySetterMemento : public CMemento {
public:
    using Value = std::decay_t<V>;
    // V can be a reference, as for colour and name. Value is the decayed type, so the step keeps
    // its own copies and does not depend on the caller's variables.
    CRaySetterMemento(unsigned id, const Value& oldValue, const Value& newValue)
        : mId(id), mOld(oldValue), mNew(newValue)
    {
    }
    void undo() override { apply(mOld); }
    void redo() override { apply(mNew); }

private:
    void apply(const Value& v)
    {
        // Replays through the public setter, so the scene is flagged as well. If no trace has the
        // id at that moment, the step does nothing.
        if (CRayTraceObject* ray = CMapper<CRayTraceObject>::find(mId))
            (ray->*Setter)(v);
    }
    unsigned mId;
    Value mOld;
    Value mNew;
};

class CObjectRayTraceSetColorMemento : public CRaySetterMemento<const QColor&, &CRayTraceObject::SetColor> {
    using CRaySetterMemento::CRaySetterMemento;
};
class CObjectRayTraceSetNameMemento : public CRaySetterMemento<const QString&, &CRayTraceObject::SetName> {
    using CRaySetterMemento::CRaySetterMemento;
};
class CObjectRayTraceSetHiddenMemento : public CRaySetterMemento<bool, &CRayTraceObject::SetHidden> {
    using CRaySetterMemento::CRaySetterMemento;
};
class CObjectRayTraceSetThicknessMemento : public CRaySetterMemento<int, &CRayTraceObject::SetThickness> {
    using CRaySetterMemento::CRaySetterMemento;
};
class CObjectRayTraceSetRayDrawModeMemento : public CRaySetterMemento<int, &CRayTraceObject::SetRayDrawMode> {
    using CRaySetterMemento::CRaySetterMemento;
};

bool recording(CJournal* journal) { return journal && journal->isRecording(); }

// The unit meshes of the tube: 30 sectors of 2 pi / 30 (float), as the glyphs have them.
constexpr int kSectors = 30;
constexpr float kSectorAngle = 0.20943952f;
// Start angle of the last sector, about 29 x 0.20943952 = 6.07375.
constexpr float kLastSectorAngle = 6.0737457f;

struct MeshVertex {
    float x, y, z, nx, ny, nz;
};

// Index -1 stands for the last sector, which lets the disc's loop begin with the triangle that
// closes the circle.
float sectorAngle(int i) { return i < 0 ? kLastSectorAngle : float(i) * kSectorAngle; }

// Disc of radius 1 at z = 0, normal +Z: 30 fan triangles, 90 vertices.
const std::vector<MeshVertex>& unitDisc()
{
    // Built on the first call and shared by all later ones.
    static const std::vector<MeshVertex> mesh = [] {
        std::vector<MeshVertex> m;
        m.reserve(3 * kSectors);
        for (int i = 0; i < kSectors; ++i) {
            // For i = 0 this gives the wedge from sector 29 back to angle 0; i = 29 ends at sector
            // 29, so the 30 wedges close without a gap.
            const float a0 = sectorAngle(i - 1), a1 = sectorAngle(i);
            // Rim, next rim, centre runs counterclockwise seen from +Z, in line with the normal.
            m.push_back({std::cos(a0), std::sin(a0), 0.0f, 0.0f, 0.0f, 1.0f});
            m.push_back({std::cos(a1), std::sin(a1), 0.0f, 0.0f, 0.0f, 1.0f});
            m.push_back({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
        }
        return m;
    }();
    return mesh;
}

// Side of the cylinder of radius 1 from z = 0 to 1, radial normals: 180 vertices.
const std::vector<MeshVertex>& unitCylinder()
{
    static const std::vector<MeshVertex> mesh = [] {
        std::vector<MeshVertex> m;
        m.reserve(6 * kSectors);
        auto vertex = [](float angle, float z) {
            const float x = std::cos(angle), y = std::sin(angle);
            const float n = std::sqrt(x * x + y * y);
            return MeshVertex{x, y, z, x / n, y / n, 0.0f};
        };
        for (int i = 0; i < kSectors; ++i) {
            // The modulo makes the last sector end at angle 0 exactly, so its edge meets the first
            // sector's edge without a seam from rounding.
            const float a = sectorAngle(i), c = sectorAngle((i + 1) % kSectors);
            // Two triangles per sector, both counterclockwise seen from outside the cylinder.
            m.push_back(vertex(a, 1.0f));
            m.push_back(vertex(a, 0.0f));
            m.push_back(vertex(c, 1.0f));
            m.push_back(vertex(a, 0.0f));
            m.push_back(vertex(c, 0.0f));
            m.push_back(vertex(c, 1.0f));
        }
        return m;
    }();
    return mesh;
}

// Turns +Z onto the unit direction d and the origin onto o.
QMatrix4x4 glyphFrame(const Point3d& o, const Point3d& d)
{
    // Directions this close to -Z are turned by half a turn about y: the
    // cross product with +Z gives no usable axis there.
    constexpr double kAntiParallel = 1e-6;
    constexpr double kDegreesPerRadian = 57.29577951308232;
    QMatrix4x4 m;
    // Qt multiplies each new step on the right, so points are turned about the origin first and
    // moved to o afterwards.
    m.translate(float(o.x), float(o.y), float(o.z));
    // d must have length 1 for this to be its angle to +Z. The clamp catches rounding: a z of
    // 1.0000000000000002 would make acos return NaN.
    const double a = std::acos(std::max(-1.0, std::min(1.0, d.z)));
    if (std::fabs(M_PI - a) <= kAntiParallel) {
        m.rotate(180.0f, 0.0f, 1.0f, 0.0f);
    } else {
        // For d = (1,0,0) the angle is 90 degrees and the axis (0,1,0), which turns +Z onto +X.
        // For d = +Z the angle is 0 and nothing turns.
        const Point3d axis = Point3d::cross({0.0, 0.0, 1.0}, d);
        m.rotate(float(a * kDegreesPerRadian), float(axis.x), float(axis.y), float(axis.z));
    }
    return m;
}

void appendTransformedMesh(const std::vector<MeshVertex>& mesh, const QMatrix4x4& m, std::vector<VertexPN>& out)
{
    // Normals take the upper left 3x3 part only, so the translation does not touch them. The
    // meshes here have normals either along z or across it, and the scales used treat x and y
    // alike, so the directions stay right.
    const QMatrix3x3 linear = m.toGenericMatrix<3, 3>();
    for (const MeshVertex& v : mesh) {
        const QVector3D p = m.map(QVector3D(v.x, v.y, v.z));
        const float nx = linear(0, 0) * v.nx + linear(0, 1) * v.ny + linear(0, 2) * v.nz;
        const float ny = linear(1, 0) * v.nx + linear(1, 1) * v.ny + linear(1, 2) * v.nz;
        const float nz = linear(2, 0) * v.nx + linear(2, 1) * v.ny + linear(2, 2) * v.nz;
        out.push_back({p.x(), p.y(), p.z(), nx, ny, nz});
    }
}

} // namespace

// ---- ray trace ----

CRayTraceObject::CRayTraceObject(int beam, double wavelength, CRayContainerObject* container, CJournal* journal)
    : mContainer(container), mJournal(journal), mWavelength(wavelength), mColour(colourOfWavelength(wavelength)),
      mBeam(beam)
{
    objectIcons(objectIconResource(ObjectRayTrace));
    // insert refuses a trace when an equal one is already listed. The trace then exists outside
    // the list, and whoever created it has to notice and delete it.
    if (mContainer)
        mContainer->insert(this);
    if (recording(mJournal))
        mJournal->addMemento(new CObjectRayTraceCreateMemento(mJournal, CMapper<CRayTraceObject>::id(this),
                                                              CMapper<CRayContainerObject>::id(mContainer), mBeam,
                                                              mWavelength));
}

// Copies a trace without inserting it or recording a step; the container's copying constructor
// lists it. The segment indexes are copied as they are and are read from the new container's
// geometry from then on.
CRayTraceObject::CRayTraceObject(CRayContainerObject* container, const CRayTraceObject& source, CJournal* journal)
    : mContainer(container), mJournal(journal), mWavelength(source.mWavelength), mName(source.mName),
      mColour(source.mColour), mRayDrawMode(source.mRayDrawMode), mBeam(source.mBeam),
      mThickness(source.mThickness), mSegments(source.mSegments)
{
    copyObjectState(source);
}

CRayTraceObject::~CRayTraceObject()
{
    // A trace without a container is in no list, and its removal is not recorded.
    if (!mContainer)
        return;
    mContainer->remove(this);
    if (recording(mJournal))
        mJournal->addMemento(new CObjectRayTraceDeleteMemento(mJournal, CMapper<CRayTraceObject>::id(this),
                                                              CMapper<CRayContainerObject>::id(mContainer), mBeam,
                                                              mWavelength));
}

const QPixmap* CRayTraceObject::icon() const
{
    return objectIcons(objectIconResource(ObjectRayTrace)).choose(mHidden);
}

// A missing container, structure or scene ends the walk quietly, so setters also work on a trace
// that is not part of a scene.
void CRayTraceObject::markChanged()
{
    CObjectStruct* structure = mContainer ? mContainer->structure() : nullptr;
    if (Scene* scene = structure ? structure->scene() : nullptr)
        scene->setRegionsChanged(true);
}

template <class M, class V>
static bool recordRaySetter(CRayTraceObject* ray, CJournal* journal, V& field, const V& value)
{
    // An equal value leaves no undo step and does not flag the scene.
    if (field == value)
        return false;
    // The memento has to be made before the assignment, because it copies the old value out of
    // field.
    if (recording(journal))
        journal->addMemento(new M(CMapper<CRayTraceObject>::id(ray), field, value));
    field = value;
    return true;
}

void CRayTraceObject::SetColor(const QColor& colour)
{
    if (recordRaySetter<CObjectRayTraceSetColorMemento>(this, mJournal, mColour, colour))
        markChanged();
}

void CRayTraceObject::SetName(const QString& name)
{
    if (recordRaySetter<CObjectRayTraceSetNameMemento>(this, mJournal, mName, name))
        markChanged();
}

void CRayTraceObject::SetHidden(bool hidden)
{
    if (recordRaySetter<CObjectRayTraceSetHiddenMemento>(this, mJournal, mHidden, hidden))
        markChanged();
}

void CRayTraceObject::SetThickness(int thickness)
{
    if (recordRaySetter<CObjectRayTraceSetThicknessMemento>(this, mJournal, mThickness, thickness))
        markChanged();
}

void CRayTraceObject::SetRayDrawMode(int mode)
{
    if (recordRaySetter<CObjectRayTraceSetRayDrawModeMemento>(this, mJournal, mRayDrawMode, mode))
        markChanged();
}

// Restores visible, unselected, wavelength colour, line mode and thickness 1, and tells whether
// something changed. The name is kept. Because it goes through the setters, each changed property
// becomes its own undo step while recording; the selection is cleared directly, is not recorded
// and does not count as a change.
bool CRayTraceObject::ResetDisplay()
{
    bool changed = false;
    if (mHidden) {
        SetHidden(false);
        changed = true;
    }
    mSelected = false;
    const QColor c = colourOfWavelength(mWavelength);
    if (c != mColour) {
        SetColor(c);
        changed = true;
    }
    if (mRayDrawMode != Lines) {
        SetRayDrawMode(Lines);
        changed = true;
    }
    if (mThickness != 1) {
        SetThickness(1);
        changed = true;
    }
    return changed;
}

// Null when there is no container, structure or geometry; the callers then return an empty result.
const std::vector<GDBRaySegment*>* CRayTraceObject::segmentRecords() const
{
    const GDBStructure* g = mContainer ? mContainer->geometry() : nullptr;
    return g ? &g->raySegments : nullptr;
}

Zp3d::BoundingBox CRayTraceObject::BoundingBox() const
{
    Zp3d::BoundingBox box;
    const std::vector<GDBRaySegment*>* records = segmentRecords();
    if (!records)
        return box;
    for (uint32_t i : mSegments) {
        // Indexes beyond the geometry's list are passed over, here and in both vertex builders.
        if (i >= records->size())
            continue;
        // The box covers the segments' end points only, not the radius of a tube drawn around
        // them.
        BoundingBoxExtend(box, (*records)[i]->start);
        BoundingBoxExtend(box, (*records)[i]->end);
    }
    return box;
}

void CRayTraceObject::BuildLineVertices(std::vector<VertexP>& out) const
{
    const std::vector<GDBRaySegment*>* records = segmentRecords();
    if (!records)
        return;
    out.reserve(out.size() + 2 * mSegments.size());
    for (uint32_t i : mSegments) {
        if (i >= records->size())
            continue;
        const GDBRaySegment& s = *(*records)[i];
        // Each segment gives its own pair of points, as for separate lines. Segments that meet
        // repeat the shared point, and ones that do not meet are not joined.
        out.push_back({float(s.start.x), float(s.start.y), float(s.start.z)});
        out.push_back({float(s.end.x), float(s.end.y), float(s.end.z)});
    }
}

void CRayTraceObject::BuildTubeVertices(std::vector<VertexPN>& out, float radius) const
{
    const std::vector<GDBRaySegment*>* records = segmentRecords();
    if (!records)
        return;
    const std::vector<MeshVertex>& disc = unitDisc();
    const std::vector<MeshVertex>& side = unitCylinder();
    // Room for 180 side and 2 x 90 disc vertices, 360 per segment.
    out.reserve(out.size() + (side.size() + 2 * disc.size()) * mSegments.size());
    QMatrix4x4 radial;
    radial.scale(radius, radius, 1.0f);
    for (uint32_t i : mSegments) {
        if (i >= records->size())
            continue;
        const GDBRaySegment& s = *(*records)[i];
        Point3d d = Point3d::subtract(s.end, s.start);
        const double length = std::sqrt(Point3d::dot(d, d));
        const float l = float(length);
        // Skips segments without a length, which have no direction and would divide by zero below.
        // Written as a negation, the test also catches NaN.
        if (!(l > 0.0f))
            continue;
        d = Point3d::scale(d, 1.0 / length);
        // In this frame the origin is the segment's start and +Z runs along it, so the unit meshes
        // only need scaling.
        QMatrix4x4 m = glyphFrame(s.start, d);
        appendTransformedMesh(disc, m * radial, out);
        QMatrix4x4 sideScale;
        // Stretches the cylinder's z range from 0..1 to 0..l. With radius 0.5 and length 5 the
        // side reaches 0.5 from the axis and runs from z = 0 to 5.
        sideScale.scale(radius, radius, l);
        appendTransformedMesh(side, m * sideScale, out);
        // The shift applies in the turned frame, so it moves along the segment to its end, where
        // the second disc goes. It must come after the start disc and the side, which need the
        // frame at the start.
        m.translate(0.0f, 0.0f, l);
        appendTransformedMesh(disc, m * radial, out);
    }
}

// ---- container ----

CRayContainerObject::CRayContainerObject(CObjectStruct* structure, CJournal* journal)
    : mStructure(structure)
{
    makeExpandable(true);
    const GDBStructure* g = geometry();
    // Without a geometry the container stays empty.
    if (g) {
        for (size_t i = 0; i < g->raySegments.size(); ++i) {
            const GDBRaySegment& s = *g->raySegments[i];
            // Segments with beam and wavelength (1, 500), (1, 500) and (2, 500) end up in two
            // traces, holding the indexes 0 and 1, and 2.
            const size_t at = lowerBound(s.beamId, s.wavelength, kGroupTolerance);
            CRayTraceObject* ray = rayAt(at);
            // The search returns the first entry that does not sort before the segment, which may
            // be of another beam or a clearly longer wavelength, so both are checked before it is
            // reused.
            if (!ray || ray->beam() != s.beamId || !(std::fabs(ray->wavelength() - s.wavelength) < kGroupTolerance)) {
                ray = new CRayTraceObject(s.beamId, s.wavelength, this, journal);
                // The insertion's finer test may still find one listed: the
                // segment then joins that one.
                if (std::find(mRays.begin(), mRays.end(), static_cast<CObjectRayTrace*>(ray)) == mRays.end()) {
                    // The destructor's call to remove finds nothing to erase here, since this
                    // trace was never listed.
                    delete ray;
                    ray = rayAt(lowerBound(s.beamId, s.wavelength, kInsertTolerance));
                    if (!ray)
                        continue;
                }
            }
            ray->AddSegment(uint32_t(i));
        }
    }
    // Numbering waits until all segments are sorted in, because later insertions shift the list.
    // The numbers follow beam, then wavelength, not the order of the segments.
    unsigned n = 0;
    for (CObjectRayTrace* ray : mRays)
        static_cast<CRayTraceObject*>(ray)->SetName(
            QCoreApplication::translate("Zephrane3D", "Ray Trace #%1").arg(++n));
    objectIcons(objectIconResource(ObjectRayContainer));
}

CRayContainerObject::CRayContainerObject(CObjectStruct* structure, const CRayContainerObject& source,
                                         CJournal* journal)
    : mStructure(structure)
{
    makeExpandable(true);
    copyObjectState(source);
    mRays.reserve(source.mRays.size());
    // The source list is already sorted, so appending in its order keeps the order that lowerBound
    // needs.
    for (CObjectRayTrace* ray : source.mRays)
        mRays.push_back(new CRayTraceObject(this, *static_cast<CRayTraceObject*>(ray), journal));
}

CRayContainerObject::~CRayContainerObject()
{
    std::vector<CObjectRayTrace*> rays;
    // Emptying the member first matters: each deleted trace calls remove on this container, which
    // would otherwise erase from the list while the loop walks it.
    rays.swap(mRays);
    for (CObjectRayTrace* ray : rays)
        delete ray;
    // Clears the structure's pointer only if it still points here, so a container set in its place
    // is left alone.
    if (mStructure && mStructure->rayContainer() == this)
        mStructure->setRayContainer(nullptr);
}

QString CRayContainerObject::name() const { return QCoreApplication::translate("Zephrane3D", "Ray Traces"); }

const QPixmap* CRayContainerObject::icon() const
{
    return objectIcons(objectIconResource(ObjectRayContainer)).choose(isHidden());
}

// Depends on the scene's display mode alone; without a structure, scene or mode the answer is
// false.
bool CRayContainerObject::isShownInBrowser() const
{
    Scene* scene = mStructure ? mStructure->scene() : nullptr;
    const CDisplayMode* mode = scene ? scene->displayMode() : nullptr;
    return mode && mode->isRayTraceDisplayOn();
}

bool CRayContainerObject::isHidden() const
{
    if (!isShownInBrowser())
        return true;
    // An empty list counts as hidden, since all_of is true for no elements.
    return std::all_of(mRays.begin(), mRays.end(), [](const CObjectRayTrace* r) { return r->isHidden(); });
}

void CRayContainerObject::setHidden(bool hidden)
{
    // While ray display is off the request is dropped, so the traces keep their own hidden flags.
    if (!isShownInBrowser())
        return;
    for (CObjectRayTrace* ray : mRays)
        static_cast<CRayTraceObject*>(ray)->SetHidden(hidden);
}

bool CRayContainerObject::ResetDisplay()
{
    mSelected = false;
    bool changed = false;
    // The call stands left of the ||, so it runs for each trace even after one has reported a
    // change.
    for (CObjectRayTrace* ray : mRays)
        changed = static_cast<CRayTraceObject*>(ray)->ResetDisplay() || changed;
    return changed;
}

CObjectRayContainer* CRayContainerObject::Clone(CObjectStruct* structure, CJournal* journal) const
{
    return new CRayContainerObject(structure, *this, journal);
}

Zp3d::BoundingBox CRayContainerObject::BoundingBox() const
{
    Zp3d::BoundingBox box;
    // Hidden traces count towards the box as well.
    for (CObjectRayTrace* ray : mRays)
        box.unite(static_cast<CRayTraceObject*>(ray)->BoundingBox());
    return box;
}

Zp3d::BoundingBox CRayContainerObject::boundingBox() const { return BoundingBox(); }

const GDBStructure* CRayContainerObject::geometry() const { return mStructure ? mStructure->geometry() : nullptr; }

// Binary search over the list sorted by beam, then wavelength. An entry shorter by less than the
// tolerance does not count as before, so a near match is found and not stepped over. With entries
// (1,500), (1,600), (2,500) and a small tolerance, (1,600) gives 1 and beam 3 gives 3, the list's
// size.
std::size_t CRayContainerObject::lowerBound(int beam, double wavelength, double tolerance) const
{
    size_t lo = 0, hi = mRays.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const CRayTraceObject* e = static_cast<CRayTraceObject*>(mRays[mid]);
        const bool before = e->beam() < beam || (e->beam() == beam && e->wavelength() < wavelength &&
                                                 std::fabs(e->wavelength() - wavelength) >= tolerance);
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

CRayTraceObject* CRayContainerObject::rayAt(std::size_t i) const
{
    // Null for a position past the end, which lowerBound returns when all entries sort before the
    // key.
    return i < mRays.size() ? static_cast<CRayTraceObject*>(mRays[i]) : nullptr;
}

// On success the container deletes the trace in its own destructor; on false the list is unchanged
// and the trace stays with the caller.
bool CRayContainerObject::insert(CRayTraceObject* ray)
{
    const size_t at = lowerBound(ray->beam(), ray->wavelength(), kInsertTolerance);
    if (const CRayTraceObject* e = rayAt(at);
        e && e->beam() == ray->beam() && std::fabs(e->wavelength() - ray->wavelength()) < kInsertTolerance)
        return false;
    mRays.insert(mRays.begin() + std::ptrdiff_t(at), ray);
    return true;
}

// Looks for the pointer itself, not for beam and wavelength, so an unlisted trace cannot push out
// an equal one. It only unlinks and does not delete.
void CRayContainerObject::remove(CRayTraceObject* ray)
{
    auto it = std::find(mRays.begin(), mRays.end(), static_cast<CObjectRayTrace*>(ray));
    if (it != mRays.end())
        mRays.erase(it);
}

// The new container knows its structure, but is not registered there by this call or by the
// constructor.
CObjectRayContainer* makeRayContainer(CObjectStruct* structure, CJournal* journal)
{
    return new CRayContainerObject(structure, journal);
}

} // namespace Zp3d
