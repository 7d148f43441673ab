/*
 * Test doubles that turn what a 3D view does with its renderers, shader programs and overlays into
 * lines of text in one shared log. A scoped object resets the shared state and installs factories;
 * the fakes those factories make then log their builds and clears and keep just enough state to
 * answer whether they are empty. Binding a program forgets its fog switch and a draw reports it,
 * so a draw line shows what was set since the last bind. The log, the render record, the name
 * counters and the slice flag are global, so the scoped object must exist before the renderers are
 * made.
 */
#include <zp3d/view/tests/recording_renderers.h>

#include <zp3d/scene/scene_neighbours.h>

#include <QString>

namespace Zp3d {
namespace Testing {

namespace {

// Lines are stored exactly as given, and countRender matches on how they begin, so changing the
// start of a message changes what a test counts.
void log(const std::string& line) { renderLog().push_back(line); }

// The names of the renderers a view makes more than one of, in its order.
int g_made[4] = {0, 0, 0, 0};
// Names depend only on the order of construction: the first object of a kind gets the first name.
// The kind indexes g_made, so it must be 0 to 3 and each fake class needs its own. The returned
// pointer outlives the list because it points to a string literal.
const char* nextName(int kind, std::initializer_list<const char*> names)
{
    // The counter keeps growing and the remainder picks the name. With two names, the third object
    // sees counter 2, and 2 % 2 = 0 gives the first name again, so a second view starts over with
    // the right names if the first one made its full set.
    const int i = g_made[kind]++ % int(names.size());
    return names.begin()[i];
}

// Global because the factory functions have no parameter to carry it; FakeSlice reads it both when
// constructed and when cleared.
bool g_slicePresent = false;

// Keeps one fake model per kind, so a test can tell from the log which of them a pass drew.
class FakeRegion : public RegionRenderer {
public:
    FakeRegion()
    {
        // The position in this list is the kind that model() is asked for, so the order must
        // follow the enumeration. A count above eight would leave null entries, from which no
        // std::string can be made.
        const char* names[kRegionModelCount] = {"region.line",         "region.blendedLine",
                                                "region.solid",        "region.transparentSolid",
                                                "region.blendedSolid", "region.transparentBlendedSolid",
                                                "region.point",        "region.contourPoint"};
        for (const char* name : names)
            mModels.emplace_back(name);
    }
    // The pointer stays valid for the renderer's lifetime, since the vector grows only in the
    // constructor. The kind is not range checked.
    RenderModel* model(int kind) override { return &mModels[size_t(kind)]; }
    void clear() override
    {
        log("region.clear");
        for (FakeModel& m : mModels)
            m.filled = false;
    }
    // Fills every model whatever the arguments, so that a pass finds each kind ready to draw and
    // its own choice of what to draw shows in the log.
    void Build(CObjectStruct&, const CContourLegend*, int, const CDisplayMode&, bool edgesOnly, const QFont&,
               std::vector<TextLabel>*) override
    {
        log("region.Build");
        // The flag is not part of the log line; the record holds the value of the latest build
        // only, while the counter adds up.
        renderRecord().edgesOnly = edgesOnly;
        ++renderRecord().regionBuilds;
        for (FakeModel& m : mModels)
            m.filled = true;
    }
    // Fills the solid model alone and leaves the others as they were. It does not count in
    // regionBuilds.
    void BuildPlain(const GDBStructure&, const GDBRegion&, int, int, const MeshCylinder&, const QColor&,
                    bool) override
    {
        log("region.BuildPlain");
        mModels[RegionSolidModel].filled = true;
    }

private:
    std::vector<FakeModel> mModels;
};

// Follows the dirty protocol of a label renderer: dirty at first and after clearList, no longer
// dirty after Update.
class FakeLabels : public LabelRenderer {
public:
    // Handing out the list does not mark it dirty, so a caller that adds labels through this
    // reference has to call setDirty itself.
    std::vector<TextLabel>& labels(int list) override { return mLists[size_t(list)]; }
    void clearList(int list) override
    {
        mLists[size_t(list)].clear();
        mDirty = true;
    }
    bool isDirty() const override { return mDirty; }
    void setDirty(bool dirty) override { mDirty = dirty; }
    void Update(const QColor&) override
    {
        log("labels.Update");
        mDirty = false;
    }
    // Read from the shared record on each call, so a test can switch the texture off after the
    // renderer has been made.
    bool hasTexture() const override { return renderRecord().labelsTextured; }
    void Draw() override { log("draw labels"); }

private:
    std::vector<TextLabel> mLists[kLabelListCount];
    bool mDirty = true;
};

// One class serves both axis renderers of a view. Both draw methods log the same text, so it is
// the instance's name that tells lines from cylinders.
class FakeAxes : public AxesRenderer {
public:
    FakeAxes() : mName(nextName(0, {"axisLines", "axisCylinders"})) {}
    bool isEmpty() const override { return !mBuilt; }
    void Clear() override
    {
        log(mName + ".Clear");
        mBuilt = false;
    }
    void BuildLines(CObject*, const QFont&, std::vector<TextLabel>&) override
    {
        log(mName + ".BuildLines");
        mBuilt = true;
    }
    void BuildCylinders(CObject*, const QFont&, std::vector<TextLabel>&) override
    {
        log(mName + ".BuildCylinders");
        mBuilt = true;
    }
    void DrawLines(Zp5d::CShaderProgram* p) override { logDraw(mName, p); }
    void DrawCylinders(Zp5d::CShaderProgram* p) override { logDraw(mName, p); }

private:
    std::string mName;
    bool mBuilt = false;
};

// Holds one bit per quad and is empty only when no bit is set. Building quads 0 and 2 gives 1 | 4
// = 5; deleting quad 0 leaves 4, so it is still not empty.
class FakeLegends : public LegendRenderer {
public:
    bool isEmpty() const override { return mQuads == 0; }
    void DeleteQuad(int quad) override
    {
        log("legends.DeleteQuad " + std::to_string(quad));
        // Clearing a bit that is not set changes nothing, so deleting a quad that was never built
        // is harmless but still logged.
        mQuads &= ~(1 << quad);
    }
    void Build(int quad, CObjectLegend*, int, int) override
    {
        log("legends.Build " + std::to_string(quad));
        mQuads |= 1 << quad;
    }
    void Draw(Zp5d::CShaderProgram* p) override { logDraw("legends", p); }

private:
    int mQuads = 0;
};

class FakeTitle : public TitleRenderer {
public:
    bool isEmpty() const override { return !mBuilt; }
    void Clear() override
    {
        log("title.Clear");
        mBuilt = false;
    }
    void Build(CObjectTitle*, const QFont&, int, int) override
    {
        log("title.Build");
        mBuilt = true;
    }
    void Draw(Zp5d::CShaderProgram* p) override { logDraw("title", p); }

private:
    bool mBuilt = false;
};

class FakeRulers : public RulerRenderer {
public:
    bool isEmpty() const override { return !mBuilt; }
    void Clear() override
    {
        log("rulers.Clear");
        mBuilt = false;
    }
    void Build(CObject*) override
    {
        log("rulers.Build");
        mBuilt = true;
    }
    // Leaves mBuilt alone, since labels are not ruler geometry. QColor::name() gives the form
    // #rrggbb, so red logs as "rulers.AddLabels #ff0000".
    void AddLabels(CObject*, const QFont&, const QColor& colour, std::vector<TextLabel>&) override
    {
        log("rulers.AddLabels " + colour.name().toStdString());
    }
    void Draw(Zp5d::CShaderProgram* p) override { logDraw("rulers", p); }

private:
    bool mBuilt = false;
};

// Plays both the cutplane frame and the markers; the first instance made takes the frame's name,
// whichever build method is called on it later.
class FakeMarkers : public MarkerRenderer {
public:
    FakeMarkers() : mName(nextName(1, {"cutplaneFrame", "markers"})) {}
    bool isEmpty() const override { return !mBuilt; }
    void Clear() override
    {
        log(mName + ".Clear");
        mBuilt = false;
    }
    void BuildMarker(CObject*, CObjectStruct*, const QFont&, std::vector<TextLabel>&) override
    {
        log(mName + ".BuildMarker");
        mBuilt = true;
    }
    void Draw(Zp5d::CShaderProgram* p) override { logDraw(mName, p); }
    void BuildCutplaneFrame(CObjectCutplaneTool*, const QFont&, std::vector<TextLabel>&) override
    {
        log(mName + ".BuildCutplaneFrame");
        mBuilt = true;
    }
    void DrawCutplaneFrame(Zp5d::CShaderProgram* p) override { logDraw(mName, p); }

private:
    std::string mName;
    bool mBuilt = false;
};

class FakeSlice : public SliceRenderer {
public:
    FakeSlice()
    {
        // As with the regions, the position in the list is the kind passed to model().
        const char* names[kSliceModelCount] = {"slice.vectorLines", "slice.vectorCylinders", "slice.texture",
                                               "slice.line",        "slice.blendedLine",     "slice.solid",
                                               "slice.blendedSolid", "slice.point",          "slice.contourPoint"};
        for (const char* name : names) {
            mModels.emplace_back(name);
            mModels.back().filled = g_slicePresent;
        }
    }
    RenderModel* model(int kind) override { return &mModels[size_t(kind)]; }
    void Clear() override
    {
        log("slice.Clear");
        // Goes back to the state asked for at the start, not always to empty: with g_slicePresent
        // set, the models stay drawable after a clear.
        for (FakeModel& m : mModels)
            m.filled = g_slicePresent;
    }
    void Build(Slice*, const CContourLegend*, int, const CDisplayMode&) override
    {
        log("slice.Build");
        for (FakeModel& m : mModels)
            m.filled = true;
    }
    // A writable reference to the fake's own matrix, which starts as the identity, so what a
    // caller stores here can be read back.
    QMatrix4x4& planeMatrix() override { return mPlane; }

private:
    std::vector<FakeModel> mModels;
    QMatrix4x4 mPlane;
};

// Four instances share this class, named in the order they are made, and the name does not limit
// which build method may be called.
class FakeLineSet : public LineSetRenderer {
public:
    FakeLineSet() : mName(nextName(2, {"refinementBoxes", "probeCursor", "rayLines", "rayTubes"})) {}
    bool isEmpty() const override { return !mBuilt; }
    void Clear() override
    {
        log(mName + ".Clear");
        mBuilt = false;
    }
    void Draw(Zp5d::CShaderProgram* p) override { logDraw(mName, p); }
    void BuildProbeCursor(const ProbeMarker&) override { built("BuildProbeCursor"); }
    void BuildRefinementBoxes(const GDBStructure&, int, int) override { built("BuildRefinementBoxes"); }
    void DrawRefinementBoxes(Zp5d::CShaderProgram* p) override { logDraw(mName, p); }
    void BuildRayLine(CObjectRayTrace*) override { built("BuildRayLine"); }
    void BuildRayTube(CObjectRayTrace*, float radius) override
    {
        // Kept in the record because the log line has no radius. The record's default of -1
        // therefore means that no tube was built since the last reset.
        renderRecord().tubeRadius = radius;
        built("BuildRayTube");
    }
    void DrawTubes(Zp5d::CShaderProgram* p) override { logDraw(mName, p); }

private:
    // Common end of all the builds: logs for example "probeCursor.BuildProbeCursor" and makes the
    // set non-empty.
    void built(const char* what)
    {
        log(mName + "." + what);
        mBuilt = true;
    }
    std::string mName;
    bool mBuilt = false;
};

// Tracks faces and lines apart because they are drawn by separate calls. A build only sets flags:
// BuildMesh after BuildFaces leaves both set until Clear.
class FakeIsosurfaces : public IsosurfaceRenderer {
public:
    bool hasFaces() const override { return mFaces; }
    bool hasLines() const override { return mLines; }
    void Clear() override
    {
        log("isosurfaces.Clear");
        mFaces = mLines = false;
    }
    void BuildFaces(CObjectIsosurface*, const QColor&, const QColor&, int) override
    {
        log("isosurfaces.BuildFaces");
        mFaces = true;
    }
    void BuildMesh(CObjectIsosurface*, const QColor&, const QColor&, int, int) override
    {
        log("isosurfaces.BuildMesh");
        mLines = true;
    }
    void BuildFacesAndMesh(CObjectIsosurface*, const QColor&, const QColor&, const QColor&, int, int) override
    {
        log("isosurfaces.BuildFacesAndMesh");
        mFaces = mLines = true;
    }
    void DrawFaces(Zp5d::CShaderProgram* p) override { logDraw("isoFaces", p); }
    void DrawLines(Zp5d::CShaderProgram* p) override { logDraw("isoLines", p); }

private:
    bool mFaces = false;
    bool mLines = false;
};

// Like the axes, told apart by the instance's name: the first one made is the lines, the second
// the cylinders.
class FakeVectorSet : public VectorSetRenderer {
public:
    FakeVectorSet() : mName(nextName(3, {"vectorLines", "vectorCylinders"})) {}
    bool isEmpty() const override { return !mBuilt; }
    void Clear() override
    {
        log(mName + ".Clear");
        mBuilt = false;
    }
    void BuildLines(CObjectVectorSet*) override
    {
        log(mName + ".BuildLines");
        mBuilt = true;
    }
    void BuildCylinders(CObjectVectorSet*) override
    {
        log(mName + ".BuildCylinders");
        mBuilt = true;
    }
    void DrawLines(Zp5d::CShaderProgram* p) override { logDraw(mName, p); }
    void DrawCylinders(Zp5d::CShaderProgram* p) override { logDraw(mName, p); }

private:
    std::string mName;
    bool mBuilt = false;
};

// Logs nothing but its draws, and those only while it is on; positions and sizes are ignored.
class FakeRubberBand : public RubberBandRenderer {
public:
    void setLine(const QPoint&, const QPoint&) override {}
    void setOn(bool on) override { mOn = on; }
    bool isOn() const override { return mOn; }
    void Update(int, int) override {}
    void Draw(Zp5d::CShaderProgram* p) override
    {
        if (mOn)
            logDraw("rubberBand", p);
    }
    void release() override {}

private:
    bool mOn = false;
};

// Each instantiation is a plain function with the signature a factory entry takes. The OpenGL
// functions are ignored, so the fakes need no context. The caller receives a new object that
// nothing here deletes.
template <class T, class Base>
Base* makeFake(QOpenGLFunctions_2_0*)
{
    return new T;
}

RendererFactories recordingFactories()
{
    RendererFactories f;
    f.region = makeFake<FakeRegion, RegionRenderer>;
    f.labels = makeFake<FakeLabels, LabelRenderer>;
    f.axes = makeFake<FakeAxes, AxesRenderer>;
    f.legends = makeFake<FakeLegends, LegendRenderer>;
    f.title = makeFake<FakeTitle, TitleRenderer>;
    f.rulers = makeFake<FakeRulers, RulerRenderer>;
    f.markers = makeFake<FakeMarkers, MarkerRenderer>;
    f.slice = makeFake<FakeSlice, SliceRenderer>;
    f.lineSet = makeFake<FakeLineSet, LineSetRenderer>;
    f.isosurfaces = makeFake<FakeIsosurfaces, IsosurfaceRenderer>;
    f.vectorSet = makeFake<FakeVectorSet, VectorSetRenderer>;
    f.rubberBand = makeFake<FakeRubberBand, RubberBandRenderer>;
    return f;
}

CObjectAxisContainer* makeAxes(Scene*, CJournal*) { return new FakeAxisContainer; }
// Any kind other than region or contour gets the vector legend.
CObjectLegend* makeLegend(int kind, Scene*, int, CJournal*)
{
    if (kind == RegionLegend)
        return new FakeRegionLegend;
    if (kind == ContourLegend)
        return new FakeContourLegend;
    return new FakeVectorLegend;
}
CObjectTitle* makeTitle(Scene*, CJournal*) { return new Fakes::FakeTitle; }
CObjectMarkerContainer* makeMarkers(Scene*, CJournal*) { return new Fakes::FakeMarkers; }
CObjectRulerContainer* makeRulers(Scene*, CJournal*)
{
    auto* rulers = new Fakes::FakeRulers;
    // One child is put in from the start, with its ticks out of date, so that a pass has a ruler
    // whose ticks need computing.
    rulers->mChildren.push_back(new FakeRuler);
    return rulers;
}

} // namespace

// A function-local static, created on first use and shared by the whole process. It is not emptied
// when a scope ends, so a test can still read it afterwards.
std::vector<std::string>& renderLog()
{
    static std::vector<std::string> lines;
    return lines;
}

// A prefix can match more than one kind of line: "region.Build" also counts "region.BuildPlain",
// and "draw region.solid" counts that draw with any program or fog value.
int countRender(const std::string& prefix)
{
    int n = 0;
    for (const std::string& line : renderLog())
        n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

RenderRecord& renderRecord()
{
    static RenderRecord record;
    return record;
}

// Shows "-" when the fog switch has not been set as a float since the last bind. Otherwise the
// float is cut to an integer, so 1.0 gives "lit fog=1".
std::string RecordingProgram::drawTag() const
{
    auto fog = floats.find(Zp5d::UniformFogEnable);
    return mName + " fog=" + (fog == floats.end() ? "-" : std::to_string(int(fog->second)));
}

// A null program, or one that is not a RecordingProgram, gives "?" in place of the tag, as in
// "draw title ?", so the draw is still logged.
void logDraw(const std::string& what, Zp5d::CShaderProgram* program)
{
    auto* recording = dynamic_cast<RecordingProgram*>(program);
    log("draw " + what + " " + (recording ? recording->drawTag() : std::string("?")));
}

RecordingPrograms::RecordingPrograms() = default;

// The result points at this object's members, so this object must outlive every PassPrograms it
// hands out.
PassPrograms RecordingPrograms::programs()
{
    PassPrograms p;
    p.passThrough = &lines;
    p.colorVaryingPassThrough = &blendedLines;
    p.regionLighting = &lit;
    p.colorVaryingRegionLighting = &blendedLit;
    p.texture = &texture;
    p.billboard = &billboard;
    p.pick = &pick;
    p.bind = [](Zp5d::CShaderProgram* program) {
        // The cast is unchecked, so only recording programs may be bound through this function.
        auto* recording = static_cast<RecordingProgram*>(program);
        // Without this, a fog value set for an earlier bind would show up in later draws and hide
        // that a pass did not set its own. The other uniforms stay, so tests can read them
        // afterwards.
        recording->floats.erase(Zp5d::UniformFogEnable);
        log("bind " + recording->name());
    };
    return p;
}

// Starts from a blank state: the log, the record and the name counters are reset before the
// factories go in, because the fakes read the counters and the slice flag as they are constructed.
// A nested instance would wipe the outer one's log too.
ScopedRecordingRenderers::ScopedRecordingRenderers(bool slicePresent)
{
    renderLog().clear();
    renderRecord() = RenderRecord();
    for (int& n : g_made)
        n = 0;
    g_slicePresent = slicePresent;
    mPreviousRenderers = setRendererFactories(recordingFactories());
    // The old provider has to be fetched before the next line replaces it, or the destructor would
    // have nothing to put back.
    mPreviousPrograms = Zp5d::registry().current<PassProgramsKind>();
    // The provider holds a pointer to this object, which is why the class cannot be copied.
    Zp5d::registry().provide<PassProgramsKind>([this] { return programs.programs(); });
}

// The body runs before the members are destroyed, so the provider that points here is replaced
// while its programs still exist. Nested scopes must end in reverse order for the right factories
// to come back.
ScopedRecordingRenderers::~ScopedRecordingRenderers()
{
    setRendererFactories(mPreviousRenderers);
    Zp5d::registry().provide<PassProgramsKind>(mPreviousPrograms);
}

FakeAxisContainer::FakeAxisContainer()
{
    mShownInBrowser = false;
    // Two axes with draw mode 0 and one with mode 1, so that a pass meets both values in one
    // container.
    mAxes = {new FakeAxis(0), new FakeAxis(0), new FakeAxis(1)};
}

// The container owns its axes; axes() only lends the pointers. A clone builds three axes of its
// own, so nothing is deleted twice.
FakeAxisContainer::~FakeAxisContainer()
{
    for (CObject* axis : mAxes)
        delete axis;
}

// The axes are hidden until they have been fitted to a box. clearFitted hides them again but keeps
// the box.
void FakeAxisContainer::fit(const BoundingBox& box)
{
    mBox = box;
    mShownInBrowser = true;
}

void FakeRegionLegend::updateFromStructure(int, int, int colourType, CObjectStruct*)
{
    log("regionLegend.update " + std::to_string(colourType));
    mShownInBrowser = true;
}

// Remembers the scale and the logarithmic flag for tests to read. The range is not recorded, and
// the palette and levels stay as they were.
void FakeContourLegend::updateContinuous(int, int, const GDBImpurity&, double, double, bool logarithmic, int, bool)
{
    mLogarithmic = logarithmic;
    mScale = "continuous";
    log(std::string("contourLegend.updateContinuous log=") + (logarithmic ? "1" : "0"));
    mShownInBrowser = true;
}

// Eight bands on a logarithmic scale log as "contourLegend.updateBanded log=1 bands=8". The prefix
// "contourLegend.update" counts both kinds of update.
void FakeContourLegend::updateBanded(int, int, const GDBImpurity&, double, double, bool logarithmic, int,
                                     int bandCount, bool)
{
    mLogarithmic = logarithmic;
    mScale = "banded";
    log(std::string("contourLegend.updateBanded log=") + (logarithmic ? "1" : "0") + " bands=" +
        std::to_string(bandCount));
    mShownInBrowser = true;
}

// Only logs; whether this legend is shown is left to setAvailable, unlike the region and contour
// legends, whose updates show them.
void FakeVectorLegend::update(int, int, CObjectVectorSet*, const QString& quantity)
{
    log("vectorLegend.update " + quantity.toStdString());
}

// Clears the flag, so a caller that checks ticksOutOfDate first logs this once per ruler.
void FakeRuler::computeTicks()
{
    log("ruler.computeTicks");
    mOutOfDate = false;
}

// Leaves the log untouched, whereas ScopedRecordingRenderers empties it; a test using both loses
// overlay lines logged before the renderers' scope begins.
ScopedRecordingOverlays::ScopedRecordingOverlays()
{
    OverlayFactories f;
    f.axes = makeAxes;
    f.legend = makeLegend;
    f.title = makeTitle;
    f.markers = makeMarkers;
    f.rulers = makeRulers;
    mPrevious = setOverlayFactories(f);
}

// Puts back the factories that were active at construction, so nested scopes have to end in
// reverse order.
ScopedRecordingOverlays::~ScopedRecordingOverlays() { setOverlayFactories(mPrevious); }

} // namespace Testing
} // namespace Zp3d
