// The vector set with the real journal and geometry: sampling on the grid,
// the counted box, messages, the sample cache per setter, reset, undo and
// redo of creation and of region lists, and the limits on the grid.

#include <zp3d/objects/object_vector_set.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Zp3d;

namespace {

// Supplies the scene with a journal and empty display callbacks. As the journal's owner it must be
// declared before any scene that uses it, which the fixture and the replay test both do.
class Host : public SceneHost {
public:
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }

    Zp5d::Journal::CJournal mJournal;
};

// The error sink is a plain function without a context pointer, so what it collects has to live in
// shared storage. SetUp empties the list for each test.
std::vector<QKor::Error::Status>& reports()
{
    static std::vector<QKor::Error::Status> list;
    return list;
}
void collect(const QKor::Error::Status& status) { reports().push_back(status); }

int g_samplerCalls = 0;
// Counts and then forwards to the real sampler, so the samples stay genuine while the tests can
// see whether the cache was used.
void countingSampler(VolumeVectorSamples& samples, const GDBStructure& geometry, const GDBVectorImpurity& quantity,
                     const std::vector<Point3d>& positions, double cell)
{
    ++g_samplerCalls;
    sampleVolumeVectors(samples, geometry, quantity, positions, cell);
}

// Puts a collecting error sink and a counting sampler in place of the installed ones and restores
// both afterwards. A test calls load() for the geometry and then make() for the vector set.
struct VectorSetTest : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installVectorSetObjects();
        previousSink = setGeometryErrorSink(collect);
        previousSampler = setVectorSampler(countingSampler);
        reports().clear();
        g_samplerCalls = 0;
    }
    void TearDown() override
    {
        // The scene goes first, while the sink and the sampler that its objects use are still in
        // place.
        scene.reset();
        setVectorSampler(previousSampler);
        setGeometryErrorSink(previousSink);
        Zp5d::Settings::resetAll();
    }

    // The box (0,0,0)-(2,1,1) meshed by 4 x 4 x 4 cells, E = field(x, y, z).
    void load(std::function<void(double, double, double, double*)> field, int gasSlab = 0, bool twoRegions = false)
    {
        Fixtures::CubeOptions o;
        o.size[0] = 2.0;
        o.gasSlab = gasSlab;
        o.twoRegions = twoRegions;
        o.vectors.push_back({"E", field});
        scene.reset(new Scene(&host));
        // Built before recording starts, so undo can remove a vector set but not the structure
        // under it.
        structure = new CObjectStruct(scene.get(), Fixtures::gdbCube(o).release(), journal());
        scene->displayMode()->setVectorDisplayOn(true);
        journal()->startRecording();
        journal()->commitTransaction("load");
    }
    std::vector<CObjectRegion*> regions()
    {
        std::vector<CObjectRegion*> list;
        for (CObjectMaterial* m : structure->materials())
            list.insert(list.end(), m->regions().begin(), m->regions().end());
        return list;
    }
    // Creates the set through the structure, with quantity 0 ("E") and all regions selected.
    // Creation does not sample; that waits for GetSamples(). The transaction is left open, so a
    // test that undoes must commit it first.
    CVectorSetObject* make(int nx, int ny, int nz)
    {
        QKor::Error::Status status;
        structure->setVectorSet(status, 0, nx, ny, nz, regions(), 100, 100);
        EXPECT_FALSE(status.isError());
        return static_cast<CVectorSetObject*>(structure->vectorSet());
    }
    Zp5d::Journal::CJournal* journal() { return &host.mJournal; }

    Host host;
    std::unique_ptr<Scene> scene;
    CObjectStruct* structure = nullptr;
    GeometryErrorSink previousSink = nullptr;
    VectorSampler previousSampler = nullptr;
};

// The length of the vector equals x, so magnitudes can be read straight off the sample positions.
void linearX(double x, double, double, double* v)
{
    v[0] = x;
    v[1] = 0.0;
    v[2] = 0.0;
}

} // namespace

TEST_F(VectorSetTest, SamplesAtTheCellCentresOfTheGrid)
{
    load(linearX);
    CVectorSetObject* set = make(2, 1, 1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->type(), 17);
    EXPECT_EQ(set->name(), "Vector Set");
    EXPECT_EQ(set->paletteType(), 2);
    EXPECT_EQ(set->vectorDrawMode(), 1);
    EXPECT_EQ(set->lineWidth(), 1);
    const std::vector<VectorSample>& s = set->GetSamples();
    ASSERT_EQ(s.size(), 2u);
    // Two cells over x = 0 to 2 are 1 wide, with centres at 0.5 and 1.5. The single cells in y and
    // z are centred at 0.5.
    EXPECT_DOUBLE_EQ(s[0].position[0], 0.5);
    EXPECT_DOUBLE_EQ(s[0].position[1], 0.5);
    EXPECT_DOUBLE_EQ(s[0].position[2], 0.5);
    EXPECT_DOUBLE_EQ(s[1].position[0], 1.5);
    // Magnitudes are rescaled to the range found: the smallest, 0.5, becomes 0 and the largest,
    // 1.5, becomes 1. A magnitude of 0 therefore does not mean a zero vector.
    EXPECT_FLOAT_EQ(s[0].magnitude, 0.0f);
    EXPECT_FLOAT_EQ(s[1].magnitude, 1.0f);
    // The root of 6 is the diagonal of the 2 x 1 x 1 box. The longest vector is drawn at this
    // length, about 1.837117, and the others in proportion: 0.5 / 1.5 of it is 0.612372.
    const double cell = 3.0 * std::sqrt(6.0) / 4.0;
    EXPECT_NEAR(set->volumeSampleLength(), cell, 1e-6);
    EXPECT_NEAR(s[0].vector[0], 0.612372, 1e-5);
    EXPECT_NEAR(s[1].vector[0], 1.837117, 1e-5);
    EXPECT_EQ(s[0].vector[1], 0.0);
    EXPECT_EQ(set->vectorQuantity(), "E");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(set->samplePoints().size(), 2u);
}

TEST_F(VectorSetTest, GasWidensTheBoxOnlyWhenShown)
{
    load(linearX, 2);
    CVectorSetObject* set = make(2, 1, 1);
    ASSERT_EQ(set->GetSamples().size(), 2u);
    EXPECT_DOUBLE_EQ(set->GetSamples()[1].position[0], 1.5) << "the gas slab is left out";
    // The preference alone does not drop the cached samples, and setting the same count again
    // would change nothing. Going to 1 and back to 2 forces new sampling on the same grid.
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
    set->SetNbrOfXSamples(1);
    set->SetNbrOfXSamples(2);
    ASSERT_FALSE(set->GetSamples().empty());
    // The second of two centres lies at three quarters of the box: 1.5 when it ends at x = 2, and
    // 2.25 when it ends at 3.
    EXPECT_NEAR(set->samplePoints()[1].x, 0.75 * 3.0, 1e-9) << "the box now reaches x = 3";
}

TEST_F(VectorSetTest, MessagesAndTheirCache)
{
    load([](double, double, double, double* v) { v[0] = v[1] = v[2] = 0.0; });
    CVectorSetObject* set = make(2, 2, 2);
    EXPECT_TRUE(set->GetSamples().empty());
    // Validity means that sampling ran to its end, not that there is something to draw. The
    // unknown quantity below gives an empty list that is not valid.
    EXPECT_TRUE(set->samplesValid()) << "zero vectors: empty but valid";
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(QString(reports()[0].text()), "All vector samples have zero magnitude.");
    set->GetSamples();
    EXPECT_EQ(reports().size(), 1u) << "once per sampling";

    set->SetImpurityName("Nothing");
    EXPECT_TRUE(set->GetSamples().empty());
    EXPECT_FALSE(set->samplesValid());
    EXPECT_EQ(reports().size(), 1u) << "an unknown quantity says nothing";
    EXPECT_EQ(set->vectorQuantity(), "");

    // A grid past the limit is refused before anything is allocated, and
    // said once, after the paint that asked.
    set->SetImpurityName("E");
    reports().clear();
    // No samples are requested between the three setters, so the grid is judged once, at 1000 x
    // 1000 x 1000 = 1e9 points.
    set->SetNbrOfXSamples(1000);
    set->SetNbrOfYSamples(1000);
    set->SetNbrOfZSamples(1000);
    EXPECT_TRUE(set->GetSamples().empty());
    // The refusal is cached like a result. A second paint must not queue the message again, which
    // the count of one below confirms.
    EXPECT_TRUE(set->GetSamples().empty());
    EXPECT_TRUE(reports().empty()) << "not from inside the paint";
    // The message waits in the event loop, so it reaches the sink only when events are processed.
    QCoreApplication::processEvents();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(QString(reports()[0].text()), "Cannot extract vectors due to invalid number of samples (1000,1000,1000).");
    EXPECT_TRUE(set->samplePoints().empty());
}

TEST_F(VectorSetTest, NoCountedRegionIsReportedOnceUntilAnInputChanges)
{
    Fixtures::CubeOptions o;
    o.vectors.push_back({"E", linearX});
    auto g = Fixtures::gdbCube(o);
    // Has to change before the geometry is handed to the structure object, which is why this test
    // does not use load(). With its region not counted, no box can be formed.
    g->regions[0]->materialCode = 0; // gas, hidden by the preference
    scene.reset(new Scene(&host));
    structure = new CObjectStruct(scene.get(), g.release(), journal());
    CVectorSetObject* set = make(2, 1, 1);
    EXPECT_TRUE(set->GetSamples().empty());
    // Asked twice to show that the failure is remembered: the first processEvents() delivers one
    // message, not two.
    EXPECT_TRUE(set->GetSamples().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(QString(reports()[0].text()), "Invalid structure bounding box");
    EXPECT_EQ(QString(reports()[0].title()), "Internal Error");
    // A new grid count drops the remembered failure, so the next request tries again and reports
    // again, although the cause is the same.
    set->SetNbrOfYSamples(2);
    set->GetSamples();
    QCoreApplication::processEvents();
    EXPECT_EQ(reports().size(), 2u) << "tried again after a change";
}

TEST_F(VectorSetTest, WhichSettersResample)
{
    // The cases run in order on one set and their values carry over. "regions back" relies on the
    // empty list before it, and "back to E" has to precede the grid counts, because an unknown
    // quantity does not reach the sampler.
    load(linearX);
    CVectorSetObject* set = make(2, 1, 1);
    set->GetSamples();
    ASSERT_EQ(g_samplerCalls, 1);
    CObjectRegion* first = regions()[0];
    struct Case {
        const char* what;
        std::function<bool()> change;
        bool resamples;
    } cases[] = {
        {"palette", [&] { return set->SetPaletteType(5); }, false},
        {"fixed colour", [&] { return set->SetFixedColor(Qt::darkCyan); }, true},
        {"hidden", [&] { return set->SetHidden(true); }, false},
        {"quantity", [&] { return set->SetImpurityName("F"); }, true},
        {"back to E", [&] { return set->SetImpurityName("E"); }, true},
        {"line width", [&] { return set->SetLineWidth(4); }, false},
        {"nx", [&] { return set->SetNbrOfXSamples(3); }, true},
        {"ny", [&] { return set->SetNbrOfYSamples(3); }, true},
        {"nz", [&] { return set->SetNbrOfZSamples(3); }, true},
        {"regions", [&] { return set->SetRegions({}); }, false},
        {"regions back", [&] { return set->SetRegions({first}); }, false},
        {"draw mode", [&] { return set->SetVectorDrawMode(0); }, false},
        {"length", [&] { return set->SetVectorLength(7); }, false},
        {"radius", [&] { return set->SetVectorRadius(9); }, false},
    };
    for (const Case& c : cases) {
        const int before = g_samplerCalls;
        // Cleared for each case, since setters that keep the samples must still tell the scene
        // that something needs redrawing.
        scene->setRegionsChanged(false);
        EXPECT_TRUE(c.change()) << c.what;
        EXPECT_TRUE(scene->regionsChanged()) << c.what;
        // Two requests with an expected difference of at most one show both that a change
        // resamples and that the result is then kept.
        set->GetSamples();
        set->GetSamples();
        const bool quantityKnown = set->quantityName() == "E";
        // Changing to "F" drops the cache but the quantity is not found, so the sampler is not
        // called and 0 is expected despite the flag.
        EXPECT_EQ(g_samplerCalls - before, c.resamples && quantityKnown ? 1 : 0) << c.what;
        EXPECT_FALSE(c.change()) << c.what << ": the same value again changes nothing";
    }
}

TEST_F(VectorSetTest, ResetDisplay)
{
    load(linearX);
    CVectorSetObject* set = make(2, 1, 1);
    // Closes the creation step, so the style changes and the reset become separate steps and the
    // undo below takes back just the reset.
    journal()->commitTransaction("make");
    set->setSelected(true);
    // The result reports a changed display property. The selection is cleared either way and does
    // not count.
    EXPECT_FALSE(set->ResetDisplay()) << "at the defaults";
    EXPECT_FALSE(set->isSelected());
    set->SetHidden(true);
    set->SetVectorDrawMode(0);
    set->SetLineWidth(3);
    set->SetPaletteType(6);
    set->SetFixedColor(Qt::darkGreen);
    journal()->commitTransaction("style");
    EXPECT_TRUE(set->ResetDisplay());
    journal()->commitTransaction("reset");
    EXPECT_FALSE(set->isHidden());
    EXPECT_EQ(set->vectorDrawMode(), 1);
    EXPECT_EQ(set->lineWidth(), 1);
    EXPECT_EQ(set->paletteType(), 2);
    // The default colour is read from the preference, while the other defaults checked here are
    // fixed values.
    EXPECT_EQ(set->fixedColour(), Zp5d::Settings::CProperties::instance()->vectorColor().value());
    journal()->undo();
    EXPECT_TRUE(set->isHidden());
    EXPECT_EQ(set->vectorDrawMode(), 0);
    EXPECT_EQ(set->lineWidth(), 3);
    EXPECT_EQ(set->paletteType(), 6);
    EXPECT_EQ(set->fixedColour(), QColor(Qt::darkGreen));
}

TEST_F(VectorSetTest, UndoAndRedoOfCreation)
{
    load(linearX);
    CVectorSetObject* set = make(2, 1, 1);
    journal()->commitTransaction("make");
    // Undo destroys the set, so the id is kept to recognise the one that redo builds. The pointer
    // "set" must not be used after the undo.
    const unsigned id = CVectorSetObject::id(set);
    journal()->undo();
    EXPECT_EQ(structure->vectorSet(), nullptr);
    EXPECT_EQ(CVectorSetObject::find(id), nullptr);
    // Changed between undo and redo to show that the colour is not part of the recorded creation,
    // unlike the grid, the quantity and the regions.
    Zp5d::Settings::CProperties::instance()->vectorColor().setValue(QColor(1, 2, 3));
    journal()->redo();
    auto* back = static_cast<CVectorSetObject*>(structure->vectorSet());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(CVectorSetObject::id(back), id);
    EXPECT_EQ(back->sampleCount(0), 2);
    EXPECT_EQ(back->quantityName(), "E");
    EXPECT_EQ(back->selectedRegions(), regions());
    EXPECT_EQ(back->fixedColour(), QColor(1, 2, 3)) << "made again in the preference's colour";
    EXPECT_FALSE(back->isSelected());
}

TEST_F(VectorSetTest, RegionStepsReplayByIdAndSkipRegionsGone)
{
    load(linearX, 0, true);
    CVectorSetObject* set = make(2, 1, 1);
    journal()->commitTransaction("make");
    const std::vector<CObjectRegion*> all = regions();
    ASSERT_EQ(all.size(), 2u);

    // A region of another structure, gone before the step replays.
    Host otherHost;
    Scene other(&otherHost);
    Fixtures::CubeOptions o;
    // Given no journal, so neither creating nor deleting this structure adds a step to the history
    // being tested.
    auto* otherStructure = new CObjectStruct(&other, Fixtures::gdbCube(o).release(), nullptr);
    CObjectRegion* foreign = otherStructure->materials()[0]->regions()[0];
    set->SetRegions({all[1], foreign});
    journal()->commitTransaction("regions");
    // Moves the selection off the foreign region before that region is deleted. From then on just
    // the recorded step mentions it, by id, and the set holds no pointer to it.
    set->SetRegions({all[0]});
    journal()->commitTransaction("one");
    delete otherStructure;
    journal()->undo();
    // The step being restored named two regions. The foreign id no longer resolves and is skipped,
    // which leaves all[1].
    EXPECT_EQ(set->selectedRegions(), std::vector<CObjectRegion*>{all[1]});
    journal()->undo();
    EXPECT_EQ(set->selectedRegions(), all);
    // Redo of "regions" resolves the ids afresh and skips the missing one again, so both
    // directions end at the same list.
    journal()->redo();
    EXPECT_EQ(set->selectedRegions(), std::vector<CObjectRegion*>{all[1]});
}
