#pragma once
// Thin recording stand-ins for the objects of the rendering, cut-plane and
// browser libraries and for the slice, installed into the scene's tables for
// the length of a test. They keep flags and a log of what they were asked;
// they compute nothing (no extraction, no sampling, no cut).

#include <zp3d/scene/scene_neighbours.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Zp3d {
namespace Fakes {

// Every construction, setter call and slice operation, in order.
std::vector<std::string>& log();
// How many log entries begin with the prefix.
int countLog(const std::string& prefix);

// The knobs the fakes read when they are made.
struct Knobs {
    std::size_t isosurfaceTriangles = 1; // 0 makes every new isosurface empty
    int rayTraces = 2;                   // traces of a new ray container
    BoundingBox rayBox;                  // box of a ray container
    BoundingBox vectorBox;               // box of a vector set
    BoundingBox toolRectangleBox;        // rectangle box of a cut-plane tool
    double toolPlane[4] = {0, 0, 1, 0};  // plane of a cut-plane tool
    Point3d toolCorners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}; // its rectangle
    QColor vectorColour = Qt::white;     // fixed colour of a vector set
    double vectorVolumeLength = 1.0;     // glyph length of a vector set's own samples
    bool sliceCreates = true;            // false: creation fails
    bool sliceShowsSomething = true;     // answer of refreshVisibility
};
Knobs& knobs();

// The flags every fake object keeps, open to the tests; any fake expands.
template <class Base, int Type>
class TFakeObject : public Base {
public:
    TFakeObject() { this->makeExpandable(false); }

    int type() const override { return Type; }
    QString name() const override { return mName; }
    const QPixmap* icon() const override { return nullptr; }
    void setHidden(bool hidden) override { this->mHidden = hidden; }
    bool isShownInBrowser() const override { return mShownInBrowser; }

    using Base::mExpanded;
    using Base::mHidden;
    using Base::mSelected;
    QString mName;
    bool mShownInBrowser = true;
};

class FakeIsosurfaceContainer;

class FakeIsosurface : public TFakeObject<CObjectIsosurface, ObjectIsosurface> {
public:
    FakeIsosurface(const QString& name, const QColor& colour, CObjectIsosurfaceContainer* container, Scene* scene,
                   GDBStructure* geometry, GDBImpurity* impurity, double value, GDBMaterial* group, int drawMode,
                   bool preview);
    ~FakeIsosurface() override;

    std::size_t triangleCount() const override { return mTriangles; }
    bool ResetDisplay() override;
    int drawMode() const override { return mDrawMode; }
    QColor colour() const override { return mColour; }

    QColor mColour;
    FakeIsosurfaceContainer* mContainer;
    Scene* mScene;
    GDBStructure* mGeometry;
    GDBImpurity* mImpurity;
    double mValue;
    GDBMaterial* mGroup;
    int mDrawMode;
    bool mPreview;
    std::size_t mTriangles;
};

class FakeIsosurfaceContainer : public TFakeObject<CObjectIsosurfaceContainer, ObjectIsosurfaceContainer> {
public:
    explicit FakeIsosurfaceContainer(CObjectStruct* structure);
    ~FakeIsosurfaceContainer() override;

    const std::vector<CObjectIsosurface*>& isosurfaces() const override { return mList; }
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    bool ResetDisplay() override;
    CObjectIsosurfaceContainer* Clone(CObjectStruct* structure, CJournal* journal) const override;

    CObjectStruct* mStructure;
    std::vector<CObjectIsosurface*> mList;
};

class FakeRayTrace : public TFakeObject<CObjectRayTrace, ObjectRayTrace> {
public:
    int drawMode() const override { return mDrawMode; }
    int lineWidth() const override { return mLineWidth; }
    std::size_t segmentCount() const override { return mSegments; }

    int mDrawMode = 0;
    int mLineWidth = 1;
    std::size_t mSegments = 1;
};

class FakeRayContainer : public TFakeObject<CObjectRayContainer, ObjectRayContainer> {
public:
    explicit FakeRayContainer(CObjectStruct* structure);
    ~FakeRayContainer() override;

    const std::vector<CObjectRayTrace*>& traces() const override { return mTraces; }
    BoundingBox boundingBox() const override { return mBox; }
    bool ResetDisplay() override;
    CObjectRayContainer* Clone(CObjectStruct* structure, CJournal* journal) const override;

    CObjectStruct* mStructure;
    std::vector<CObjectRayTrace*> mTraces;
    BoundingBox mBox;
};

class FakeVectorSet : public TFakeObject<CObjectVectorSet, ObjectVectorSet> {
public:
    FakeVectorSet(CObjectStruct* structure, const VectorSetParameters& parameters);
    ~FakeVectorSet() override;

    bool SetNbrOfXSamples(int n) override { return change("nx", p.nx, n); }
    bool SetNbrOfYSamples(int n) override { return change("ny", p.ny, n); }
    bool SetNbrOfZSamples(int n) override { return change("nz", p.nz, n); }
    bool SetImpurityName(const QString& name) override { return change("name", p.quantityName, name); }
    bool SetPaletteType(int type) override { return change("palette", p.paletteType, type); }
    bool SetVectorDrawMode(int mode) override { return change("drawMode", p.drawMode, mode); }
    bool SetLineWidth(int width) override { return change("lineWidth", p.lineWidth, width); }
    bool SetVectorRadius(double radius) override { return change("radius", p.radius, radius); }
    bool SetVectorLength(double length) override { return change("length", p.length, length); }
    bool SetRegions(const std::vector<CObjectRegion*>& regions) override { return change("regions", p.regions, regions); }
    void setHidden(bool hidden) override;
    bool hasSamples() override { return mHasSamples; }
    BoundingBox boundingBox() const override { return mBox; }
    bool ResetDisplay() override;
    CObjectVectorSet* Clone(CObjectStruct* structure, CJournal* journal) const override;
    QString quantityName() const override { return p.quantityName; }
    int paletteType() const override { return p.paletteType; }
    QColor fixedColour() const override { return mColour; }
    int vectorDrawMode() const override { return p.drawMode; }
    int lineWidth() const override { return p.lineWidth; }
    double glyphRadius() const override { return p.radius; }
    double glyphLength() const override { return p.length; }
    int sampleCount(int axis) const override { return axis == 0 ? p.nx : axis == 1 ? p.ny : p.nz; }
    const std::vector<CObjectRegion*>& selectedRegions() const override { return p.regions; }
    double volumeSampleLength() const override { return mVolumeLength; }

    CObjectStruct* mStructure;
    VectorSetParameters p;
    BoundingBox mBox;
    QColor mColour;
    double mVolumeLength;
    bool mHasSamples = true;

private:
    template <class V>
    bool change(const char* what, V& field, const V& value)
    {
        log().push_back(std::string("vectorSet.set ") + what);
        if (field == value)
            return false;
        field = value;
        return true;
    }
};

class FakeCutplaneTool : public TFakeObject<CObjectCutplaneTool, ObjectCutplaneTool> {
public:
    FakeCutplaneTool(Scene* scene, const BoundingBox& box, const CutplaneSettings& settings);
    ~FakeCutplaneTool() override;

    // The tool is never selected.
    bool isSelected() const override { return false; }
    void setSelected(bool) override {}
    void setBoundsAndSettings(const BoundingBox& box, const CutplaneSettings& settings) override;
    const CutplaneSettings& settings() const override { return mSettings; }
    void Update() override;
    BoundingBox rectangleBoundingBox() const override { return mRectangleBox; }
    bool planeStale() const override { return mPlaneStale; }
    void recomputePlane() override;
    bool rectangleStale() const override { return mOutOfDate; }
    void plane(double out[4]) const override { std::copy(mPlane, mPlane + 4, out); }
    Point3d corner(int i) const override { return mCorners[i & 3]; }

    Scene* mScene;
    BoundingBox mBox;
    CutplaneSettings mSettings;
    BoundingBox mRectangleBox;
    bool mOutOfDate = true;
    bool mPlaneStale = true;
    double mPlane[4];
    Point3d mCorners[4];
};

// A slice as the fake slice operations keep it.
struct FakeSliceRecord {
    bool hidden = false;
};

class FakeObjectBrowser : public CObjectBrowser {
public:
    void Rebuild() override { ++rebuilds; }
    void SelectObject(CObject* object) override { selected.push_back(object); }
    void CommitOpenEditor() override {}

    int rebuilds = 0;
    std::vector<CObject*> selected;
};

// Installs the fakes into the scene's tables for its lifetime (and clears the
// log and resets the knobs); the tables in force before come back after.
class ScopedFakeNeighbours {
public:
    ScopedFakeNeighbours();
    ScopedFakeNeighbours(const ScopedFakeNeighbours&) = delete;
    ScopedFakeNeighbours& operator=(const ScopedFakeNeighbours&) = delete;
    ~ScopedFakeNeighbours();

private:
    NeighbourFactories mFactories;
    SliceOperations mSlices;
};

// The slices alive now (made by the fake create and not destroyed).
int liveSlices();
FakeSliceRecord* asRecord(Slice* slice);

} // namespace Fakes
} // namespace Zp3d
