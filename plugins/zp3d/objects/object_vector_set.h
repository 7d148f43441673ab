#pragma once
// The vector set: one vector quantity of the structure sampled at the cell
// centres of a regular grid over the counted regions' box, drawn as arrows
// in the regions it lists. The samples are made on first request and kept
// until a setter that changes what is sampled; every setter is undoable, and
// mementos find the set, its structure and its regions by undo ids.

#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/geometry/vector_sampling.h>

#include <framework/journal/mapper.h>
#include <framework/registry/registry.h>
#include <errorstatus/status.h>

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace Zp3d {

class CObjectStruct;
class GDBStructure;
struct GDBVectorImpurity;

// Palette types: 0 to 6 the palettes of the shared stops, 7 the fixed colour.
constexpr int kVectorFixedPalette = 7;
constexpr int kVectorRainbowPalette = 2;
// The browser's texts of the palette types, in type order.
QString vectorPaletteName(int type);
// The colour list of a palette type; a type outside 0..7 is taken as Rainbow
// (a set file may hold any integer, and an empty list has no colour to give).
std::vector<QColor> vectorPaletteColours(int type, const QColor& fixedColour);

// The most grid points one sampling makes: beyond this the grid alone takes
// hundreds of megabytes and the GUI thread blocks for minutes.
constexpr uint64_t kMaxVectorGridPoints = 4000000;

// The volume sampler the set calls: a registry kind the plug-in's install
// provides with the geometry's own (sampleVolumeVectors), which is also used
// while none is; tests replace it to count calls.
using VectorSampler = void (*)(VolumeVectorSamples& samples, const GDBStructure& geometry,
                               const GDBVectorImpurity& quantity, const std::vector<Point3d>& positions, double cell);
struct VectorSamplerKind {
    using Provider = VectorSampler;
    static constexpr const char* name = "zp3d.objects.vector-sampler";
};
// Provides the sampler; returns the previous one (null while none was). Null
// takes it away: the geometry's own.
VectorSampler setVectorSampler(VectorSampler sampler);

class CVectorSetObject : public CObjectVectorSet, public Zp5d::Journal::CMapper<CVectorSetObject> {
public:
    // Records its creation while the journal records; the caller makes it
    // the structure's vector set.
    CVectorSetObject(CObjectStruct* structure, int nx, int ny, int nz, const QString& impurityName, int paletteType,
                     int drawMode, int lineWidth, double radius, double length, bool hidden,
                     const std::vector<CObjectRegion*>& regions, CJournal* journal);
    // A copy for a cloned structure object, samples included; records nothing.
    static CVectorSetObject* Clone(CObjectStruct* structure, const CVectorSetObject& source, CJournal* journal);
    // Leaves its structure, flags the scene and records its deletion.
    ~CVectorSetObject() override;

    int type() const override { return ObjectVectorSet; }
    QString name() const override;
    const QPixmap* icon() const override;
    void setHidden(bool hidden) override { SetHidden(hidden); }

    // The undoable setters; true when the value changed.
    bool SetPaletteType(int type) override;
    bool SetFixedColor(const QColor& colour);
    bool SetHidden(bool hidden);
    bool SetImpurityName(const QString& name) override;
    bool SetLineWidth(int width) override;
    bool SetNbrOfXSamples(int n) override;
    bool SetNbrOfYSamples(int n) override;
    bool SetNbrOfZSamples(int n) override;
    bool SetRegions(const std::vector<CObjectRegion*>& regions) override;
    bool SetVectorDrawMode(int mode) override;
    bool SetVectorLength(double length) override;
    bool SetVectorRadius(double radius) override;
    bool ResetDisplay() override;

    // Samples when the cache is not valid (under the busy cursor).
    const std::vector<VectorSample>& GetSamples() override;
    // The box of the drawn arrows (generously); never samples.
    BoundingBox Extent() const;
    bool samplesValid() const { return mSamplesValid; }

    int paletteType() const override { return mPaletteType; }
    bool hasSamples() override { return !GetSamples().empty(); }
    // The quantity found at the last sampling; empty when none was.
    QString vectorQuantity() const;
    BoundingBox boundingBox() const override { return Extent(); }
    CObjectVectorSet* Clone(CObjectStruct* structure, CJournal* journal) const override
    {
        return Clone(structure, *this, journal);
    }
    QString quantityName() const override { return mImpurityName; }
    QColor fixedColour() const override { return mFixedColour; }
    int vectorDrawMode() const override { return mDrawMode; }
    int lineWidth() const override { return mLineWidth; }
    double glyphRadius() const override { return mRadius; }
    double glyphLength() const override { return mLength; }
    int sampleCount(int axis) const override { return axis == 0 ? mNx : axis == 1 ? mNy : mNz; }
    const std::vector<CObjectRegion*>& selectedRegions() const override { return mRegions; }
    double volumeSampleLength() const override { return mCell; }
    CObjectStruct* structureObject() const override { return mStructure; }

    double minimumMagnitude() const { return mMinimum; }
    double maximumMagnitude() const { return mMaximum; }
    const std::vector<Point3d>& samplePoints() const { return mPoints; }

private:
    struct CloneTag {};
    CVectorSetObject(CloneTag, CObjectStruct* structure, const CVectorSetObject& source, CJournal* journal);
    template <class M, class V>
    bool set(V& field, const V& value, bool invalidates);
    bool BuildSamples(const GDBStructure& geometry);
    // A message from sampling, shown once the paint that asked is over.
    static void postReport(const QKor::Error::Status& status);

    QString mImpurityName;
    QColor mFixedColour;
    int mPaletteType;
    int mDrawMode;
    int mLineWidth;
    double mRadius;
    double mLength;
    int mNx, mNy, mNz;
    bool mSamplesValid = false;
    // A sampling that could not start (no box, too many points) is not
    // tried again, nor reported again, until a setter changes its inputs.
    bool mSamplingFailed = false;
    CObjectStruct* mStructure;
    const GDBVectorImpurity* mImpurity = nullptr;
    std::vector<Point3d> mPoints;
    std::vector<VectorSample> mSamples;
    double mMinimum = 0.0;
    double mMaximum = 0.0;
    double mCell = 0.0;
    std::vector<CObjectRegion*> mRegions;
    CJournal* mJournal;
};

// Hands the vector-set constructor to the scene's table, keeping its other entries.
void installVectorSetObjects();

} // namespace Zp3d
