// The display settings of a scene with the real journal: the contract of
// every undoable setter (a table of all 28), the contour record, assign, the
// create and delete steps, and the checks of the contoured quantity name.
#include <zp3d/scene/tests/fake_owner.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using namespace Zp3d;
using Zp5d::Journal::CJournal;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool holdsValue(bool a, bool b) { return a == b; }
bool holdsValue(int a, int b) { return a == b; }
// A NaN differs from itself, so two NaNs are matched by isnan; otherwise a stored NaN could never
// be recognised.
bool holdsValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// A null and an empty QString compare equal, so nullness is compared as well: the default doping
// name is null, and an empty one must not pass for it.
bool holdsValue(const QString& a, const QString& b) { return a == b && a.isNull() == b.isNull(); }
bool holdsValue(const Point3d& a, const Point3d& b)
{
    return holdsValue(a.x, b.x) && holdsValue(a.y, b.y) && holdsValue(a.z, b.z);
}

// One undoable setting: its setter and reader and values 0 (the default),
// 1 and 2 (each different from the one before it) and, for floating values,
// 3 (a NaN).
struct Setting {
    std::string name;
    // The int is an index into the row's values, which lets one test drive settings of different
    // types through the same signature.
    std::function<bool(CDisplayMode&, int)> set;
    std::function<bool(const CDisplayMode&, int)> holds;
    bool hasNaN = false;
};

// The caller names V, while P is deduced from the setter, so setters taking their argument by
// value or by const reference both fit. The lambdas capture the values by copy, since the vector
// passed in is gone by the time the test runs.
template <class V, class P>
Setting makeSetting(const char* name, bool (CDisplayMode::*setter)(P), std::function<V(const CDisplayMode&)> get,
                    std::vector<V> values)
{
    Setting s;
    s.name = name;
    // A fourth value marks the row as one that ends in a NaN.
    s.hasNaN = values.size() > 3;
    s.set = [setter, values](CDisplayMode& m, int which) { return (m.*setter)(values[size_t(which)]); };
    s.holds = [get, values](const CDisplayMode& m, int which) { return holdsValue(get(m), values[size_t(which)]); };
    return s;
}

std::vector<Setting> allSettings()
{
    using M = CDisplayMode;
    // One NaN coordinate is enough to make a point unequal to itself.
    const Point3d nanPoint{kNaN, 0.0, 0.0};
    // Value 0 must match what a new CDisplayMode holds, so a default changed there has to be
    // changed here too. Value 2 may return to value 0, as the switches do with false, true, false:
    // each value only has to differ from the one before it.
    return {
        makeSetting<bool>("contourDisplayOn", &M::setContourDisplayOn, &M::isContourDisplayOn, {false, true, false}),
        makeSetting<bool>("isosurfaceDisplayOn", &M::setIsosurfaceDisplayOn, &M::isIsosurfaceDisplayOn,
                          {false, true, false}),
        makeSetting<bool>("planarStructDisplayOn", &M::setPlanarStructDisplayOn, &M::isPlanarStructDisplayOn,
                          {false, true, false}),
        makeSetting<bool>("rayTraceDisplayOn", &M::setRayTraceDisplayOn, &M::isRayTraceDisplayOn, {false, true, false}),
        makeSetting<bool>("vectorDisplayOn", &M::setVectorDisplayOn, &M::isVectorDisplayOn, {false, true, false}),
        makeSetting<int>("drawMode", &M::setDrawMode, &M::drawMode, {0, 1, 4}),
        makeSetting<int>("regionColorType", &M::setRegionColorType, &M::regionColorType, {0, 1, 0}),
        makeSetting<int>("meshMode", &M::setMeshMode, &M::meshMode, {0, 2, 1}),
        makeSetting<Point3d>("meshCylStart", &M::setMeshCylStart, &M::meshCylStart,
                             {Point3d{0, 0, 0}, Point3d{0, 0, 1}, Point3d{2, 0, 1}, nanPoint}),
        makeSetting<Point3d>("meshCylEnd", &M::setMeshCylEnd, &M::meshCylEnd,
                             {Point3d{1, 1, 1}, Point3d{1, 1, 2}, Point3d{1, 3, 2}, nanPoint}),
        makeSetting<double>("meshCylRadius", &M::setMeshCylRadius, &M::meshCylRadius, {1.0, 0.25, 4.0, kNaN}),
        makeSetting<QString>("dopingName", &M::setDopingName, &M::dopingName,
                             {QString(), QString("Boron"), QString("Arsenic")}),
        makeSetting<double>("maxImpurityValue", &M::setMaxImpurityValue, &M::maxImpurityValue, {0.0, 1e18, -3.0, kNaN}),
        makeSetting<double>("minImpurityValue", &M::setMinImpurityValue, &M::minImpurityValue, {0.0, 1e12, 7.5, kNaN}),
        makeSetting<int>("contourLimitSelectType", &M::setContourLimitSelectType, &M::contourLimitSelectType,
                         {0, 1, 2}),
        makeSetting<int>("contourMappingType", &M::setContourMappingType, &M::contourMappingType, {2, 0, 1}),
        makeSetting<int>("contourType", &M::setContourType, &M::contourType, {0, 1, 0}),
        makeSetting<int>("contourPaletteType", &M::setContourPaletteType, &M::contourPaletteType, {2, 0, 6}),
        makeSetting<int>("contourNbrOfColors", &M::setContourNbrOfColors, &M::contourNbrOfColors, {30, 12, 64}),
        makeSetting<bool>("autoMaxLimit", &M::setAutoMaxLimit, &M::autoMaxLimit, {true, false, true}),
        makeSetting<bool>("autoMinLimit", &M::setAutoMinLimit, &M::autoMinLimit, {true, false, true}),
        makeSetting<int>("isosurfaceImpMenuIndex", &M::setIsosurfaceImpMenuIndex, &M::isosurfaceImpMenuIndex,
                         {0, 3, 1}),
        makeSetting<double>("isosurfaceValue", &M::setIsosurfaceValue, &M::isosurfaceValue, {0.5, 16.0, -2.0, kNaN}),
        makeSetting<double>("isosurfaceMin", &M::setIsosurfaceMin, &M::isosurfaceMin, {0.0, -1.0, 1e10, kNaN}),
        makeSetting<double>("isosurfaceMax", &M::setIsosurfaceMax, &M::isosurfaceMax, {1.0, 20.0, 0.0, kNaN}),
        makeSetting<int>("isosurfaceDrawMode", &M::setIsosurfaceDrawMode, &M::isosurfaceDrawMode, {0, 2, 1}),
        makeSetting<bool>("isosurfacePreview", &M::setIsosurfacePreview, &M::isosurfacePreview, {true, false, true}),
        makeSetting<int>("vecImpMenuIndex", &M::setVecImpMenuIndex, &M::vecImpMenuIndex, {0, 2, 5}),
    };
}

// Counts the notifications of the mode it subscribes to; a count that stays put shows that a
// setter told nobody.
struct Counter : Zp5d::CSubscriber {
    int calls = 0;
    void update(Zp5d::CPublisher*) override { ++calls; }
};

// A journal whose transactions are committed under labels, so that whether a
// step was recorded shows as the label on top of the undo list.
struct Fixture {
    // Members are built in the order of declaration, so journal and owner exist before the
    // constructor hands their addresses to the mode.
    CJournal journal;
    FakeDisplayModeOwner owner;
    Counter counter;
    CDisplayMode* mode;

    Fixture() : mode(new CDisplayMode(&owner, &journal))
    {
        owner.mode = mode;
        // Subscribed once the mode is built, so the count starts at 0 with every setting at its
        // default.
        mode->subscribe(&counter);
    }
};

class DisplayModeSetter : public ::testing::TestWithParam<Setting> {
protected:
    // Each row starts from factory preferences, because a CDisplayMode takes part of its defaults
    // from them.
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
};

// Runs once per row of allSettings and walks it through the values: 1 unrecorded, 1 again, then 2
// recorded, undone and redone, and last the NaN where the row has one.
TEST_P(DisplayModeSetter, Contract)
{
    const Setting& s = GetParam();
    Fixture f;
    CDisplayMode& m = *f.mode;
    EXPECT_TRUE(s.holds(m, 0)) << "the default";

    // Not recording (as while a file or a set file loads): changed and
    // announced, but no step.
    EXPECT_TRUE(s.set(m, 1));
    EXPECT_TRUE(s.holds(m, 1));
    EXPECT_EQ(f.counter.calls, 1);
    // A commit with nothing recorded must not leave an empty step on the undo list.
    f.journal.commitTransaction("Loading");
    EXPECT_FALSE(f.journal.canUndo());

    // An equal value: false, no step, nobody told.
    f.journal.startRecording();
    EXPECT_FALSE(s.set(m, 1));
    EXPECT_EQ(f.counter.calls, 1);
    f.journal.commitTransaction("Equal");
    EXPECT_FALSE(f.journal.canUndo());

    // A change records one step that undo and redo replay without recording more.
    EXPECT_TRUE(s.set(m, 2));
    EXPECT_EQ(f.counter.calls, 2);
    f.journal.commitTransaction("Change");
    ASSERT_TRUE(f.journal.canUndo());
    f.journal.undo();
    // Undo leads to value 1, which was set before recording began, and not to the default: the
    // step keeps the value it replaced.
    EXPECT_TRUE(s.holds(m, 1));
    EXPECT_FALSE(f.journal.canUndo());
    f.journal.redo();
    EXPECT_TRUE(s.holds(m, 2));
    EXPECT_FALSE(f.journal.canRedo());
    EXPECT_EQ(f.journal.undoLabel(), "Change");

    if (s.hasNaN) {
        // A NaN never equals, so setting it again records again.
        EXPECT_TRUE(s.set(m, 3));
        EXPECT_TRUE(s.set(m, 3));
        // Both NaN steps share one transaction, so a single undo goes back past the two of them to
        // value 2.
        f.journal.commitTransaction("NaN");
        EXPECT_TRUE(s.holds(m, 3));
        f.journal.undo();
        EXPECT_TRUE(s.holds(m, 2));
        f.journal.redo();
        EXPECT_TRUE(s.holds(m, 3));
    }
}

// The table is built when the tests are registered, before any SetUp, so allSettings must not read
// preferences. Each setting's name becomes part of a test name and so has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Settings, DisplayModeSetter, ::testing::ValuesIn(allSettings()),
                         [](const ::testing::TestParamInfo<Setting>& info) { return info.param.name; });

struct DisplayMode : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    // Some tests change preferences, such as SortQuantity, that the whole process shares; putting
    // them back keeps later tests independent.
    void TearDown() override { Zp5d::Settings::resetAll(); }
};

TEST_F(DisplayMode, DefaultsOfTheCutplaneBlock)
{
    // Set to the opposite of the factory value and before the construction, so that a false flag
    // can only have come from the preference.
    Zp5d::Settings::CCutplane::instance().projectVectorQuantities().setValue(false);
    // Owner and journal may both be null; the mode is then a plain holder of settings.
    CDisplayMode m(nullptr, nullptr);
    const DisplayCutplane& c = m.cutplane();
    EXPECT_EQ(c.mode, 1);
    EXPECT_EQ(c.pan, 0.0);
    EXPECT_EQ(c.pitch, 90.0);
    EXPECT_EQ(c.elevation, 1.0);
    EXPECT_EQ(c.position, 0.0);
    EXPECT_EQ(c.points[1].x, 1.0);
    EXPECT_EQ(c.points[2].y, 1.0);
    EXPECT_FALSE(c.reverseX || c.reverseY || c.swapXY || c.shown);
    EXPECT_TRUE(c.xAxisShown && c.yAxisShown);
    EXPECT_FALSE(c.projectVectors) << "taken from the preference";
}

TEST_F(DisplayMode, ContourSettingsReportAnyChange)
{
    Fixture f;
    // A copy, so editing c leaves the mode alone until it is handed back; handed back unedited, it
    // reports no change.
    ContourSettings c = f.mode->contourSettings();
    EXPECT_FALSE(f.mode->setContourSettings(c));
    EXPECT_EQ(f.counter.calls, 0);

    // Only the last of the ten differs: still a change, and one step.
    c.autoMinLimit = false;
    f.journal.startRecording();
    EXPECT_TRUE(f.mode->setContourSettings(c));
    EXPECT_EQ(f.counter.calls, 1);
    f.journal.commitTransaction("Contours");
    f.journal.undo();
    EXPECT_TRUE(f.mode->autoMinLimit());

    ContourSettings all;
    all.dopingName = "Boron";
    all.maxImpurityValue = 18;
    all.minImpurityValue = 12;
    all.contourLimitSelectType = 2;
    all.contourMappingType = 1;
    all.contourType = 1;
    all.contourPaletteType = 5;
    all.contourNbrOfColors = 8;
    all.autoMaxLimit = false;
    all.autoMinLimit = false;
    EXPECT_TRUE(f.mode->setContourSettings(all));
    // One for autoMinLimit, one for its undo, and ten for the new record, whose fields all differ
    // from the values they replace: 12 in all. A record is thus applied field by field, with a
    // notification for each field that changes.
    EXPECT_EQ(f.counter.calls, 1 + 1 + 10);
    f.journal.commitTransaction("All");
    // Undo puts the ten back in reverse order; the result is the defaults.
    f.journal.undo();
    const ContourSettings& back = f.mode->contourSettings();
    EXPECT_EQ(back.dopingName, QString());
    EXPECT_EQ(back.contourNbrOfColors, 30);
    EXPECT_EQ(back.contourMappingType, 2);
    EXPECT_TRUE(back.autoMaxLimit);
    EXPECT_TRUE(back.autoMinLimit);
}

TEST_F(DisplayMode, AssignCopiesAllButTheProjectVectorsFlag)
{
    Fixture a;
    Fixture b;
    // Written in place through the reference that cutplane() returns: no setter runs, so this
    // block has no undo step of its own.
    b.mode->cutplane().points[1] = MPPoint3d(1, 0, 3);
    // Forced apart, so that the two flags can only still differ after assign if the flag was left
    // out of the copy.
    b.mode->cutplane().projectVectors = !a.mode->cutplane().projectVectors;
    EXPECT_TRUE(a.mode->assign(*b.mode));
    EXPECT_EQ(a.counter.calls, 1) << "a change of the cut-plane block alone notifies once";
    EXPECT_EQ(a.mode->cutplane().points[1].z, 3.0);
    EXPECT_NE(a.mode->cutplane().projectVectors, b.mode->cutplane().projectVectors);
    // The flags still differ here, yet assign returns false: the one field it does not copy does
    // not count as a difference either.
    EXPECT_FALSE(a.mode->assign(*b.mode));
    EXPECT_EQ(a.counter.calls, 1);

    // Undoable settings go through their setters (one notification each, then one more).
    b.mode->setDrawMode(3);
    b.mode->setIsosurfaceValue(2.5);
    b.mode->cutplane().reverseY = true;
    a.counter.calls = 0;
    EXPECT_TRUE(a.mode->assign(*b.mode));
    EXPECT_EQ(a.counter.calls, 3);
    EXPECT_EQ(a.mode->drawMode(), 3);
    EXPECT_EQ(a.mode->isosurfaceValue(), 2.5);
    EXPECT_TRUE(a.mode->cutplane().reverseY);
}

// What a deletion keeps must bring every field back into its own place.
void expectSameSettings(const DisplaySettings& a, const DisplaySettings& b)
{
    // Compared one by one with EXPECT, so a failure names its field and the rest are still
    // checked. A field added to DisplaySettings needs a line here, or its loss on undo goes
    // unnoticed.
    EXPECT_EQ(a.contourDisplayOn, b.contourDisplayOn);
    EXPECT_EQ(a.isosurfaceDisplayOn, b.isosurfaceDisplayOn);
    EXPECT_EQ(a.planarStructDisplayOn, b.planarStructDisplayOn);
    EXPECT_EQ(a.rayTraceDisplayOn, b.rayTraceDisplayOn);
    EXPECT_EQ(a.vectorDisplayOn, b.vectorDisplayOn);
    EXPECT_EQ(a.drawMode, b.drawMode);
    EXPECT_EQ(a.regionColorType, b.regionColorType);
    EXPECT_EQ(a.meshMode, b.meshMode);
    EXPECT_EQ(a.meshCylStart, b.meshCylStart);
    EXPECT_EQ(a.meshCylEnd, b.meshCylEnd);
    // EXPECT_EQ on a NaN fails even for identical settings, so callers must keep NaN out of the
    // floating fields.
    EXPECT_EQ(a.meshCylRadius, b.meshCylRadius);
    EXPECT_EQ(a.contour.dopingName, b.contour.dopingName);
    EXPECT_EQ(a.contour.maxImpurityValue, b.contour.maxImpurityValue);
    EXPECT_EQ(a.contour.minImpurityValue, b.contour.minImpurityValue);
    EXPECT_EQ(a.contour.contourLimitSelectType, b.contour.contourLimitSelectType);
    EXPECT_EQ(a.contour.contourMappingType, b.contour.contourMappingType);
    EXPECT_EQ(a.contour.contourType, b.contour.contourType);
    EXPECT_EQ(a.contour.contourPaletteType, b.contour.contourPaletteType);
    EXPECT_EQ(a.contour.contourNbrOfColors, b.contour.contourNbrOfColors);
    EXPECT_EQ(a.contour.autoMaxLimit, b.contour.autoMaxLimit);
    EXPECT_EQ(a.contour.autoMinLimit, b.contour.autoMinLimit);
    EXPECT_EQ(a.isosurfaceImpMenuIndex, b.isosurfaceImpMenuIndex);
    EXPECT_EQ(a.isosurfaceValue, b.isosurfaceValue);
    EXPECT_EQ(a.isosurfaceMin, b.isosurfaceMin);
    EXPECT_EQ(a.isosurfaceMax, b.isosurfaceMax);
    EXPECT_EQ(a.isosurfaceDrawMode, b.isosurfaceDrawMode);
    EXPECT_EQ(a.isosurfacePreview, b.isosurfacePreview);
    EXPECT_EQ(a.vecImpMenuIndex, b.vecImpMenuIndex);
    const DisplayCutplane& c = a.cutplane;
    const DisplayCutplane& d = b.cutplane;
    EXPECT_EQ(c.mode, d.mode);
    EXPECT_EQ(c.pan, d.pan);
    EXPECT_EQ(c.pitch, d.pitch);
    EXPECT_EQ(c.elevation, d.elevation);
    EXPECT_EQ(c.position, d.position);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.points[i].x, d.points[i].x);
        EXPECT_EQ(c.points[i].y, d.points[i].y);
        EXPECT_EQ(c.points[i].z, d.points[i].z);
    }
    EXPECT_EQ(c.reverseX, d.reverseX);
    EXPECT_EQ(c.reverseY, d.reverseY);
    EXPECT_EQ(c.swapXY, d.swapXY);
    EXPECT_EQ(c.projectVectors, d.projectVectors);
    EXPECT_EQ(c.xAxisShown, d.xAxisShown);
    EXPECT_EQ(c.yAxisShown, d.yAxisShown);
    EXPECT_EQ(c.shown, d.shown);
}

// Undo has to rebuild a deleted mode from what the deletion kept. Many fields are moved off their
// defaults first, so that a field lost on the way back shows.
TEST_F(DisplayMode, UndoOfADeletionRestoresEveryFieldInItsOwnPlace)
{
    // Two passes expose exchanged flags: reverseY stays false and swapXY is true, so a mix-up of
    // reverseX with swapXY shows while reverseX is false, and one with reverseY while it is true.
    for (bool reverseX : {false, true}) {
        CJournal journal;
        FakeDisplayModeOwner owner;
        owner.mode = new CDisplayMode(&owner, &journal);
        CDisplayMode& m = *owner.mode;
        // Nothing is recorded yet, so these changes leave no steps and the undo list will hold
        // just the two transactions committed below.
        m.setDrawMode(2);
        m.setMeshCylEnd({4, 5, 6});
        m.setDopingName("Boron");
        m.setContourNbrOfColors(9);
        m.setIsosurfaceValue(3.5);
        m.setVecImpMenuIndex(1);
        m.cutplane().mode = 4;
        m.cutplane().points[2] = MPPoint3d(7, 8, 9);
        m.cutplane().xAxisShown = false;
        m.cutplane().reverseX = reverseX;
        m.cutplane().swapXY = true;
        m.cutplane().projectVectors = false;
        m.cutplane().shown = true;
        // A copy, because m refers to the object deleted below and must not be read after that.
        const DisplaySettings before = m.settings();

        journal.startRecording();
        // A step recorded before the deletion must find the object made again.
        m.setDrawMode(1);
        journal.commitTransaction("Draw Meshed");
        // The id outlives the object: the mode that undo makes is found under the same number,
        // though its address may differ.
        const unsigned id = CDisplayMode::id(&m);
        // Destroying the mode clears the owner's pointer, takes the id out of use and, while
        // recording, leaves the deletion as a step.
        delete owner.mode;
        EXPECT_EQ(owner.mode, nullptr);
        EXPECT_EQ(CDisplayMode::find(id), nullptr);
        journal.commitTransaction("Delete");

        journal.undo();
        ASSERT_NE(owner.mode, nullptr);
        EXPECT_EQ(CDisplayMode::find(id), owner.mode);
        // The first undo remade the mode as it was when deleted, with draw mode 1; this one takes
        // the draw mode back to 2, so that it matches the copy.
        journal.undo();
        expectSameSettings(owner.mode->settings(), before);
        EXPECT_FALSE(owner.mode->cutplane().xAxisShown);
        EXPECT_EQ(owner.mode->cutplane().reverseX, reverseX);

        // Forward again in the original order: draw mode 1, then the deletion, after which neither
        // the object nor its id can be found.
        journal.redo();
        journal.redo();
        EXPECT_EQ(owner.mode, nullptr);
        EXPECT_EQ(CDisplayMode::find(id), nullptr);
        EXPECT_FALSE(journal.canRedo());
    }
}

TEST_F(DisplayMode, UndoOfACreationRemovesItAndRedoMakesItUnderItsId)
{
    CJournal journal;
    // Recording is on before the constructor runs, so the creation itself becomes the first step.
    journal.startRecording();
    FakeDisplayModeOwner owner;
    owner.mode = new CDisplayMode(&owner, &journal);
    const unsigned id = CDisplayMode::id(owner.mode);
    journal.commitTransaction("Create");
    owner.mode->setContourDisplayOn(true);
    journal.commitTransaction("Contours");

    journal.undo();
    journal.undo();
    EXPECT_EQ(owner.mode, nullptr);
    EXPECT_EQ(CDisplayMode::find(id), nullptr);
    journal.redo();
    ASSERT_NE(owner.mode, nullptr);
    EXPECT_EQ(CDisplayMode::find(id), owner.mode);
    // Redoing the creation gives a mode with its defaults; the contour switch belongs to the
    // second step, which the next redo applies to the new object.
    EXPECT_FALSE(owner.mode->isContourDisplayOn());
    journal.redo();
    EXPECT_TRUE(owner.mode->isContourDisplayOn());

    // Without an owner nothing could take it back: no creation step.
    CJournal other;
    other.startRecording();
    { CDisplayMode alone(nullptr, &other); }
    // The mode was both made and destroyed while recording, and neither end may leave a step.
    other.commitTransaction("Nothing");
    EXPECT_FALSE(other.canUndo());
}

// A geometry with only impurities, in a file order that differs from the sorted one.
std::unique_ptr<GDBStructure> impurityGeometry(std::initializer_list<const char*> names)
{
    auto g = std::make_unique<GDBStructure>();
    int32_t index = 0;
    for (const char* name : names) {
        // Each impurity gets its place in the file, 0, 1, 2, and a second number 100 higher, so a
        // test can tell which of the two a function returns.
        g->impurities.push_back(new GDBImpurity(index, 100 + index, name, QString(), false, -1));
        ++index;
    }
    // Has to follow the last push_back: impurityMenu takes sortedImpurities while SortQuantity is
    // on, and that list must cover the same entries.
    g->sortImpurityLists();
    return g;
}

TEST_F(DisplayMode, ContouredQuantityNameChecks)
{
    Fixture f;
    f.mode->validateDopingName();
    EXPECT_TRUE(f.mode->dopingName().isNull()) << "no structure";
    // -1 stands for no impurity: here for want of a structure, further down because the list is
    // empty.
    EXPECT_EQ(CDisplayMode::contouredImpurityId(*f.mode, nullptr), -1);

    auto empty = impurityGeometry({});
    f.owner.geometry = empty.get();
    f.mode->setDopingName("Boron");
    f.mode->validateDopingName();
    EXPECT_EQ(f.mode->dopingName(), "Boron") << "an empty impurity list leaves the name";
    EXPECT_EQ(CDisplayMode::contouredImpurityId(*f.mode, empty.get()), -1);

    auto g = impurityGeometry({"Potential", "Boron", "Arsenic"});
    f.owner.geometry = g.get();
    EXPECT_TRUE(f.mode->hasImpurityName("Boron"));
    EXPECT_FALSE(f.mode->hasImpurityName("Phosphorus"));
    // Boron was made with the numbers 1 and 101; the first is the one returned.
    EXPECT_EQ(CDisplayMode::contouredImpurityId(*f.mode, g.get()), 1);

    // Counted from here, the two setDopingName calls below change the name, from Boron to null and
    // from Arsenic to Phosphorus, and each notifies once; that is the + 2 at the end.
    const int calls = f.counter.calls;
    f.mode->setDopingName(QString());
    // A null name matches no impurity and is replaced by the head of the menu, which sorted by
    // name runs Arsenic, Boron, Potential.
    f.mode->validateDopingName();
    EXPECT_EQ(f.mode->dopingName(), "Arsenic") << "the first of the sorted menu";
    // The lists are not rebuilt: the preference is read at each use, so the head of the menu
    // changes from Arsenic to Potential at once.
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    f.mode->setDopingName("Phosphorus");
    f.mode->validateDopingName();
    EXPECT_EQ(f.mode->dopingName(), "Potential") << "the first in file order";
    EXPECT_EQ(f.counter.calls, calls + 2) << "validation itself notifies nobody";
    EXPECT_EQ(CDisplayMode::contouredImpurityId(*f.mode, g.get()), 0);
}

} // namespace
