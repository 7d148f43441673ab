// The slice export dialog. Its dangers: a series whose elevations or file
// names drift from what the fields show, a step rule that loops or loses the
// typed step, an export that moves the scene's own tool or records undo
// steps, and a write failure that stops the remaining slices or goes unsaid.

#include <zp3d/windows/export_slice_dialog.h>

#include <zp3d/objects/object_cutplane_tool.h>
#include <zp3d/objects/object_vector_set.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/slice/slice.h>
#include <zp3d/slice/slice_vector_field.h>

#include <structuredb/kdb_nodes.h>
#include <structuredb/kdb_structure.h>

#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp3d;

namespace {

// Drives ExportSliceDlg on a real scene with a meshed box, and checks its fields, the files it
// writes and the options it hands to new plots. The fixture cuts the box at elevation 0.25 and
// keeps that cut tool; the dialog reads the tool, and its results come back as files in a
// temporary folder, as structures passed to a callback, or as errors gathered in a list.
// openOptions is also called directly on the scene's slice, so settings can be checked without an
// export. Flags that a slice takes when it is cut need a new setCutplane before they are read.
class Host : public SceneHost {
public:
    // The interface asks for a writable journal from a const method, so the constness of the
    // member is cast away here; the host keeps ownership.
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }
    Zp5d::Journal::CJournal mJournal;
};

// Ready-made state for the dialog tests: one box of one material, one cut at elevation 0.25, and
// one undo step named "Cut" that later checks compare against.
struct ExportSliceTest : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        // Settings outlive a single test, so they go back to their defaults before anything reads
        // them, and again in TearDown.
        Zp5d::Settings::resetAll();
        installCutplaneTool();
        installSliceOperations();
        Fixtures::CubeOptions o;
        o.cells = 2;
        // A value equal to z, so every slice's values tell its elevation.
        o.scalars.push_back({"DopingConcentration", [](double, double, double z) { return z; }, false});
        // The structure is loaded before recording starts, so the load is no undo step and "Cut"
        // is the only label in the journal.
        new CObjectStruct(&scene, Fixtures::gdbCube(o).release(), &host.mJournal);
        host.mJournal.startRecording();
        CutplaneSettings s;
        s.pitch = 0.0; // the XY plane: elevation e lies at z = (e + 1) / 2
        s.method = XYPlane;
        s.position = 0.25;
        scene.setCutplane(s);
        // Closes the cut into a step of its own. Anything an export recorded later would have to
        // show up as a step after it.
        host.mJournal.commitTransaction("Cut");
        tool = dynamic_cast<CCutplaneToolObject*>(scene.cutplaneTool());
        ASSERT_NE(tool, nullptr);
        // Errors are kept by kind in a list, so a test can count them; the former sink is restored
        // in TearDown.
        previousSink = Zp5d::setReportSink([this](const QKor::Error::Status& s) { reports.push_back(s.kind()); });
        // Tests type bare file names such as "cut.str"; with the temporary folder as current
        // directory, those files land where dir.filePath looks for them.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override
    {
        Zp5d::setReportSink(previousSink);
        Zp5d::Settings::resetAll();
    }

    // Whether the file is a 2D structure with a column that holds the value at every node
    // (the z-valued quantity is constant in a plane of constant z).
    bool holdsEverywhere(const QString& path, double value)
    {
        KDBStructure s;
        // A file without nodes is refused here, because the loop below would find no mismatch in
        // it and would accept any value.
        if (!s.readFile(QFile::encodeName(path).constData()) || s.dimension() != 2 || s.KDBNodes::nodeCount() == 0)
            return false;
        // The column is found by its content, not by its name: each one is tried until one holds
        // the value at every node.
        for (int32_t c = 0; c < s.KDBNodes::columnCount(); ++c) {
            bool all = true;
            for (int32_t i = 0; i < s.KDBNodes::nodeCount() && all; ++i) {
                const KDBNode* node = s.KDBNodes::node(i);
                // A missing node or missing values count as a mismatch. The tolerance of 1e-9
                // absorbs rounding from the interpolation between mesh nodes, far below the 0.25
                // between neighbouring slices of the series test.
                all = node && node->values && std::fabs(node->values[c] - value) < 1e-9;
            }
            if (all)
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    // Declared before the scene, which holds its address: members are destroyed in reverse order,
    // so the scene goes while the host and its journal still exist.
    Host host;
    Scene scene{&host};
    // Borrowed from the scene, never deleted here.
    CCutplaneToolObject* tool = nullptr;
    std::vector<int> reports;
    Zp5d::ReportSink previousSink;
};

// Acts as a user who types and leaves the field. setText alone does not emit editingFinished, so
// the signal is sent by hand to make the dialog take the text.
void edit(QLineEdit* field, const QString& text)
{
    field->setText(text);
    Q_EMIT field->editingFinished();
}

} // namespace

TEST_F(ExportSliceTest, DefaultsAndTheEnablingRules)
{
    ExportSliceDlg dialog(nullptr, *tool);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Slice"));
    EXPECT_EQ(dialog.m_pExportToComboBox->currentIndex(), 0);
    EXPECT_FALSE(dialog.m_pFileNameLineEdit->isEnabled()) << "New Plot needs no file name";
    EXPECT_EQ(dialog.m_pOriginLineEdit->text(), QStringLiteral("0.25"));
    // Sliders work in whole numbers at 10000 per unit of elevation, so 0.25 stands at 2500 and the
    // ends -1 and 1 at -10000 and 10000.
    EXPECT_EQ(dialog.m_pOriginSlider->value(), 2500);
    EXPECT_TRUE(dialog.m_pOriginSlider->isEnabled());
    // With one slice the origin is in use and the range is not; three slices below turn this
    // round.
    EXPECT_FALSE(dialog.m_pMinSlider->isEnabled());
    dialog.m_pExportToComboBox->setCurrentIndex(1);
    EXPECT_TRUE(dialog.m_pBrowsePushButton->isEnabled());
    dialog.m_pSlicesSpinBox->setValue(3);
    EXPECT_FALSE(dialog.m_pOriginSlider->isEnabled());
    EXPECT_TRUE(dialog.m_pMaxLineEdit->isEnabled());
    // Two conditions decide this field: more than one slice, and Auto off. The first holds here,
    // the second only after the box is cleared.
    EXPECT_FALSE(dialog.m_pStepLineEdit->isEnabled()) << "Auto computes the step";
    dialog.m_pAutoCheckBox->setChecked(false);
    EXPECT_TRUE(dialog.m_pStepLineEdit->isEnabled());
}

TEST_F(ExportSliceTest, TheStepRule)
{
    ExportSliceDlg dialog(nullptr, *tool);
    dialog.m_pSlicesSpinBox->setValue(3);
    // The range runs from -1 to 1 by default and both ends get a slice, so the step is 2 / (slices
    // - 1): 2 / 2 = 1 for three slices, 2 / 3 = 0.666667 for four.
    EXPECT_EQ(dialog.m_pStepLineEdit->text(), QStringLiteral("1"));
    dialog.m_pSlicesSpinBox->setValue(4);
    EXPECT_EQ(dialog.m_pStepLineEdit->text(), QStringLiteral("0.666667"));

    // With Auto off the rule runs the other way: the typed step sets the number of slices.
    dialog.m_pAutoCheckBox->setChecked(false);
    struct Case {
        const char* step;
        int slices;
        const char* shown;
    };
    // 0.3 fits six times into 2, which gives seven slices, and it stays as typed although an even
    // spread would need 0.333333. 0.001 would need 2001 slices; the count stops at 100 and the
    // step becomes 2 / 99 = 0.020202. A negative step falls back to a single slice and step 0. The
    // cases share one dialog, so each starts from what the last one left.
    for (const Case& c : {Case{"0.3", 7, "0.3"}, Case{"0.001", 100, "0.020202"}, Case{"-2", 1, "0"}}) {
        edit(dialog.m_pStepLineEdit, QString::fromLatin1(c.step));
        EXPECT_EQ(dialog.m_pSlicesSpinBox->value(), c.slices) << c.step;
        EXPECT_EQ(dialog.m_pStepLineEdit->text(), QString::fromLatin1(c.shown)) << c.step;
    }

    // A typed value beyond the range moves the slider to its end; the field keeps it.
    edit(dialog.m_pMinLineEdit, QStringLiteral("2"));
    EXPECT_EQ(dialog.m_pMinSlider->value(), 10000);
    EXPECT_EQ(dialog.m_pMinLineEdit->text(), QStringLiteral("2"));
    // Sent by hand because it is the signal of a user's drag; -5000 / 10000 gives -0.5 in the
    // field.
    Q_EMIT dialog.m_pMaxSlider->sliderMoved(-5000);
    EXPECT_EQ(dialog.m_pMaxLineEdit->text(), QStringLiteral("-0.5"));
}

TEST_F(ExportSliceTest, ASeriesOfFilesAtTheirElevationsWithoutTouchingTheScene)
{
    ExportSliceDlg dialog(nullptr, *tool);
    dialog.m_pExportToComboBox->setCurrentIndex(1);
    dialog.m_pFileNameLineEdit->setText(QStringLiteral("cut.str"));
    dialog.m_pSlicesSpinBox->setValue(5);
    // Guards the elevations expected below: 2 / 4 = 0.5, so the five slices lie at -1, -0.5, 0,
    // 0.5 and 1.
    ASSERT_EQ(dialog.m_pStepLineEdit->text(), QStringLiteral("0.5"));
    // Taken before the export and compared exactly afterwards: a tool that was moved and put back
    // with a rounding difference would fail too.
    const double before[2] = {tool->settings().position, tool->centre().z};
    dialog.exportSlices();
    for (int i = 0; i < 5; ++i) {
        // In a series the ending is taken off and the index, counted from 0, goes in front of it:
        // cut_0.str to cut_4.str.
        const QString path = dir.filePath(QStringLiteral("cut_%1.str").arg(i));
        ASSERT_TRUE(QFile::exists(path)) << i;
        // Elevation -1 + 0.5 * i lies at z = 0.25 * i, so the first and last slice are the faces z
        // = 0 and z = 1 of the box, which must still give a filled plane.
        EXPECT_TRUE(holdsEverywhere(path, 0.25 * i)) << "elevation " << -1 + 0.5 * i;
    }
    EXPECT_EQ(tool->settings().position, before[0]) << "the scene's tool stays where it was";
    EXPECT_EQ(tool->centre().z, before[1]);
    // Had the export recorded anything, this commit would close it into a step called "export" and
    // the label below would change.
    host.mJournal.commitTransaction("export");
    EXPECT_EQ(host.mJournal.undoLabel(), QStringLiteral("Cut")) << "nothing recorded";
    EXPECT_TRUE(reports.empty());

    // One slice: the base name with ".str" once; a name ending in ".STR" is kept whole.
    dialog.m_pSlicesSpinBox->setValue(1);
    // The ending is matched by case: ".STR" is not taken for ".str", so a second ending is added.
    // A single slice gets no index.
    dialog.m_pFileNameLineEdit->setText(QStringLiteral("one.STR"));
    dialog.exportSlices();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("one.STR.str"))));
    // A single slice uses the origin, not the range: (0.25 + 1) / 2 = 0.625.
    EXPECT_TRUE(holdsEverywhere(dir.filePath(QStringLiteral("one.STR.str")), 0.625));
}

TEST_F(ExportSliceTest, NewPlotsAndAFolderThatCannotBeWritten)
{
    // The callback receives ownership of each structure. The list is declared before the dialog,
    // so it outlives the dialog that holds a reference to it.
    std::vector<std::unique_ptr<KDBStructure>> opened;
    ExportSliceDlg dialog(nullptr, *tool, [&](KDBStructure* s, const Zp5d::StructureOpenOptions&) {
        opened.emplace_back(s);
        return true;
    });
    // Entry 2 does both, writing the file and opening the plot, so a failed write can be told
    // apart from a failed plot.
    dialog.m_pExportToComboBox->setCurrentIndex(2);
    dialog.m_pFileNameLineEdit->setText(QStringLiteral("/nonexistent-folder/cut"));
    dialog.m_pSlicesSpinBox->setValue(2);
    dialog.exportSlices();
    EXPECT_EQ(reports.size(), 2u) << "each unwritable slice is reported and the series goes on";
    EXPECT_EQ(opened.size(), 2u) << "the plots still open";
}

// Materials the view leaves out of its contours (an oxide beside the
// silicon) are not contoured in the new plot either: the plot is told the
// materials that are, by code.
TEST(ExportSliceMaterials, TheContouredMaterialsGoWithTheNewPlot)
{
    // This test needs a box with two materials, so it builds its own scene instead of using the
    // fixture and has to do the same setup in the same order.
    Zp5d::Settings::createAll();
    Zp5d::Settings::resetAll();
    installCutplaneTool();
    installSliceOperations();
    Host host;
    Scene scene{&host};
    Fixtures::CubeOptions o;
    o.cells = 2;
    o.twoRegions = true;
    o.scalars.push_back({"DopingConcentration", [](double x, double, double) { return x; }, false});
    auto* structure = new CObjectStruct(&scene, Fixtures::gdbCube(o).release(), &host.mJournal);
    // Keeps the setup and the flag changes below out of the journal for as long as it lives; it is
    // declared after the host, so it ends before the journal does.
    Zp5d::Journal::CRecordingPause pause(&host.mJournal);
    CutplaneSettings s;
    s.pitch = 0.0;
    s.method = XYPlane;
    s.position = 0.25;
    scene.setCutplane(s);
    auto* tool = dynamic_cast<CCutplaneToolObject*>(scene.cutplaneTool());
    ASSERT_NE(tool, nullptr);
    CDisplayMode* mode = scene.displayMode();
    // Contours must be on and name a quantity the slice carries, otherwise hasContour would be
    // false for reasons other than the material flags.
    mode->setContourDisplayOn(true);
    mode->setDopingName(QStringLiteral("DopingConcentration"));

    const std::vector<CObjectMaterial*>& materials = structure->materials();
    // The loop below indexes materials 0 and 1 directly.
    ASSERT_GE(materials.size(), 2u);
    // Codes are named only when some materials are contoured and others are not. With all
    // contoured the list stays empty, and with none there is no contour block at all.
    const struct {
        const char* name;
        std::vector<bool> contoured;
        bool hasContour;
        bool named;
    } cases[] = {
        {"all contoured", {true, true}, true, false},
        {"only the first", {true, false}, true, true},
        {"only the second", {false, true}, true, true},
        {"none", {false, false}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> expected;
        for (size_t i = 0; i < 2; ++i) {
            materials[i]->setContoured(c.contoured[i]);
            if (c.contoured[i] && materials[i]->geometryMaterial())
                expected.push_back(materials[i]->geometryMaterial()->materialCode);
        }
        scene.setCutplane(s); // the slice takes the flags when it is cut
        // The slice is fetched anew in each pass, since the cut just made may have put another one
        // in its place.
        ASSERT_NE(scene.slice(), nullptr);
        const Zp5d::StructureOpenOptions options = ExportSliceDlg::openOptions(*scene.slice(), *tool);
        EXPECT_EQ(options.hasContour, c.hasContour);
        EXPECT_EQ(options.contour.materialCodes, c.named ? expected : std::vector<int>());
    }
    Zp5d::Settings::resetAll();
}

TEST_F(ExportSliceTest, NewPlotsTakeOverTheViewsDisplaySettings)
{
    // This is the slice cut in SetUp. It is not cut again here: the display settings are read from
    // the mode whenever openOptions is called.
    Slice* slice = scene.slice();
    ASSERT_NE(slice, nullptr);
    CDisplayMode* mode = scene.displayMode();
    ASSERT_NE(mode, nullptr);
    Zp5d::Journal::CRecordingPause pause(&host.mJournal);

    // Draw modes 1 to 4 pass, anything else becomes 0; only colour type 1 colours regions.
    struct Case {
        int drawMode;
        int colourType;
        int expectedDrawMode;
        bool colouring;
    };
    // Draw modes 1 and 4 are the ends of the accepted range and 0 and 5 lie just outside; colour
    // types 0 and 2 lie on either side of the one that colours.
    for (const Case& c : {Case{0, 0, 0, false}, Case{1, 1, 1, true}, Case{4, 2, 4, false}, Case{5, 1, 0, true}}) {
        mode->setDrawMode(c.drawMode);
        mode->setRegionColorType(c.colourType);
        const Zp5d::StructureOpenOptions o = ExportSliceDlg::openOptions(*slice, *tool);
        EXPECT_EQ(o.drawMode, c.expectedDrawMode) << c.drawMode;
        EXPECT_EQ(o.regionColouring, c.colouring) << c.colourType;
    }

    // The contour block only while the view shows contours.
    mode->setContourDisplayOn(false);
    EXPECT_FALSE(ExportSliceDlg::openOptions(*slice, *tool).hasContour);
    mode->setContourDisplayOn(true);
    mode->setDopingName(QStringLiteral("DopingConcentration"));
    mode->setContourType(1);
    mode->setContourNbrOfColors(12);
    // Below the quantity's own maximum of 1, so the check shows that the view's limit is passed on
    // and not the range of the data.
    mode->setMaxImpurityValue(0.75);
    const Zp5d::StructureOpenOptions o = ExportSliceDlg::openOptions(*slice, *tool);
    EXPECT_TRUE(o.hasContour);
    EXPECT_EQ(o.contour.quantity, QStringLiteral("DopingConcentration"));
    EXPECT_EQ(o.contour.contourType, 1);
    EXPECT_EQ(o.contour.colourCount, 12);
    EXPECT_DOUBLE_EQ(o.contour.upperLimit, 0.75);
    EXPECT_FALSE(o.hasVectors) << "no vector part in the slice";
    EXPECT_TRUE(o.contour.materialCodes.empty()) << "every material contoured: none named";
    // A view that contours none of the slice's materials shows no contour.
    ASSERT_EQ(slice->materialParts.size(), 1u);
    // Set on the slice's own part, so no new cut is needed; it is put back because the series
    // below expects a contour block.
    slice->materialParts[0]->contoured = false;
    EXPECT_FALSE(ExportSliceDlg::openOptions(*slice, *tool).hasContour);
    slice->materialParts[0]->contoured = true;

    // Every plot of a series gets them.
    std::vector<Zp5d::StructureOpenOptions> given;
    ExportSliceDlg dialog(nullptr, *tool, [&](KDBStructure* s, const Zp5d::StructureOpenOptions& options) {
        // The structure belongs to the callback and only the options matter here, so it is freed
        // at once.
        delete s;
        given.push_back(options);
        return true;
    });
    // The target is still the default, New Plot, so three plots open and no file is written.
    dialog.m_pSlicesSpinBox->setValue(3);
    dialog.exportSlices();
    ASSERT_EQ(given.size(), 3u);
    for (const Zp5d::StructureOpenOptions& g : given)
        EXPECT_EQ(g.contour.colourCount, 12);
}

TEST(ExportSliceOptions, TheVectorBlockNamesTheCoveredRegionsInStructureOrder)
{
    Zp5d::Settings::createAll();
    Zp5d::Settings::resetAll();
    installCutplaneTool();
    installSliceOperations();
    // The vector set made below comes from these objects, so they are installed before the
    // structure is loaded.
    installVectorSetObjects();
    Host host;
    Scene scene(&host);
    Fixtures::CubeOptions o;
    o.cells = 2;
    o.twoRegions = true;
    o.vectors.push_back({"Field", [](double, double, double, double out[3]) {
                             out[0] = 1.0;
                             out[1] = 0.0;
                             out[2] = 0.0;
                         }});
    auto* structure = new CObjectStruct(&scene, Fixtures::gdbCube(o).release(), &host.mJournal);
    // Collected material by material; this is the structure's order, with "left" first and "right"
    // second, that the block must keep.
    std::vector<CObjectRegion*> regions;
    for (CObjectMaterial* material : structure->materials())
        for (CObjectRegion* region : material->regions())
            regions.push_back(region);
    ASSERT_EQ(regions.size(), 2u);
    QKor::Error::Status status;
    // Chosen in the other order: the block follows the structure's order.
    structure->setVectorSet(status, 0, 2, 2, 2, {regions[1], regions[0]}, 0.1, 0.2);
    ASSERT_NE(structure->vectorSet(), nullptr);
    // The block depends on this switch as well as on the slice's vector field, as the last check
    // shows.
    scene.displayMode()->setVectorDisplayOn(true);
    CutplaneSettings s;
    s.pitch = 0.0;
    s.method = XYPlane;
    // Elevation 0 is z = 0.5, halfway up the box, so the plane passes through both regions.
    s.position = 0.0;
    s.vectorComponents = 0;
    scene.setCutplane(s);
    ASSERT_NE(scene.slice(), nullptr);
    ASSERT_NE(scene.slice()->vectorField, nullptr);
    auto* tool = dynamic_cast<CCutplaneToolObject*>(scene.cutplaneTool());
    ASSERT_NE(tool, nullptr);

    Zp5d::StructureOpenOptions options = ExportSliceDlg::openOptions(*scene.slice(), *tool);
    EXPECT_TRUE(options.hasVectors);
    EXPECT_EQ(options.vectors.quantity, QStringLiteral("Field"));
    EXPECT_EQ(options.vectors.regions, QStringList({QStringLiteral("left"), QStringLiteral("right")}));
    // Compared with the slice's own field rather than fixed numbers: the plot must draw the same
    // two components as the slice.
    EXPECT_EQ(options.vectors.values[0], scene.slice()->vectorField->firstComponent);
    EXPECT_EQ(options.vectors.values[1], scene.slice()->vectorField->secondComponent);
    EXPECT_EQ(options.vectors.values[4], 0);

    // Only the covered regions; none while the view hides vectors.
    structure->setVectorSet(status, 0, 2, 2, 2, {regions[1]}, 0.1, 0.2);
    // The vector field belongs to the slice, so a changed vector set shows up only after a new
    // cut.
    scene.setCutplane(s);
    ASSERT_NE(scene.slice(), nullptr);
    options = ExportSliceDlg::openOptions(*scene.slice(), *tool);
    EXPECT_EQ(options.vectors.regions, QStringList({QStringLiteral("right")}));
    // No new cut here: the switch is read when the options are made, so it takes effect on the
    // existing slice.
    scene.displayMode()->setVectorDisplayOn(false);
    EXPECT_FALSE(ExportSliceDlg::openOptions(*scene.slice(), *tool).hasVectors);
    // No fixture cleans up after this test, so it restores the settings itself for the tests that
    // follow.
    Zp5d::Settings::resetAll();
}
