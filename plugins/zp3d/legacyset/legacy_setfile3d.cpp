// The reader of the older keyword set files of 3D views. The whole file is
// scanned first (unknown keywords reported, 2D command words counted), so
// that a refused file changes nothing; then its records are applied to the
// scene, the camera, the cut plane and a few preferences, and the end steps
// set the matrices, the zoom, the three-point plane and the visibility.
#include <zp3d/legacyset/legacy_setfile3d.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_camera.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/setfile/setfile3d.h>

#include <zp3d/geometry/gdb_structure.h>

#include <recordfile/korfile_ascii_input.h>
#include <recordfile/korfile_buffer.h>
#include <recordfile/korfile_stream.h>

#include <platform/dw_files.h>

#include <utility/dw_warnings.h>
#include <misc/misc.h>

#include <framework/errors/errors.h>
#include <framework/plotutils/junknames.h>
#include <framework/settings/lights.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/viewprefs.h>
#include <framework/xmlsetfile/setfileformats.h>
#include <framework/xmlsetfile/setfilelimits.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMatrix4x4>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace Zp3d {

namespace {

// The keywords in their fixed order; the position selects the handling.
constexpr const auto& kKeywordTable = Zp5d::kKeywordSetFile3DWords;

// Positions of the table that have a handling of their own.
enum Keyword : int {
    XAxisVisibility = 0,
    YAxisVisibility = 1,
    ZAxisVisibility = 2,
    SubTitle = 3,
    Title = 4,
    Cm00 = 5,
    Cm33 = 20,
    ContourLegend = 21,
    AutoMaxLimit = 22,
    AutoMinLimit = 23,
    NameOfDoping = 24,
    ImpMenuIndex = 25,
    LegendAutoMapping = 26,
    LegendMapping = 27,
    LegendNbrOfColors = 28,
    LegendPalette = 29,
    LegendType = 30,
    LimitSelectType = 31,
    ContourMaxImpValue = 32,
    ContourMinImpValue = 33,
    CoordSelection = 34,
    CoordType = 35,
    XReverse = 36,
    YReverse = 37,
    XYSwap = 38,
    Elev = 39,
    Pan = 40,
    Pitch = 41,
    Point1 = 42,
    Point3 = 44,
    ProjectVectorQuantities = 45,
    ThreePoints = 46,
    NonEnableContourObject = 47,
    DisplayModeId = 48,
    DrawModeId = 49,
    Electrode = 50,
    ElectrodeLabel = 51,
    NonVisibleObject = 54,
    IsoSurf = 55,
    IsoSurfDrawModeId = 56,
    Light0Color = 57,
    Light0Longitude = 61,
    Light1Color = 62,
    Light1Longitude = 66,
    ModelviewXScale = 68,
    ModelviewZScale = 70,
    NumberOfNonEnableContourObjects = 71,
    NumberOfNonVisibleObjects = 72,
    Proj3dDepthCue = 78,
    Proj3dFovy = 80,
    Proj3dType = 83,
    Region = 84,
    RegionColorType = 85,
    RegionLabel = 86,
    RegionLegend = 87,
    Sm00 = 88,
    Sm33 = 103,
    KeywordCount = 108,
};
static_assert(std::size(kKeywordTable) == KeywordCount, "the keyword table holds 108 keywords");

constexpr bool sameText(const char* a, const char* b)
{
    return *a == *b && (*a == 0 || sameText(a + 1, b + 1));
}
// The positions named above must point at their own keyword.
static_assert(sameText(kKeywordTable[Cm33], "cm_33") && sameText(kKeywordTable[ContourLegend], "contour_legend"));
static_assert(sameText(kKeywordTable[ContourMinImpValue], "contour_min_imp_value"));
static_assert(sameText(kKeywordTable[Point1], "point_1") && sameText(kKeywordTable[Point3], "point_3"));
static_assert(sameText(kKeywordTable[DrawModeId], "draw_mode_id") && sameText(kKeywordTable[IsoSurf], "iso_surf"));
static_assert(sameText(kKeywordTable[Light0Color], "light0_color") &&
              sameText(kKeywordTable[Light1Longitude], "light1_longitude"));
static_assert(sameText(kKeywordTable[ModelviewXScale], "modelview_x_scale"));
static_assert(sameText(kKeywordTable[NumberOfNonEnableContourObjects], "number-of-non-enable-contour-objects") &&
              sameText(kKeywordTable[NumberOfNonVisibleObjects], "number-of-non-visible-objects"));
static_assert(sameText(kKeywordTable[Proj3dDepthCue], "proj_3d_depth_cue") &&
              sameText(kKeywordTable[Proj3dFovy], "proj_3d_fovy") &&
              sameText(kKeywordTable[Proj3dType], "proj_3d_type"));
static_assert(sameText(kKeywordTable[Region], "region") && sameText(kKeywordTable[RegionLegend], "region_legend"));
static_assert(sameText(kKeywordTable[Sm00], "sm_00") && sameText(kKeywordTable[Sm33], "sm_33"));

const char* const k2DCommandWords[] = {"draw", "footer", "function", "graph", "key", "label", "log",
                                       "mark", "range", "select", "sequence", "show", "xygraph", "zoom"};

// A file is taken for a 2D command file at its third record with a 2D command word.
constexpr unsigned kRefusalWordCount = 3;
// No handling reads more values than this ("electrode_label": two texts and four integers).
constexpr std::size_t kMostValuesRead = 6;
// How far an unrecognised file is looked at to tell text from binary data:
// the record reader's own header look-ahead.
constexpr qint64 kSniffBytes = 1024;
// Points of the three-point plane closer to one line than this give no plane.
constexpr double kCollinearLength = 1e-6;
// A plane normal this close to the y axis has no pan direction: the plane is horizontal.
constexpr double kVerticalNormalLength = 0.001;
// Elevations closer to the centre than this are the centre.
constexpr double kCentreElevation = 0.001;
// Degrees and radians as the file's angles were always converted.
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;
// Colour components from the file are clamped into the 8-bit range.
constexpr int kMaxColourComponent = 255;

QString trError(const char* text) { return QCoreApplication::translate("Error Messages", text); }

// One record of the file with a recognised keyword and its first values.
struct Record {
    int position = 0;
    std::vector<KorFileItem> values;
};

// The values of one record, read one after another; past the end they are empty.
class Values {
public:
    explicit Values(const std::vector<KorFileItem>& values) : mValues(values) {}

    // The low 32 bits of the integer value.
    int integer() { return int(int32_t(uint32_t(uint64_t(next().asInt64())))); }
    double real() { return next().asDouble(); }
    uint64_t count() { return next().asUInt64(); }
    QString text()
    {
        KorFileItem item = next();
        if (item.type() == KorFileItemType::None)
            return QString();
        const DW_String s = item.asString();
        return s.text() ? QString::fromUtf8(s.text(), int(s.length())) : QString();
    }
    Point3d point()
    {
        const double x = real();
        const double y = real();
        const double z = real();
        return {x, y, z};
    }
    QColor colour()
    {
        const int r = integer();
        const int g = integer();
        const int b = integer();
        auto clamp = [](int c) { return std::clamp(c, 0, kMaxColourComponent); };
        return QColor(clamp(r), clamp(g), clamp(b));
    }

private:
    KorFileItem next() { return mNext < mValues.size() ? mValues[mNext++] : KorFileItem(); }

    const std::vector<KorFileItem>& mValues;
    std::size_t mNext = 0;
};

// What the first pass found.
struct Scan {
    std::vector<Record> records;
    bool refused = false;
    // Why the file is not whole, when it is not.
    QString cutShort;
    // Why the file holds more of a kind of record than a view keeps.
    QString tooMany;
};

// A count of list records that the file declares, and the records it holds.
struct DeclaredList {
    int countKeyword;
    int listKeyword;
    uint64_t declared = 0;
    uint64_t held = 0;
};

// Reads every record; reports each unrecognised keyword and stops at the
// third 2D command word, or at a declared count that the file's size cannot
// hold. A file that ends inside a quoted text or inside a record its writer
// ended, or before the list records it declares, was cut short.
Scan scanRecords(KorFileInput& in, qint64 fileSize)
{
    const auto& keywords = LegacySetFile3DKeywords();
    const auto& words2D = LegacySetFile2DCommandWords();
    Scan scan;
    unsigned count2D = 0;
    DeclaredList lists[] = {{NumberOfNonVisibleObjects, NonVisibleObject},
                            {NumberOfNonEnableContourObjects, NonEnableContourObject}};
    Zp5d::SetFileElementCount elements(Zp5d::SetFileFormat::Keyword3D);
    while (const char* k = in.nextRecord()) {
        const std::string keyword(k);
        if (!keyword.empty() && keyword[0] == '#')
            continue;
        if (keyword.empty() && in.nextItem()->type() == KorFileItemType::None)
            continue;
        const auto found = keywords.find(keyword);
        if (found == keywords.end()) {
            DW_warn("Unrecognized field '" + keyword + "' ignored.");
            if (words2D.count(keyword) && ++count2D >= kRefusalWordCount) {
                scan.refused = true;
                return scan;
            }
            continue;
        }
        try {
            elements.add(keyword);
        } catch (const QString& refusal) {
            scan.tooMany = refusal;
            return scan;
        }
        Record record;
        record.position = found->second;
        while (record.values.size() < kMostValuesRead) {
            KorFileItem* item = in.nextItem();
            if (item->type() == KorFileItemType::None)
                break;
            record.values.push_back(*item);
        }
        for (DeclaredList& list : lists) {
            if (record.position == list.listKeyword)
                ++list.held;
            if (record.position != list.countKeyword || record.values.empty())
                continue;
            const int64_t n = record.values[0].asInt64();
            list.declared = n > 0 ? uint64_t(n) : 0;
            // Each list record takes its keyword and a line end at least.
            const uint64_t smallest = std::strlen(kKeywordTable[list.listKeyword]) + 1;
            if (list.declared > uint64_t(fileSize) / smallest) {
                scan.cutShort = trError(QT_TRANSLATE_NOOP("Error Messages",
                                                          "The file declares %1 \"%2\" records, more than its %3 "
                                                          "bytes can hold."))
                                    .arg(list.declared)
                                    .arg(QLatin1String(kKeywordTable[list.listKeyword]))
                                    .arg(fileSize);
                return scan;
            }
        }
        scan.records.push_back(std::move(record));
    }
    if (const auto* text = dynamic_cast<const KorFileAsciiInput*>(&in); text && text->endedInsideQuote()) {
        scan.cutShort = trError(QT_TRANSLATE_NOOP("Error Messages",
                                                  "The file ends inside a quoted text: it was cut short."));
        return scan;
    }
    // What the record input takes for a cut: a file of a record-file writer
    // (with the header line, or binary) that ends inside a record, or one it
    // could not follow. One that lacks only its closing record holds whole
    // records; its declared lists are checked below. A headerless text may
    // end its last line without a line end.
    if (const std::string ending = in.endProblem(); !ending.empty() && !in.lacksOnlyItsClosingRecord()) {
        scan.cutShort =
            trError(QT_TRANSLATE_NOOP("Error Messages", "The file %1.")).arg(QString::fromStdString(ending));
        return scan;
    }
    for (const DeclaredList& list : lists) {
        if (list.held < list.declared) {
            scan.cutShort = trError(QT_TRANSLATE_NOOP("Error Messages", "The file declares %1 \"%2\" records but "
                                                                        "ends after %3 of them: it was cut short."))
                                .arg(list.declared)
                                .arg(QLatin1String(kKeywordTable[list.listKeyword]))
                                .arg(list.held);
            return scan;
        }
    }
    return scan;
}

// What a UTF-8 text may begin with to say so.
constexpr char kUtf8ByteOrderMark[] = "\xef\xbb\xbf";

// Bytes that no text file holds.
bool looksBinary(const QByteArray& head)
{
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' && byte != '\r') ||
            byte == 0x7f)
            return true;
    }
    return false;
}

// The allowed contour colour counts, as the XML set files correct theirs.
int allowedColourCount(uint64_t n)
{
    if (n <= 2)
        return 2;
    if (n <= 10)
        return int(n);
    if (n <= 15)
        return 15;
    if (n <= 20)
        return 20;
    if (n <= 25)
        return 25;
    return 30;
}

// The state of one read, applied record by record.
class Reader {
public:
    explicit Reader(Scene& scene) : mScene(scene), mMode(scene.displayMode()) {}

    void apply(const Record& record);
    void endSteps();

private:
    void applyRegion(const QString& name, bool electrodes, int hidden, int transparent, int draw);
    void applyRegionLabel(const QString& name, bool electrodes, const QString& label, int hidden, const QColor& c);
    // Calls apply on the first region of that name in every material of the
    // kind (electrodes or not) of the scene's structure.
    template <class Apply>
    void forEachNamedRegion(const QString& name, bool electrodes, Apply apply);
    void setAxisHidden(int axis, bool hidden);
    void setLegendHidden(CObjectLegend* legend, bool hidden);
    void cutplaneFromThreePoints();
    void applyVisibility();

    Scene& mScene;
    CDisplayMode* mMode;
    QSet<QString> mHiddenNames;
    QSet<QString> mNonContouredNames;
    QMatrix4x4 mCm;
    QMatrix4x4 mSm;
    // Without a cm or sm record the view keeps its matrices: two identities
    // would put the camera inside the structure and show nothing.
    bool mMatrixGiven = false;
    Point3d mPoints[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    bool mDopingNameGiven = false;
    bool mAutomaticMappingGiven = false;
    bool mThreePoints = false;
};

void Reader::setAxisHidden(int axis, bool hidden)
{
    CObjectAxisContainer* axes = mScene.axes();
    if (axes && size_t(axis) < axes->axes().size())
        axes->axes()[size_t(axis)]->setHidden(hidden);
}

void Reader::setLegendHidden(CObjectLegend* legend, bool hidden)
{
    // The legend's own setter: a legend the view has not filled yet (before
    // its first picture) ignores hiding through the object interface.
    if (auto* core = dynamic_cast<CLegendCore*>(legend))
        core->setLegendHidden(hidden);
    else if (legend)
        legend->setHidden(hidden);
}

template <class Apply>
void Reader::forEachNamedRegion(const QString& name, bool electrodes, Apply apply)
{
    CObjectStruct* structure = mScene.structureObject();
    if (!structure)
        return;
    for (CObjectMaterial* material : structure->materials()) {
        if (material->isElectrode() != electrodes)
            continue;
        const auto& regions = material->regions();
        const auto it = std::find_if(regions.begin(), regions.end(),
                                     [&](const CObjectRegion* r) { return r->name() == name; });
        if (it != regions.end())
            apply(**it);
    }
}

void Reader::applyRegion(const QString& name, bool electrodes, int hidden, int transparent, int draw)
{
    forEachNamedRegion(name, electrodes, [&](CObjectRegion& region) {
        region.setHidden(hidden != 0);
        region.setTransparent(transparent != 0);
        region.setDrawMode(legacyRegionDrawMode(draw));
    });
}

void Reader::applyRegionLabel(const QString& name, bool electrodes, const QString& label, int hidden,
                              const QColor& c)
{
    forEachNamedRegion(name, electrodes, [&](CObjectRegion& region) {
        region.setLabelText(label);
        region.setShowLabel(hidden == 0);
        region.setLabelColor(c);
    });
}

void Reader::apply(const Record& record)
{
    using namespace Zp5d::Settings;
    Values v(record.values);
    const int k = record.position;
    if (k >= Cm00 && k <= Cm33) {
        mCm((k - Cm00) / 4, (k - Cm00) % 4) = float(v.real());
        mMatrixGiven = true;
        return;
    }
    if (k >= Sm00 && k <= Sm33) {
        mSm((k - Sm00) / 4, (k - Sm00) % 4) = float(v.real());
        mMatrixGiven = true;
        return;
    }
    if (k >= Light0Color && k <= Light1Longitude) {
        const bool first = k <= Light0Longitude;
        auto apply = [&](auto& light) {
            switch (k - (first ? Light0Color : Light1Color)) {
            case 0: light.color().setValue(v.colour()); break;
            case 1: light.enabled().setValue(v.integer() != 0); break;
            case 2: light.intensity().setValue(double(float(v.real()))); break;
            case 3: light.latitude().setValue(double(float(v.real()))); break;
            default: light.longitude().setValue(double(float(v.real()))); break;
            }
        };
        if (first)
            apply(CLight0::instance());
        else
            apply(CLight1::instance());
        return;
    }
    if (k >= ModelviewXScale && k <= ModelviewZScale) {
        CModelView& prefs = CModelView::instance();
        auto& item = k == ModelviewXScale ? prefs.scaleXEnabled()
                     : k == ModelviewZScale ? prefs.scaleZEnabled()
                                            : prefs.scaleYEnabled();
        item.setValue(v.integer() != 0);
        return;
    }
    DisplayCutplane* cut = mMode ? &mMode->cutplane() : nullptr;
    switch (k) {
    case XAxisVisibility:
    case YAxisVisibility:
    case ZAxisVisibility: setAxisHidden(k - XAxisVisibility, v.integer() == 0); break;
    case SubTitle:
        if (CObjectTitle* title = mScene.title())
            title->setUserSubtitle(v.text());
        break;
    case Title:
        if (CObjectTitle* title = mScene.title())
            title->setUserTitle(v.text());
        break;
    case ContourLegend: setLegendHidden(mScene.contourLegend(), v.integer() == 0); break;
    case RegionLegend: setLegendHidden(mScene.regionLegend(), v.integer() == 0); break;
    case AutoMaxLimit:
        if (mMode)
            mMode->setAutoMaxLimit(v.integer() != 0);
        break;
    case AutoMinLimit:
        if (mMode)
            mMode->setAutoMinLimit(v.integer() != 0);
        break;
    case NameOfDoping: {
        const QString name = v.text();
        if (!name.isEmpty() && mMode) {
            mMode->setDopingName(Zp5d::beamDisplayName(name));
            mDopingNameGiven = true;
        }
        break;
    }
    case ImpMenuIndex: {
        const int index = v.integer();
        if (!mDopingNameGiven && mMode)
            mMode->setDopingName(mScene.impurityName(index));
        break;
    }
    case LegendAutoMapping:
        if (v.integer() != 0 && mMode) {
            mMode->setContourMappingType(2);
            mAutomaticMappingGiven = true;
        }
        break;
    case LegendMapping: {
        const int m = v.integer();
        if (!mAutomaticMappingGiven && mMode)
            mMode->setContourMappingType(m == 0 ? 0 : m == 1 ? 1 : 2);
        break;
    }
    case LegendNbrOfColors:
        if (mMode)
            mMode->setContourNbrOfColors(allowedColourCount(v.count()));
        break;
    case LegendPalette: {
        const int p = v.integer();
        if (mMode)
            mMode->setContourPaletteType(p >= 1 && p <= 6 ? p : 0);
        break;
    }
    case LegendType:
        if (mMode)
            mMode->setContourType(v.integer() == 1 ? 1 : 0);
        break;
    case LimitSelectType: {
        const int t = v.integer();
        if (mMode)
            mMode->setContourLimitSelectType(t == 1 || t == 2 ? t : 0);
        break;
    }
    case ContourMaxImpValue:
        if (mMode)
            mMode->setMaxImpurityValue(v.real());
        break;
    case ContourMinImpValue:
        if (mMode)
            mMode->setMinImpurityValue(v.real());
        break;
    case CoordSelection:
        CCoordinateSystem::instance().selection().setValue(v.integer() == 1 ? CCoordinateSystem::UserDefined
                                                                            : CCoordinateSystem::Automatic);
        break;
    case CoordType:
        CCoordinateSystem::instance().type().setValue(v.integer() == 1 ? CCoordinateSystem::LeftHanded
                                                                       : CCoordinateSystem::RightHanded);
        break;
    case XReverse:
    case YReverse:
    case XYSwap:
    case ProjectVectorQuantities: {
        const bool on = v.integer() != 0;
        if (cut)
            (k == XReverse ? cut->reverseX : k == YReverse ? cut->reverseY : k == XYSwap ? cut->swapXY
                                                                                          : cut->projectVectors) = on;
        break;
    }
    case Elev:
    case Pan:
    case Pitch: {
        const double value = v.real();
        if (cut)
            (k == Elev ? cut->elevation : k == Pan ? cut->pan : cut->pitch) = value;
        break;
    }
    case Point1:
    case Point1 + 1:
    case Point3: mPoints[k - Point1] = v.point(); break;
    case ThreePoints: mThreePoints = v.integer() != 0; break;
    case NonEnableContourObject: mNonContouredNames.insert(v.text()); break;
    case NonVisibleObject: mHiddenNames.insert(v.text()); break;
    case DisplayModeId: {
        const int bits = v.integer();
        if (mMode) {
            mMode->setContourDisplayOn((bits & (1 << 1)) != 0);
            mMode->setRayTraceDisplayOn((bits & (1 << 2)) != 0);
            mMode->setIsosurfaceDisplayOn((bits & (1 << 3)) != 0);
            mMode->setVectorDisplayOn((bits & (1 << 4)) != 0);
        }
        break;
    }
    case DrawModeId: {
        const int d = v.integer();
        if (mMode)
            mMode->setDrawMode(d >= 0 && d <= 3 ? d : DrawModeDefault);
        break;
    }
    case Electrode:
    case Region: {
        const QString name = v.text();
        const int hidden = v.integer();
        const int transparent = v.integer();
        const int draw = v.integer();
        applyRegion(name, k == Electrode, hidden, transparent, draw);
        break;
    }
    case ElectrodeLabel:
    case RegionLabel: {
        const QString name = v.text();
        const QString label = v.text();
        const int hidden = v.integer();
        const QColor colour = v.colour();
        applyRegionLabel(name, k == ElectrodeLabel, label, hidden, colour);
        break;
    }
    case IsoSurf: {
        const QString name = v.text();
        const double value = v.real();
        CObjectStruct* structure = mScene.structureObject();
        if (name.isEmpty() || !structure || !structure->geometry())
            break;
        const int index = structure->geometry()->impurityIndex(Zp5d::beamDisplayName(name), preferenceSortQuantity());
        if (index != -1) {
            // The isosurface takes the draw mode the file has set so far.
            QKor::Error::Status ignored;
            mScene.addIsosurface(ignored, index, value, mMode ? mMode->isosurfaceDrawMode() : 0, false);
        }
        break;
    }
    case IsoSurfDrawModeId: {
        const int d = v.integer();
        if (mMode)
            mMode->setIsosurfaceDrawMode(d == 1 || d == 2 ? d : 0);
        break;
    }
    case Proj3dDepthCue: {
        const int d = v.integer();
        CCamera::instance().depthCue().setValue(CCamera::DepthCue(d == 0 || d == 1 ? d : 2));
        break;
    }
    case Proj3dFovy: {
        // A field of view that is not a positive finite angle would break the zoom bounds.
        const float fovy = float(v.real());
        if (std::isfinite(fovy) && fovy > 0.0f)
            CCamera::instance().fovy().setValue(fovy);
        break;
    }
    case Proj3dType:
        CCamera::instance().projection().setValue(v.integer() == 1 ? CCamera::Orthogonal : CCamera::Perspective);
        break;
    case RegionColorType:
        if (mMode)
            mMode->setRegionColorType(v.integer() == 1 ? 1 : 0);
        break;
    default: break; // accepted without a handling
    }
}

void Reader::endSteps()
{
    if (mMatrixGiven) {
        SceneCamera& camera = mScene.camera();
        camera.modelMatrix.setToIdentity();
        camera.viewMatrix = mCm * mSm;
    }
    mScene.projection().zoom = clampZoom(1.0f);
    if (mThreePoints)
        cutplaneFromThreePoints();
    applyVisibility();
}

void Reader::cutplaneFromThreePoints()
{
    if (!mMode)
        return;
    DisplayCutplane& cut = mMode->cutplane();
    const Point3d& p1 = mPoints[0];
    Point3d d1 = Point3d::subtract(mPoints[2], p1);
    Point3d d2 = Point3d::subtract(mPoints[1], p1);
    const Point3d g = Point3d::cross(d1, d2);
    double pan = cut.pan;
    double pitch = cut.pitch;
    if (std::sqrt(Point3d::dot(g, g)) >= kCollinearLength) {
        Point3d::normalize(d1);
        Point3d::normalize(d2);
        Point3d n = Point3d::cross(d1, d2);
        Point3d::normalize(n);
        if (n.y < 0)
            n = Point3d::scale(n, -1.0);
        Point3d w{n.x, 0.0, n.z};
        if (std::sqrt(Point3d::dot(w, w)) < kVerticalNormalLength) {
            pan = 0.0;
            pitch = 90.0;
        } else {
            Point3d::normalize(w);
            auto angle = [](double c) { return std::acos(std::clamp(c, -1.0, 1.0)) * kRadiansToDegrees; };
            pan = angle(w.z);
            if (w.x < 0)
                pan = 360.0 - pan;
            pitch = 180.0 - angle(Point3d::dot(w, n));
        }
    }
    const BoundingBox box = mScene.structureBoundingBox();
    if (box.empty)
        return;
    cut.pan = pan;
    cut.pitch = pitch;
    cut.elevation = cutplaneElevation(p1, pan, pitch, box);
    cut.mode = 4;
}

void Reader::applyVisibility()
{
    CObjectStruct* structure = mScene.structureObject();
    if (!structure)
        return;
    if (mHiddenNames.contains(structure->name())) {
        structure->setHidden(true);
        return;
    }
    structure->setHidden(false);
    for (CObjectMaterial* material : structure->materials()) {
        const bool contact = material->isElectrode();
        const QString prefix = contact ? QStringLiteral("Contact ") : QStringLiteral("Material ");
        const QString fullName = prefix + material->name();
        material->setContoured(!mNonContouredNames.contains(contact ? fullName : material->name()));
        if (mHiddenNames.contains(fullName)) {
            material->setHidden(true);
            continue;
        }
        for (CObjectRegion* region : material->regions())
            region->setHidden(mHiddenNames.contains(region->name()));
    }
}

// Opens the file for the record reader. A file the header scan does not
// recognise is read as headerless ASCII records when it is text, and
// refused when it holds binary data. A text file (the ASCII records) is
// looked at whole first: a zero byte anywhere makes it no text file, as
// older 2D set files are told apart. A UTF-8 byte-order mark before its
// first record is no part of it, as the other set-file readers skip it.
struct OpenedFile {
    std::unique_ptr<KorFileIfstream> stream;
    std::unique_ptr<DW_ifstream> text;
    std::unique_ptr<KorFileInput> textReader; // reads text: made after it, gone before it
    bool binary = false;
    qint64 size = 0;

    KorFileInput* reader() const { return textReader ? textReader.get() : stream->reader(); }
};

void openRecords(const QString& fileName, OpenedFile& file)
{
    const QByteArray path = fileName.toUtf8();
    file.stream = std::make_unique<KorFileIfstream>(path.constData());
    file.size = QFileInfo(fileName).size();
    const int32_t kind = file.stream->kind();
    if (kind != KorFileStreamUnrecognised && kind != KorFileStreamAscii)
        return;
    QFile raw(fileName);
    if (!raw.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = raw.read(kSniffBytes);
    if (kind == KorFileStreamUnrecognised && looksBinary(head)) {
        file.binary = true;
        return;
    }
    raw.close();
    file.binary = misc_checkTextFile(path.constData()).zeroByte;
    if (file.binary || kind == KorFileStreamAscii)
        return;
    file.text = std::make_unique<DW_ifstream>(path.constData(), std::ios::in | std::ios::binary);
    if (head.startsWith(kUtf8ByteOrderMark))
        file.text->seekg(std::streamoff(std::strlen(kUtf8ByteOrderMark)));
    file.textReader = std::make_unique<KorFileAsciiInput>(
        new KorFileInputStream(file.text.get(), KorFileIstream::kBufferCapacity), 1);
}

} // namespace

const std::unordered_map<std::string, int>& LegacySetFile3DKeywords()
{
    static const std::unordered_map<std::string, int> map = [] {
        std::unordered_map<std::string, int> m;
        for (int i = 0; i < KeywordCount; ++i)
            m.emplace(kKeywordTable[i], i);
        return m;
    }();
    return map;
}

const std::unordered_set<std::string>& LegacySetFile2DCommandWords()
{
    static const std::unordered_set<std::string> words(std::begin(k2DCommandWords), std::end(k2DCommandWords));
    return words;
}

int legacyRegionDrawMode(int value)
{
    if (value >= 0 && value <= 3)
        return value;
    return value == 4 ? DrawModeDefault : 0;
}

double cutplaneElevation(const Point3d& p, double pan, double pitch, const BoundingBox& box)
{
    const double a = pan * kDegreesToRadians;
    const double b = pitch * kDegreesToRadians;
    const Point3d u1{std::cos(a), 0.0, -std::sin(a)};
    const Point3d u2{std::sin(b) * std::sin(a), std::cos(b), std::sin(b) * std::cos(a)};
    const Point3d n = Point3d::cross(u1, u2);
    const Point3d c = box.center();
    const Point3d d = Point3d::subtract(Point3d::add(c, n), c);
    const double length = Point3d::dot(d, d);
    auto along = [&](const Point3d& q) {
        return length == 0.0 ? 0.0 : Point3d::dot(Point3d::subtract(q, c), d) / length;
    };
    double tmin = 0.0;
    double tmax = 0.0;
    for (const double x : {box.minX, box.maxX})
        for (const double y : {box.minY, box.maxY})
            for (const double z : {box.minZ, box.maxZ}) {
                const double t = along({x, y, z});
                if (t < tmin)
                    tmin = t;
                else if (t > tmax)
                    tmax = t;
            }
    const Point3d q = Point3d::add(c, Point3d::scale(n, Point3d::dot(n, p) - Point3d::dot(n, c)));
    const double t = along(q);
    if (std::fabs(t) < kCentreElevation)
        return 0.0;
    if (t < 0.0)
        return t < tmin ? -1.0 : -std::fabs(t / tmin);
    return t > tmax ? 1.0 : std::fabs(t / tmax);
}

QKor::Error::Status ReadLegacySetFile3D(const QString& fileName, Scene& scene)
{
    DW_WarningScope warnings(QDir::toNativeSeparators(fileName).toStdString());
    Scan scan;
    {
        OpenedFile file;
        openRecords(fileName, file);
        if (file.binary)
            return Zp5d::Errors::cannotReadSetFile(
                fileName,
                trError(QT_TRANSLATE_NOOP("Error Messages", "The file is neither a text nor a record file.")));
        scan = scanRecords(*file.reader(), file.size);
    }
    if (!scan.cutShort.isEmpty())
        return Zp5d::Errors::cannotReadSetFile(fileName, scan.cutShort);
    if (!scan.tooMany.isEmpty())
        return Zp5d::Errors::cannotReadSetFile(fileName, scan.tooMany);
    if (scan.refused)
        return Zp5d::Errors::customError(
            trError(QT_TRANSLATE_NOOP("Error Messages", "Load Set File")),
            trError(
                QT_TRANSLATE_NOOP("Error Messages", "The set file does not look like a 3D set file. Load aborting.")));

    if (CObjectStruct* structure = scene.structureObject())
        if (CObjectIsosurfaceContainer* container = structure->isosurfaceContainer())
            scene.deleteIsosurfaceContainer(container);
    Reader reader(scene);
    for (const Record& record : scan.records)
        reader.apply(record);
    reader.endSteps();
    return Zp5d::Errors::success();
}

void installLegacySetFile3D()
{
    LegacySetFile3DKeywords();
    LegacySetFile2DCommandWords();
    setLegacySetFileReader3D(&ReadLegacySetFile3D);
}

} // namespace Zp3d
