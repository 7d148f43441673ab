// The cut-plane window on a real 3D view of a meshed box whose one quantity
// equals z: opened through the Tools action, driven through its controls, and
// bound, rebound and unbound. What matters: the plane the scene cuts is the
// one the controls say (the slice's values tell where it lies), the window's
// own changes never echo into second cuts, the display mode keeps what the
// window shows, nothing reaches the undo journal, and a closed or another
// view is never moved or touched.

#include <zp3d/cutplanewin/cutplane_window.h>

#include <zp3d/windows/export_slice_dialog.h>

#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/objects/object_cutplane_tool.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view_actions.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/slice/slice.h>

#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <framework/errors/reporter.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/settings.h>
#include <framework/testsupport/widget_test_start.h>
#include <framework/views/viewwatch.h>

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// A flat view that records what the window asks of it.
class RecordingPreview : public QWidget, public CutplanePreview {
public:
    explicit RecordingPreview(QWidget* parent) : QWidget(parent) {}
    QWidget* widget() override { return this; }
    void copyDisplaySettings(const CDisplayMode&) override { ++settingsCopies; }
    // Keeps the latest pair and counts the calls. The tests read the count as the number of cuts,
    // and a null pair as a plane that was taken away.
    void setSlice(Slice* s, CObjectCutplaneTool* t) override
    {
        slice = s;
        tool = t;
        ++sliceCalls;
    }
    void repaint() override { ++repaints; }

    // Borrowed from the scene and never deleted here; the tests compare these pointers with the
    // scene's own.
    Slice* slice = nullptr;
    CObjectCutplaneTool* tool = nullptr;
    int settingsCopies = 0;
    int sliceCalls = 0;
    int repaints = 0;
};

// The box is 1 by 2 by 4, so each axis has a range of its own.
constexpr double kBox[3] = {1.0, 2.0, 4.0};

// Replaces the process-wide hooks the window works through (preview maker, services, report sink)
// with ones that record into these members, so a test can drive the window and then read what it
// asked for. Each test gets a fresh fixture, with the settings back at their defaults.
struct CutplaneWindowTest : ::testing::Test {
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    View* current = nullptr;
    // The views passed to the selectView service, in the order of the calls.
    std::vector<View*> selected;
    // One entry for each plot asked for: the view it came from and the options it would open with.
    std::vector<std::pair<View*, Zp5d::StructureOpenOptions>> plots;
    // Titles of the reported errors, collected here instead of reaching the former sink.
    std::vector<QString> reports;
    CutplaneUtilWin::Services previousServices;
    Zp5d::ReportSink previousSink;
    RecordingPreview* preview = nullptr; // the flat view of the window made last

    void SetUp() override
    {
        // Set before a window is opened, since the window takes its flat view from the maker. The
        // fixture keeps a bare pointer to the new preview, which belongs to its Qt parent.
        setCutplanePreviewMaker([this](QWidget* parent) {
            preview = new RecordingPreview(parent);
            return preview;
        });
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installCutplaneTool();
        installSliceOperations();
        installCutplaneWindow();
        CutplaneUtilWin::Services s;
        s.currentView = [this] { return current; };
        s.selectView = [this](View* v) { selected.push_back(v); };
        s.openPlot = [this](View* v, KDBStructure* structure, const Zp5d::StructureOpenOptions& options) {
            plots.push_back({v, options});
            // The service is handed the structure to keep, so the recorder frees it after noting
            // the options.
            delete structure;
            return true;
        };
        previousServices = CutplaneUtilWin::setServices(s);
        previousSink = Zp5d::setReportSink(
            [this](const QKor::Error::Status& st) { reports.push_back(QString::fromUtf8(st.title())); });
    }
    void TearDown() override
    {
        // The sink, the services and the maker set by SetUp all captured this fixture, so each is
        // replaced before the fixture is destroyed; a later call would otherwise reach a dead
        // object.
        Zp5d::setReportSink(previousSink);
        CutplaneUtilWin::setServices(previousServices);
        setCutplanePreviewMaker(CutplanePreviewMaker());
        Zp5d::Settings::resetAll();
    }

    // A view holding one meshed box, its sides multiplied by scale. The Height quantity equals z,
    // so the range of values on a slice tells at which heights the plane lies.
    std::unique_ptr<View> cubeView(double scale = 1.0)
    {
        auto view = std::make_unique<View>(&manager, 400, 300);
        Fixtures::CubeOptions o;
        o.cells = 2;
        for (int i = 0; i < 3; ++i)
            o.size[i] = kBox[i] * scale;
        o.scalars.push_back({"Height", [](double, double, double z) { return z; }, false});
        auto* structure = new CObjectStruct(view->scene(), Fixtures::gdbCube(o).release(), view->journal());
        view->scene()->displayMode()->resetForStructure(*structure);
        // Adding the structure and resetting the display mode come before recording, so a later
        // canUndo can be true only through what the test does with the window.
        view->journal()->startRecording();
        return view;
    }

    // Tools > Cut Plane on the view, which becomes the current one.
    CutplaneUtilWin* open(View& view)
    {
        // Set before the action fires, so a window that asks the currentView service while opening
        // gets this view.
        current = &view;
        view.triggerAction(Action::ToolsCutPlane, true);
        return dynamic_cast<CutplaneUtilWin*>(ToolWindows::instance()->window(CutplaneWindow));
    }

    // A reference to the display mode's live plane: tests read what the window wrote there and
    // also change it before a refresh.
    static DisplayCutplane& stored(View& view) { return view.scene()->displayMode()->cutplane(); }

    // The range of the z-valued quantity over the scene's slice.
    static std::pair<double, double> sliceRange(View& view)
    {
        Slice* slice = view.scene()->slice();
        // NaN makes an EXPECT_NEAR fail, so a missing slice or quantity cannot pass for a cut at
        // height 0.
        if (!slice)
            return {NAN, NAN};
        for (size_t q = 0; q < slice->planar->quantities.size(); ++q)
            if (slice->planar->quantities[q]->name == QStringLiteral("Height"))
                return slice->valueRange(int(q));
        return {NAN, NAN};
    }

    static void type(QLineEdit* edit, const QString& text)
    {
        // setText emits textChanged but not editingFinished, so the end of the edit is signalled
        // by hand, as Enter would do.
        edit->setText(text);
        Q_EMIT edit->editingFinished();
    }

    // Drags the slider's handle to a position and lets it go.
    static void drag(QSlider* slider, int position, bool release)
    {
        // While the handle is down, a new position is announced by sliderMoved and value() stays
        // behind unless tracking is on. Letting go commits the position to the value, which is
        // what distinguishes a drag in progress from a finished one.
        slider->setSliderDown(true);
        slider->setSliderPosition(position);
        if (release)
            slider->setSliderDown(false);
    }
};

TEST_F(CutplaneWindowTest, TheToolsActionOpensTheFormAndCutsTheStoredPlane)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->objectName(), QStringLiteral("CutplaneDlg"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cutplane View"));
    EXPECT_FALSE(w->isModal());
    EXPECT_GE(w->m_pPreviewFrame->minimumWidth(), 300);
    EXPECT_GE(w->m_pPreviewFrame->minimumHeight(), 250);
    ASSERT_NE(w->m_pPreviewFrame->layout(), nullptr);
    EXPECT_EQ(w->m_pTabWidget->tabText(0), QStringLiteral("Coordinate Planes"));
    EXPECT_EQ(w->m_pTabWidget->tabText(1), QStringLiteral("Pan/Pitch/Elevation"));
    EXPECT_EQ(w->m_pTabWidget->tabText(2), QStringLiteral("3-Points"));
    ASSERT_EQ(w->m_pVectorComponentsComboBox->count(), 3);
    EXPECT_EQ(w->m_pVectorComponentsComboBox->itemText(2), QStringLiteral("YZ"));
    EXPECT_EQ(w->m_pExportPushButton->text(), QStringLiteral("Slic&e..."));
    EXPECT_NE(w->findChild<QLineEdit*>(QStringLiteral("m_pPoint3ZLineEdit")), nullptr);
    EXPECT_NE(w->findChild<CDoubleSlider*>(QStringLiteral("m_pPlanePositionSlider")), nullptr);
    EXPECT_EQ(w->m_pPositionLabel->buddy(), w->m_pPlanePositionLineEdit);

    // The display mode's default plane: X-Z through the middle of y.
    EXPECT_TRUE(stored(*view).shown);
    // An X-Z plane moves along y, where the box measures 2, so the labels read 0 and 2 and the
    // middle is 1.
    EXPECT_TRUE(w->m_pXZPlaneRadioButton->isChecked());
    EXPECT_EQ(w->m_pPositionMinLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(w->m_pPositionMaxLabel->text(), QStringLiteral("2"));
    EXPECT_EQ(w->m_pPlanePositionLineEdit->text(), QStringLiteral("1"));
    ASSERT_NE(view->scene()->cutplaneTool(), nullptr);
    ASSERT_NE(view->scene()->slice(), nullptr);
    const auto range = sliceRange(*view);
    EXPECT_NEAR(range.first, 0.0, 1e-9) << "an X-Z plane meets every height";
    EXPECT_NEAR(range.second, 4.0, 1e-9);
    EXPECT_TRUE(w->m_pExportPushButton->isEnabled());
    EXPECT_TRUE(view->isActionChecked(Action::ToolsCutPlane));
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, AnXYPlaneAtATypedPositionCutsAtThatHeight)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    w->m_pXYPlaneRadioButton->click();
    EXPECT_EQ(w->m_pPositionMaxLabel->text(), QStringLiteral("4")) << "the X-Y plane moves along z";
    type(w->m_pPlanePositionLineEdit, QStringLiteral("0.25"));
    EXPECT_EQ(stored(*view).mode, int(XYPlane));
    // Exact equality holds because 0.25 lies on a slider step: 4 / 10000 = 0.0004 a step, and 625
    // steps make 0.25.
    EXPECT_DOUBLE_EQ(stored(*view).position, 0.25);
    // 2 * 0.25 / 4 - 1 = -0.875.
    EXPECT_NEAR(stored(*view).elevation, -0.875, 1e-12);
    EXPECT_DOUBLE_EQ(stored(*view).pitch, 0.0);
    auto range = sliceRange(*view);
    EXPECT_NEAR(range.first, 0.25, 1e-4);
    EXPECT_NEAR(range.second, 0.25, 1e-4);

    // Turning the axes leaves the plane where it is.
    w->m_pReverseXCheckBox->click();
    EXPECT_TRUE(stored(*view).reverseX);
    // The switch has to reach both the stored plane, which outlives the tool, and the tool that is
    // cutting now.
    EXPECT_TRUE(view->scene()->cutplaneTool()->settings().reverseX);
    range = sliceRange(*view);
    EXPECT_NEAR(range.first, 0.25, 1e-4);
    EXPECT_NEAR(range.second, 0.25, 1e-4);
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, TypedValuesAreClampedAndSnappedButTheTextStays)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    w->m_pTabWidget->setCurrentIndex(1);
    EXPECT_EQ(stored(*view).mode, int(PanPitchElevation));
    type(w->m_pElevationLineEdit, QStringLiteral("0"));
    type(w->m_pPanLineEdit, QStringLiteral("400"));
    // 400 is clamped to the slider's end. The stored plane, the tool and the slider take 360,
    // while the edit keeps what was typed.
    EXPECT_DOUBLE_EQ(stored(*view).pan, 360.0);
    EXPECT_DOUBLE_EQ(view->scene()->cutplaneTool()->settings().pan, 360.0);
    EXPECT_EQ(w->m_pPanSlider->value(), w->m_pPanSlider->maximum());
    EXPECT_EQ(w->m_pPanLineEdit->text(), QStringLiteral("400"));

    // A value within the tolerance of the stored one cuts nothing anew.
    const int cuts = preview->sliceCalls;
    type(w->m_pPanLineEdit, QStringLiteral("360.0000000001"));
    EXPECT_EQ(preview->sliceCalls, cuts);
    type(w->m_pPitchLineEdit, QStringLiteral("45"));
    EXPECT_EQ(preview->sliceCalls, cuts + 1) << "one change, one cut";
    EXPECT_DOUBLE_EQ(stored(*view).pitch, 45.0);

    type(w->m_pElevationLineEdit, QStringLiteral("-7"));
    // Elevation ends at -1, so -7 is stored as -1 although the edit goes on showing -7.
    EXPECT_DOUBLE_EQ(stored(*view).elevation, -1.0);
    EXPECT_EQ(w->m_pElevationLineEdit->text(), QStringLiteral("-7"));
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, PositionSliderEndsAndReclickingRecentres)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    w->m_pXYPlaneRadioButton->click();
    // The last step is the far end of the range: z = 4 of 0..4, elevation 2 * 4 / 4 - 1 = 1.
    drag(w->m_pPlanePositionSlider, CDoubleSlider::kSteps, true);
    EXPECT_DOUBLE_EQ(stored(*view).elevation, 1.0);
    EXPECT_DOUBLE_EQ(stored(*view).position, 4.0);
    EXPECT_EQ(w->m_pPlanePositionLineEdit->text(), QStringLiteral("4"));

    w->m_pXZPlaneRadioButton->click();
    drag(w->m_pPlanePositionSlider, CDoubleSlider::kSteps, true);
    // The end of y, 2 of 0..2, gives 1 before the sign is turned.
    EXPECT_DOUBLE_EQ(stored(*view).elevation, -1.0) << "X-Z and Y-Z planes count the other way";
    EXPECT_DOUBLE_EQ(stored(*view).position, 2.0);

    // A radio button that is already checked emits no toggled signal when clicked, so the
    // recentring cannot come from a toggle. The middle of 0..2 is 1, at elevation 0.
    w->m_pXZPlaneRadioButton->click();
    EXPECT_EQ(w->m_pPlanePositionLineEdit->text(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stored(*view).position, 1.0);
    EXPECT_DOUBLE_EQ(stored(*view).elevation, 0.0);

    const int cuts = preview->sliceCalls;
    // This one click changes the range, the position and the pan, each with controls of its own,
    // and still has to end in a single cut.
    w->m_pYZPlaneRadioButton->click();
    EXPECT_EQ(preview->sliceCalls, cuts + 1) << "the window's own changes trigger no second cut";
    EXPECT_EQ(w->m_pPositionMaxLabel->text(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stored(*view).pan, 90.0);
    // The Y-Z plane moves along x, where the box measures 1, so its middle is 0.5.
    EXPECT_DOUBLE_EQ(stored(*view).position, 0.5);
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, VectorComponentsFollowProjectionAndPlane)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    // The preferences are one shared object, so this reference sees what the window writes to
    // them.
    auto& prefs = Zp5d::Settings::CCutplane::instance();
    // One box feeds three places: the preference, the stored plane and the tool.
    w->m_pProjectVectorsCheckBox->setChecked(false);
    EXPECT_FALSE(prefs.projectVectorQuantities().value());
    EXPECT_FALSE(stored(*view).projectVectors);
    EXPECT_TRUE(w->m_pVectorComponentsComboBox->isEnabled());
    // With projection off, the pair of components follows the chosen plane; the tool is given the
    // index of the pair in the box, 2 for YZ.
    w->m_pYZPlaneRadioButton->click();
    EXPECT_EQ(w->m_pVectorComponentsComboBox->currentText(), QStringLiteral("YZ"));
    EXPECT_EQ(view->scene()->cutplaneTool()->settings().vectorComponents, 2);
    w->m_pXZPlaneRadioButton->click();
    EXPECT_EQ(w->m_pVectorComponentsComboBox->currentText(), QStringLiteral("XZ"));

    // Projecting puts the choice back to the first pair and locks the box, although the X-Z plane
    // is still selected.
    w->m_pProjectVectorsCheckBox->setChecked(true);
    EXPECT_TRUE(prefs.projectVectorQuantities().value());
    EXPECT_TRUE(stored(*view).projectVectors);
    EXPECT_EQ(w->m_pVectorComponentsComboBox->currentText(), QStringLiteral("XY"));
    EXPECT_FALSE(w->m_pVectorComponentsComboBox->isEnabled());
    EXPECT_EQ(view->scene()->cutplaneTool()->settings().vectorComponents, 0);
    EXPECT_TRUE(view->scene()->cutplaneTool()->settings().projectVectors);
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, InteractiveDragIsOneSharedSwitch)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    // This local hides the fixture's drag helper, hence the qualified calls to it further down.
    auto& drag = Zp5d::Settings::CCutplane::instance().interactiveDrag();
    ASSERT_FALSE(drag.value());
    EXPECT_FALSE(w->m_pPanSlider->hasTracking());

    // Off: dragging only shows the value; the release cuts.
    w->m_pXYPlaneRadioButton->click();
    const double before = stored(*view).position;
    const int cuts = preview->sliceCalls;
    // Step 7500 of 10000 over 0..4 is 3. The text follows the handle at once, while the stored
    // position and the slice wait for the release.
    CutplaneWindowTest::drag(w->m_pPlanePositionSlider, 7500, false);
    EXPECT_EQ(w->m_pPlanePositionLineEdit->text(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(stored(*view).position, before);
    EXPECT_EQ(preview->sliceCalls, cuts);
    // Letting go turns the pending handle position into the slider's value, which makes exactly
    // one cut.
    w->m_pPlanePositionSlider->setSliderDown(false);
    EXPECT_DOUBLE_EQ(stored(*view).position, 3.0);
    EXPECT_EQ(preview->sliceCalls, cuts + 1);
    EXPECT_NEAR(sliceRange(*view).first, 3.0, 1e-9);

    // Either box switches both and the preference.
    w->m_pInteractiveDragCheckBox->setChecked(true);
    EXPECT_TRUE(drag.value());
    EXPECT_TRUE(w->m_pPlaneInteractiveDragCheckBox->isChecked());
    EXPECT_TRUE(w->m_pPlanePositionSlider->hasTracking());
    EXPECT_TRUE(w->m_pElevationSlider->hasTracking());

    // On: every step of the drag cuts.
    CutplaneWindowTest::drag(w->m_pPlanePositionSlider, 2500, false);
    EXPECT_DOUBLE_EQ(stored(*view).position, 1.0);
    EXPECT_NEAR(sliceRange(*view).first, 1.0, 1e-9);
    w->m_pPlanePositionSlider->setSliderDown(false);

    // Switched off through the other box, so both directions of the link between the two are
    // covered.
    w->m_pPlaneInteractiveDragCheckBox->setChecked(false);
    EXPECT_FALSE(drag.value());
    EXPECT_FALSE(w->m_pInteractiveDragCheckBox->isChecked());
    EXPECT_FALSE(w->m_pPitchSlider->hasTracking());
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, ThreePointsApplyOrReportCollinearity)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    w->m_pTabWidget->setCurrentIndex(2);
    EXPECT_EQ(stored(*view).mode, int(ThreePoints));
    // Taken from the tool rather than from the stored plane, because it has to show that the plane
    // being cut did not turn.
    const double pitchBefore = view->scene()->cutplaneTool()->settings().pitch;

    // Typing stores the coordinate but moves nothing.
    const int cuts = preview->sliceCalls;
    // setText alone is used, without editingFinished, so storing a coordinate has to follow from
    // the changed text. The three points are (1, 0, 0), (2, 0, 0) and (3, 0, 0), all on the x
    // axis.
    w->m_pPoint1XLineEdit->setText(QStringLiteral("1"));
    w->m_pPoint2XLineEdit->setText(QStringLiteral("2"));
    w->m_pPoint3XLineEdit->setText(QStringLiteral("3"));
    for (QLineEdit* e : {w->m_pPoint1YLineEdit, w->m_pPoint2YLineEdit, w->m_pPoint3YLineEdit, w->m_pPoint1ZLineEdit,
                         w->m_pPoint2ZLineEdit, w->m_pPoint3ZLineEdit})
        e->setText(QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stored(*view).points[2].x, 3.0);
    EXPECT_DOUBLE_EQ(w->settings().points[1].x, 2.0);
    EXPECT_EQ(preview->sliceCalls, cuts);

    w->m_pApplyPushButton->click();
    // An ASSERT, since the next line indexes the list and an empty one would be read out of
    // bounds.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], QStringLiteral("Three Points Are Collinear"));
    EXPECT_EQ(preview->sliceCalls, cuts) << "the plane stays";
    EXPECT_DOUBLE_EQ(view->scene()->cutplaneTool()->settings().pitch, pitchBefore);

    // A plane at z = 1 through three points: pan 180, pitch 0, the slice at that height.
    const char* points[3][3] = {{"0", "0", "1"}, {"1", "0", "1"}, {"0", "1", "1"}};
    for (int i = 0; i < 3; ++i) {
        // Arranged like the points table, a row for each point and a column for each coordinate,
        // so one pair of indices finds both the text and its edit.
        QLineEdit* row[3][3] = {{w->m_pPoint1XLineEdit, w->m_pPoint1YLineEdit, w->m_pPoint1ZLineEdit},
                                {w->m_pPoint2XLineEdit, w->m_pPoint2YLineEdit, w->m_pPoint2ZLineEdit},
                                {w->m_pPoint3XLineEdit, w->m_pPoint3YLineEdit, w->m_pPoint3ZLineEdit}};
        for (int j = 0; j < 3; ++j)
            row[i][j]->setText(QString::fromLatin1(points[i][j]));
    }
    w->m_pApplyPushButton->click();
    // Still the one report from the collinear attempt: this Apply added none.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(stored(*view).pan, 180.0);
    EXPECT_DOUBLE_EQ(stored(*view).pitch, 0.0);
    EXPECT_EQ(w->m_pPanLineEdit->text(), QStringLiteral("180"));
    const auto range = sliceRange(*view);
    EXPECT_NEAR(range.first, 1.0, 1e-6);
    EXPECT_NEAR(range.second, 1.0, 1e-6);
    // The elevation shown is the one the tool placed the plane with: z = 1
    // of 0..4, along the plane's normal, which points down.
    EXPECT_NEAR(stored(*view).elevation, 0.5, 1e-6);
    EXPECT_NEAR(w->m_pElevationLineEdit->text().toDouble(), 0.5, 1e-5);

    // Switching to pan/pitch/elevation keeps the plane where it was.
    w->m_pTabWidget->setCurrentIndex(1);
    const auto kept = sliceRange(*view);
    EXPECT_NEAR(kept.first, 1.0, 1e-3);
    EXPECT_NEAR(kept.second, 1.0, 1e-3);
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, HidingRemovesTheCutAndShowingRebuildsIt)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    w->m_pXYPlaneRadioButton->click();
    type(w->m_pPlanePositionLineEdit, QStringLiteral("3"));
    ASSERT_NE(view->scene()->slice(), nullptr);

    // The window is hidden, not destroyed: the same pointer is used again after the reopening
    // below.
    w->m_pCancelPushButton->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(view->scene()->cutplaneTool(), nullptr);
    EXPECT_EQ(view->scene()->slice(), nullptr);
    EXPECT_TRUE(stored(*view).shown) << "hiding is not switching the plane off";
    EXPECT_EQ(w->boundView(), nullptr);
    EXPECT_FALSE(view->isActionChecked(Action::ToolsCutPlane));

    // A refresh of a hidden window does nothing.
    w->SetView(view.get(), 0);
    // Were the tool built here, the scene would show a cut with no visible window to control it.
    EXPECT_EQ(view->scene()->cutplaneTool(), nullptr);

    // The tool was removed on hiding, so the plane at 3 has to come back from the view's display
    // mode.
    open(*view);
    EXPECT_TRUE(w->m_pXYPlaneRadioButton->isChecked());
    EXPECT_EQ(w->m_pPlanePositionLineEdit->text(), QStringLiteral("3"));
    const auto range = sliceRange(*view);
    EXPECT_NEAR(range.first, 3.0, 1e-4);
    EXPECT_NEAR(range.second, 3.0, 1e-4);

    // Refreshing twice builds the same plane anew.
    const int cuts = preview->sliceCalls;
    w->SetView(view.get(), 0);
    // A null view stands for the current one, which is still this view, so this is a second
    // refresh of the same plane.
    w->SetView(nullptr, 0);
    // A lower bound: each refresh has to cut at least once, and the test does not pin how often.
    EXPECT_GE(preview->sliceCalls, cuts + 2);
    EXPECT_NE(view->scene()->slice(), nullptr);
    EXPECT_NEAR(sliceRange(*view).first, 3.0, 1e-4);

    // Switching the plane off hides the window and clears the switch.
    view->triggerAction(Action::ToolsCutPlane, false);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(stored(*view).shown);
    EXPECT_EQ(view->scene()->cutplaneTool(), nullptr);
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, RebindingMovesTheCutAndKeepsEachViewsPlane)
{
    auto a = cubeView();
    // Ten times the size gives each view its own ranges, so a limit carried over from the other
    // view would show.
    auto b = cubeView(10.0); // 10 by 20 by 40
    // View B's stored plane: X-Y at z = 30, outside A's z range 0..4.
    stored(*b).mode = XYPlane;
    stored(*b).pitch = 0.0;
    stored(*b).position = 30.0;
    stored(*b).shown = true;

    CutplaneUtilWin* w = open(*a);
    ASSERT_NE(a->scene()->cutplaneTool(), nullptr);
    // The null view passed next is resolved through the currentView service, so the current view
    // has to change first.
    current = b.get();
    w->SetView(nullptr, 0);
    EXPECT_EQ(w->boundView(), b.get());
    EXPECT_EQ(a->scene()->cutplaneTool(), nullptr) << "the former view keeps no tool";
    EXPECT_EQ(a->scene()->slice(), nullptr);
    ASSERT_NE(b->scene()->slice(), nullptr);
    EXPECT_EQ(w->m_pPositionMaxLabel->text(), QStringLiteral("40")) << "the range is B's own";
    // Were the position put through the slider before its range became 0..40, it would be clamped
    // to an end of the range left from A.
    EXPECT_DOUBLE_EQ(stored(*b).position, 30.0);
    const auto range = sliceRange(*b);
    EXPECT_NEAR(range.first, 30.0, 1e-3);
    EXPECT_NEAR(range.second, 30.0, 1e-3);

    // Back to A: its plane is where it was.
    current = a.get();
    w->SetView(a.get(), 0);
    EXPECT_EQ(b->scene()->cutplaneTool(), nullptr);
    EXPECT_EQ(w->m_pPositionMaxLabel->text(), QStringLiteral("2"));
    // The middle of y, where the plane stood when A was first opened; binding B in between did not
    // touch it.
    EXPECT_DOUBLE_EQ(stored(*a).position, 1.0);

    // A position outside the range is shown and applied at the nearer end.
    stored(*a).position = -5.0;
    // The position is clamped to 0..2 on the way into the controls and the result is written back,
    // so the stored plane, the text and the cut agree on 0.
    w->SetView(a.get(), 0);
    EXPECT_EQ(w->m_pPlanePositionLineEdit->text(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stored(*a).position, 0.0);
    EXPECT_FALSE(a->journal()->canUndo());
    EXPECT_FALSE(b->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, RefreshInThreePointModeAndOutsideIt)
{
    auto view = cubeView();
    // A reference to the stored plane, so the checks after opening see what the window wrote back.
    DisplayCutplane& c = stored(*view);
    c.mode = ThreePoints;
    c.points[0] = MPPoint3d(0, 0, 2);
    c.points[1] = MPPoint3d(1, 0, 2);
    c.points[2] = MPPoint3d(0, 1, 2);
    CutplaneUtilWin* w = open(*view);
    EXPECT_EQ(w->m_pTabWidget->currentIndex(), 2);
    // Pan and pitch come from the points on opening, without a press of Apply: (1, 0, 0) and (0,
    // 1, 0) span a level plane, which gives 180 and 0.
    EXPECT_DOUBLE_EQ(c.pan, 180.0);
    EXPECT_DOUBLE_EQ(c.pitch, 0.0);
    EXPECT_EQ(w->m_pPanLineEdit->text(), QStringLiteral("180"));
    EXPECT_NEAR(c.elevation, 0.0, 1e-9) << "z = 2 is the middle of 0..4";
    EXPECT_NEAR(sliceRange(*view).first, 2.0, 1e-6);
    EXPECT_EQ(w->m_pPoint1ZLineEdit->text(), QStringLiteral("2"));

    // Switching to pan/pitch/elevation keeps the plane.
    w->m_pTabWidget->setCurrentIndex(1);
    EXPECT_NEAR(sliceRange(*view).first, 2.0, 1e-3);
    EXPECT_NEAR(sliceRange(*view).second, 2.0, 1e-3);

    // Outside three-point mode the stored points stay as given.
    c.points[0] = MPPoint3d(0, 0, 3.5);
    w->SetView(view.get(), 0);
    EXPECT_DOUBLE_EQ(c.points[0].z, 3.5);
    EXPECT_DOUBLE_EQ(w->settings().points[0].z, 3.5);
    EXPECT_EQ(w->m_pPoint1ZLineEdit->text(), QStringLiteral("3.5"));

    // Collinear stored points are reported; the refresh goes on.
    c.mode = ThreePoints;
    // The first two points now coincide, so the three determine no plane.
    c.points[1] = MPPoint3d(0, 0, 3.5);
    w->SetView(view.get(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], QStringLiteral("Three Points Are Collinear"));
    EXPECT_NE(view->scene()->cutplaneTool(), nullptr);
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, WithoutAViewTheWindowEmptiesOrHides)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    // Cleared before the view is let go, so a window that looks for another view to bind finds
    // none.
    current = nullptr;
    // The view is closed while bound: the close lets go of it at once (as
    // destroyView does first), and the window empties before the deletion.
    Zp5d::CViewWatch::letGo(view.get());
    EXPECT_EQ(w->boundView(), nullptr);
    EXPECT_FALSE(w->m_pExportPushButton->isEnabled());
    // By now the window has dropped its pointer, so the deletion leaves it nothing stale to touch.
    view.reset();
    EXPECT_EQ(w->boundView(), nullptr);
    w->SetView(nullptr, 0);
    const QList<QLineEdit*> edits = w->findChildren<QLineEdit*>();
    // Nine coordinates of the three points, plus pan, pitch, elevation and position. The count
    // keeps the loop below from passing on an empty list.
    EXPECT_EQ(edits.size(), 13);
    for (QLineEdit* edit : edits)
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    // Controls do nothing while unbound.
    w->m_pXYPlaneRadioButton->click();
    type(w->m_pPanLineEdit, QStringLiteral("12"));
    // The coordinates are empty, so an Apply that went ahead could have reported collinear points;
    // no report shows that it stopped before that.
    w->m_pApplyPushButton->click();
    EXPECT_TRUE(reports.empty());
    w->hide();

    // Showing with no 3D view hides again.
    w->show();
    // Events are run before the check so that a hide put off to the event loop takes effect.
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CutplaneWindowTest, SliceButtonRunsTheExportAndReselectsTheView)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    bool sawExport = false;
    // Posted before the click, because the click does not return until the modal dialog closes.
    // The timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&sawExport] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            sawExport = dialog->windowTitle() == QStringLiteral("Export Slice");
            // The export is cancelled, and the view still has to be selected again afterwards.
            dialog->reject();
        }
    });
    // The export dialog is modal: the test answers it as the person would.
    ZpTest::attended([w] { w->m_pExportPushButton->click(); });
    EXPECT_TRUE(sawExport);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], view.get());
    EXPECT_NE(view->scene()->cutplaneTool(), nullptr);
    EXPECT_FALSE(view->journal()->canUndo());

    // A new plot takes over the view's display settings.
    {
        // These settings would otherwise enter the journal and make the later canUndo checks fail
        // for reasons unrelated to the window.
        Zp5d::Journal::CRecordingPause pause(view->journal());
        CDisplayMode* mode = view->scene()->displayMode();
        mode->setContourDisplayOn(true);
        mode->setDopingName(QStringLiteral("Height"));
        mode->setDrawMode(3);
        mode->setRegionColorType(1);
    }
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<ExportSliceDlg*>(QApplication::activeModalWidget())) {
            // The first export target is the one that opens plots, and two slices are asked for,
            // so the openPlot service is called twice.
            dialog->m_pExportToComboBox->setCurrentIndex(0);
            dialog->m_pSlicesSpinBox->setValue(2);
            dialog->exportSlices();
            dialog->accept();
        }
    });
    ZpTest::attended([w] { w->m_pExportPushButton->click(); });
    ASSERT_EQ(plots.size(), 2u) << "one plot per slice";
    EXPECT_EQ(plots[0].first, view.get());
    // The options repeat what was just set on the display mode: contours on for Height, draw mode
    // 3 and a region colour type of 1, which arrives as region colouring switched on.
    EXPECT_TRUE(plots[0].second.hasContour);
    EXPECT_EQ(plots[0].second.contour.quantity, QStringLiteral("Height"));
    EXPECT_EQ(plots[0].second.drawMode, 3);
    EXPECT_TRUE(plots[0].second.regionColouring);
    EXPECT_FALSE(plots[1].second.hasVectors) << "the view shows no vectors";
    EXPECT_FALSE(view->journal()->canUndo());

    // A view without a structure has no tool to export.
    View empty(&manager, 200, 200);
    current = &empty;
    w->SetView(&empty, 0);
    EXPECT_EQ(empty.scene()->cutplaneTool(), nullptr);
    EXPECT_FALSE(w->m_pExportPushButton->isEnabled());
    // With no structure there are no bounds to take a range from, and the position runs over
    // -1..1.
    EXPECT_EQ(w->m_pPositionMaxLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(w->m_pPositionMinLabel->text(), QStringLiteral("-1"));
}

// A slice opened as a new plot makes that plot current: the window, given
// no 3D view as the plug-in gives it then, lets the plane go and empties;
// the view made current again after the export binds it anew, plane and all.
TEST_F(CutplaneWindowTest, ANewPlotMadeCurrentUnbindsTheWindowUntilTheViewIsMadeCurrentAgain)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    ASSERT_NE(view->scene()->cutplaneTool(), nullptr);
    // A copy, not a reference: it has to keep the plane as it was while the stored one goes
    // through unbinding and binding.
    const DisplayCutplane before = stored(*view);

    // As in the program: a plot opened, or a view selected, becomes current
    // and the plug-in hands the window the current 3D view (none for a plot).
    CutplaneUtilWin::Services s = CutplaneUtilWin::services();
    std::vector<bool> unbound;
    s.openPlot = [&](View*, KDBStructure* structure, const Zp5d::StructureOpenOptions&) {
        delete structure;
        // Cleared before the refresh, as SetView with a null view would otherwise bind the current
        // 3D view again.
        current = nullptr;
        w->SetView(nullptr, 0);
        // Noted during the export, between the plots, because the window is bound again by the
        // time the click returns and the emptied state could no longer be seen.
        unbound.push_back(w->boundView() == nullptr && !view->scene()->cutplaneTool() &&
                          w->m_pPanLineEdit->text().isEmpty());
        return true;
    };
    s.selectView = [&](View* v) {
        selected.push_back(v);
        // Made current first, so the refresh that follows finds this view and rebuilds the plane.
        current = v;
        w->SetView(nullptr, 0);
    };
    CutplaneUtilWin::setServices(s);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<ExportSliceDlg*>(QApplication::activeModalWidget())) {
            dialog->m_pExportToComboBox->setCurrentIndex(0);
            dialog->m_pSlicesSpinBox->setValue(2);
            dialog->exportSlices();
            dialog->accept();
        }
    });
    ZpTest::attended([w] { w->m_pExportPushButton->click(); });
    // One entry for each of the two slices. The second also shows that the export goes on after
    // the first plot has unbound the window.
    EXPECT_EQ(unbound, std::vector<bool>({true, true})) << "emptied by each new plot";
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], view.get());
    EXPECT_EQ(w->boundView(), view.get());
    ASSERT_NE(view->scene()->cutplaneTool(), nullptr) << "the plane is back";
    EXPECT_EQ(stored(*view).mode, before.mode);
    EXPECT_EQ(stored(*view).position, before.position);
    EXPECT_TRUE(w->m_pExportPushButton->isEnabled());
    EXPECT_FALSE(view->journal()->canUndo());
}

TEST_F(CutplaneWindowTest, TheFlatViewFollowsTheSlice)
{
    auto view = cubeView();
    CutplaneUtilWin* w = open(*view);
    RecordingPreview* made = preview;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(w->preview(), made);
    EXPECT_EQ(made->parentWidget(), w->m_pPreviewFrame);
    EXPECT_GE(made->settingsCopies, 1);
    EXPECT_EQ(made->slice, view->scene()->slice());
    EXPECT_EQ(made->tool, view->scene()->cutplaneTool());

    w->m_pXYPlaneRadioButton->click();
    EXPECT_EQ(made->slice, view->scene()->slice()) << "each cut reaches the flat view";
    EXPECT_GT(made->repaints, 0);

    w->hide();
    // The scene drops its slice and tool on hiding, so pointers kept here would dangle.
    EXPECT_EQ(made->slice, nullptr);
    EXPECT_EQ(made->tool, nullptr);

    // A flat view dropped in later takes the place of the first.
    auto* later = new RecordingPreview(nullptr);
    // Set while the window is hidden and unbound: the new preview gets its slice when the window
    // is next opened.
    w->setPreview(later);
    EXPECT_EQ(later->parentWidget(), w->m_pPreviewFrame);
    EXPECT_EQ(w->preview(), later);
    open(*view);
    EXPECT_EQ(later->slice, view->scene()->slice());
    // The equality above would also hold if both were null, so this check shows that there is a
    // slice.
    EXPECT_NE(later->slice, nullptr);
}

} // namespace
